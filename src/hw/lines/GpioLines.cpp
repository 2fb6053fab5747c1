/*
 * Switches a key line and a PTT line on one GPIO chip through IGpioChip. Open asks for both in a
 * single request and sets the held flag; until then, and again after Close, Set, CheckHeld and
 * Close answer OK without touching the chip. Set notes the wanted level and drives it, and
 * CheckHeld compares the chip's read-back with those notes. Errno values from the chip end up in
 * Open's reason text or in a LineResult.
 */
#include "hw/lines/GpioLines.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace vorel::hw::lines {

namespace {

constexpr const char* Consumer = "vorel";

std::string Words(int error) {
  return error == 0 ? std::string("unknown error") : std::string(std::strerror(error));
}

// What to do about the common refusals of a GPIO request.
std::string Advice(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return " (join group gpio, or give this user access to the chip)";
    case EBUSY:
      return " (another program holds the line: gpioinfo shows which)";
    case ENOENT:
    case ENODEV:
      return " (gpiodetect lists the chips)";
    case EINVAL:
      return " (the chip has no such line: gpioinfo lists them)";
    default:
      return "";
  }
}

}  // namespace

GpioLines::GpioLines(settings::GpioConfig config, std::unique_ptr<IGpioChip> chip)
    : FConfig(std::move(config)), FChip(std::move(chip)) {}

GpioLines::~GpioLines() {
  static_cast<void>(Close());
}

bool GpioLines::Open() {
  // Lines still held from an earlier Open are driven off and released before the new request.
  static_cast<void>(Close());
  FReason.clear();
  if (!FConfig.Problem.empty()) {
    FReason = FConfig.Problem;
    return false;
  }
  const std::string lines = "lines " + std::to_string(FConfig.KeyLine) + " (key) and " +
                            std::to_string(FConfig.PttLine) + " (PTT/DFCW)";
  if (const int error = FChip->Open(FConfig.Chip); error != 0) {
    FReason = "GPIO chip " + FConfig.Chip + ": " + Words(error) + Advice(error);
    return false;
  }
  const std::array<unsigned, 2> offsets = {FConfig.KeyLine, FConfig.PttLine};
  const std::array<int, 2> inactive = {0, 0};
  if (const int error = FChip->RequestOutputs(offsets, inactive, FConfig.ActiveLow, Consumer); error != 0) {
    FReason = "GPIO " + FConfig.Chip + " " + lines + ": " + Words(error) + Advice(error);
    // The chip is already open here but FHeld is still false, so a later Close would return early
    // and not release it.
    FChip->Release();
    return false;
  }
  FHeld = true;
  return true;
}

std::string GpioLines::LineName(std::size_t index) const {
  const unsigned offset = index == KeyIndex ? FConfig.KeyLine : FConfig.PttLine;
  return FConfig.Chip + " line " + std::to_string(offset);
}

LineResult GpioLines::Set(std::size_t index, bool on) noexcept {
  if (!FHeld) return LineOk();  // as a released port: no line to change
  FOn[index] = on;
  if (const int error = FChip->SetValue(index, on ? 1 : 0); error != 0)
    return LineFailure(LineName(index), error);
  return LineOk();
}

LineResult GpioLines::CheckHeld() noexcept {
  if (!FHeld) return LineOk();
  for (const std::size_t index : {KeyIndex, PttIndex}) {
    if (!FOn[index]) continue;
    int value = 0;
    if (const int error = FChip->GetValue(index, value); error != 0)
      return LineFailure(LineName(index), error);
    if (value != 1) return {LineName(index), "fell while held on", {}};
  }
  return LineOk();
}

LineResult GpioLines::SetKeyLine(bool on) noexcept {
  return Set(KeyIndex, on);
}

LineResult GpioLines::SetPttLine(bool on) noexcept {
  return Set(PttIndex, on);
}

LineResult GpioLines::Close() noexcept {
  if (!FHeld) return LineOk();
  // The key first, then the PTT, as the ports drop theirs. Both are tried and
  // the lines are released whatever came of it; the first failure is told.
  LineResult key = Set(KeyIndex, false);
  LineResult ptt = Set(PttIndex, false);
  FChip->Release();
  // Cleared only after both Set calls, which would skip the chip if it were already false.
  FHeld = false;
  FOn = {};
  return key.Ok() ? ptt : key;
}

}  // namespace vorel::hw::lines
