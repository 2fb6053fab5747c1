#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/IRuntimeEvents.h"

namespace vorel::cli {

// The transmitter runtime shown without a window (vorel-cli run, the
// real-time benchmark): the status line goes to onStatus when it changes,
// and the end of the transmission quits the Qt event loop.
class TerminalView final : public runtime::IRuntimeEvents {
 public:
  explicit TerminalView(std::function<void(std::string_view)> onStatus) : FOnStatus(std::move(onStatus)) {}

  bool Ended() const { return FEnded; }

  void CaptionChanged(std::string_view) override {}
  void TextChanged(engine::EngineText text, std::string_view value) override;
  void TextShown(engine::EngineText, bool) override {}
  void EditAllowed(bool) override {}
  void TransmissionEnded() override;
  void QsoLineEnded() override { TransmissionEnded(); }
  void StartTimeCleared() override {}
  void OutputFailed(const hw::LineResult& failure) override;
  void CaptionClockTick() override {}

  // The first failed switch of a line or the tone, "" when none failed.
  const std::string& FirstFailure() const { return FFailure; }

 private:
  std::function<void(std::string_view)> FOnStatus;
  std::string FStatus;
  std::string FFailure;
  bool FEnded = false;
};

}  // namespace vorel::cli
