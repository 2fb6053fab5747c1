#include "engine/SimHost.h"

#include <cstdlib>
#include <string>

namespace vorel::engine {

void SimHost::TextChanged(EngineText text, std::string_view value) { FTexts.at(Slot(text)) = value; }

void SimHost::TextShown(EngineText text, bool shown) { FShown.at(Slot(text)) = shown; }

const std::string& SimHost::LabelText(EngineText text) const { return FTexts.at(Slot(text)); }

bool SimHost::LabelVisible(EngineText text) const { return FShown.at(Slot(text)); }

std::optional<std::uint32_t> SimHost::TakeWake() {
  const std::optional<std::uint32_t> wake = FWake;
  FWake.reset();
  return wake;
}

void SimHost::ClockStepped(std::int64_t deltaMs) {
  if (FLog == nullptr) return;
  const std::int64_t ms = std::llabs(deltaMs);
  std::string millis = std::to_string(ms % 1000);
  millis.insert(0, 3 - millis.size(), '0');
  FLog->Add("clock stepped " + std::string(deltaMs < 0 ? "-" : "+") + std::to_string(ms / 1000) + "." + millis + " s");
}

void SimHost::TransmissionEnded() { Close(); }

void SimHost::Close() {
  FKeyTimer = false;
  FShowTimer = false;
  FWake.reset();
  FClosed = true;
}

}  // namespace vorel::engine
