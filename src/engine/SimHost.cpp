#include "engine/SimHost.h"

namespace vorel::engine {

void SimHost::SetLabelText(HostLabel label, std::string_view text) { FLabelTexts.at(Slot(label)) = text; }

void SimHost::SetLabelVisible(HostLabel label, bool visible) { FLabelVisible.at(Slot(label)) = visible; }

const std::string& SimHost::LabelText(HostLabel label) const { return FLabelTexts.at(Slot(label)); }

bool SimHost::LabelVisible(HostLabel label) const { return FLabelVisible.at(Slot(label)); }

void SimHost::CloseWindow() {
  // Closing stops both timers.
  FKeyTimer = false;
  FShowTimer = false;
  FClosed = true;
}

void SimHost::WaitMs(std::uint16_t ms) {
  FClock.Advance(ms);
  if (DuringWait) DuringWait();
}

}  // namespace vorel::engine
