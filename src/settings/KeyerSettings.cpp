/*
 * Keeps the numbered texts and the identifications in step, and turns out-of-range selections into
 * harmless values.
 */
#include "settings/KeyerSettings.h"

#include <array>

namespace vorel::settings {

void KeyerSettings::SetText(int n, std::string_view text) {
  Text(n) = text;
  // CycleSeconds reads the identification's own copy, so both must change together.
  if (n == 11) StartId.Text = text;
  if (n == 12) StopId.Text = text;
}

const Text70& KeyerSettings::SelectedTextRef() const {
  // Static, because a reference to it is returned.
  static constexpr Text70 NoText{};
  return SelectedText >= 1 && SelectedText <= 10 ? Text(SelectedText) : NoText;
}

std::int32_t SyncPeriodMinutes(std::uint8_t syncPeriod) {
  constexpr std::array<std::int32_t, 7> Minutes{0, 1, 2, 5, 10, 30, 60};
  return syncPeriod < Minutes.size() ? Minutes[syncPeriod] : 0;
}

}  // namespace vorel::settings
