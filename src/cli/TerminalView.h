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
  // onMessage gets failures and what follows them, one line each.
  TerminalView(std::function<void(std::string_view)> onStatus, std::function<void(std::string_view)> onMessage)
      : FOnStatus(std::move(onStatus)), FOnMessage(std::move(onMessage)) {}

  bool Ended() const { return FEnded; }

  void CaptionChanged(std::string_view) override {}
  void TextChanged(engine::EngineText text, std::string_view value) override;
  void TextShown(engine::EngineText, bool) override {}
  void EditAllowed(bool) override {}
  void TransmissionEnded() override;
  void QsoLineEnded() override { TransmissionEnded(); }
  void StartTimeCleared() override {}
  void OutputFailed(const hw::LineResult& failure) override;
  void LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) override;
  void LinesBack() override;
  void KeyingInterrupted(std::string_view message) override;
  void CaptionClockTick() override {}

  // A line was lost during the run (and maybe came back), or a
  // transmission was interrupted.
  bool LinesFailed() const { return FLinesFailed; }

 private:
  std::function<void(std::string_view)> FOnStatus;
  std::function<void(std::string_view)> FOnMessage;
  std::string FStatus;
  bool FLinesFailed = false;
  bool FEnded = false;
};

}  // namespace vorel::cli
