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
  Close();
}

bool GpioLines::Open() {
  Close();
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
    FChip->Release();
    return false;
  }
  FHeld = true;
  return true;
}

LineResult GpioLines::Set(std::size_t index, bool on) noexcept {
  if (!FHeld) return LineOk();  // as a released port: no line to change
  if (const int error = FChip->SetValue(index, on ? 1 : 0); error != 0) {
    const unsigned offset = index == KeyIndex ? FConfig.KeyLine : FConfig.PttLine;
    return LineFailure(FConfig.Chip + " line " + std::to_string(offset), error);
  }
  return LineOk();
}

LineResult GpioLines::SetKeyLine(bool on) noexcept {
  return Set(KeyIndex, on);
}

LineResult GpioLines::SetPttLine(bool on) noexcept {
  return Set(PttIndex, on);
}

void GpioLines::Close() noexcept {
  if (!FHeld) return;
  // The key first, then the PTT, as the ports drop theirs. When a set fails
  // here nothing more can be tried: the release lets go of the line anyway.
  FChip->SetValue(KeyIndex, 0);
  FChip->SetValue(PttIndex, 0);
  FChip->Release();
  FHeld = false;
}

}  // namespace vorel::hw::lines
