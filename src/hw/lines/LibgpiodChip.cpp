// The GPIO character device through libgpiod's 1.6 interface.
#include <gpiod.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "hw/lines/GpioLines.h"

namespace vorel::hw::lines {

namespace {

// Callers take 0 as success, so a failed call that left errno at 0 is reported as EIO. Each caller
// zeroes errno beforehand, which keeps an older error from being returned.
int LastError() {
  return errno != 0 ? errno : EIO;
}

class LibgpiodChip final : public IGpioChip {
 public:
  ~LibgpiodChip() override { Release(); }

  int Open(const std::string& chip) override {
    Release();
    errno = 0;
    FChip = gpiod_chip_open_lookup(chip.c_str());
    return FChip != nullptr ? 0 : LastError();
  }

  int RequestOutputs(std::span<const unsigned> offsets, std::span<const int> values, bool activeLow,
                     const char* consumer) override {
    if (FChip == nullptr) return ENODEV;
    // Too many offsets would overrun the fixed array below, and libgpiod reads one value per line
    // through a bare pointer, so the two sizes must agree.
    if (offsets.size() != values.size() || offsets.size() > GPIOD_LINE_BULK_MAX_LINES) return EINVAL;
    errno = 0;
    // libgpiod takes the offsets as a non-const array it does not change.
    std::array<unsigned, GPIOD_LINE_BULK_MAX_LINES> wanted{};
    std::copy(offsets.begin(), offsets.end(), wanted.begin());
    if (gpiod_chip_get_lines(FChip, wanted.data(), static_cast<unsigned>(offsets.size()), &FLines) != 0)
      return LastError();
    const int flags = activeLow ? GPIOD_LINE_REQUEST_FLAG_ACTIVE_LOW : 0;
    if (gpiod_line_request_bulk_output_flags(&FLines, consumer, flags, values.data()) != 0) {
      // The error is taken before the bulk is emptied. The chip itself stays open until Release.
      const int error = LastError();
      gpiod_line_bulk_init(&FLines);
      return error;
    }
    FRequested = true;
    return 0;
  }

  int SetValue(std::size_t index, int value) noexcept override {
    if (!FRequested || index >= gpiod_line_bulk_num_lines(&FLines)) return ENODEV;
    errno = 0;
    return gpiod_line_set_value(gpiod_line_bulk_get_line(&FLines, static_cast<unsigned>(index)), value) == 0
               ? 0
               : LastError();
  }

  int GetValue(std::size_t index, int& value) noexcept override {
    if (!FRequested || index >= gpiod_line_bulk_num_lines(&FLines)) return ENODEV;
    errno = 0;
    const int read = gpiod_line_get_value(gpiod_line_bulk_get_line(&FLines, static_cast<unsigned>(index)));
    // On failure the caller's value is left as it was.
    if (read < 0) return LastError();
    value = read;
    return 0;
  }

  void Release() noexcept override {
    // The lines go before the chip, since closing the chip frees the line objects the bulk points
    // to. Resetting the flag and the pointer makes a second call do nothing.
    if (FRequested) gpiod_line_release_bulk(&FLines);
    FRequested = false;
    gpiod_line_bulk_init(&FLines);
    if (FChip != nullptr) gpiod_chip_close(FChip);
    FChip = nullptr;
  }

 private:
  gpiod_chip* FChip = nullptr;
  gpiod_line_bulk FLines = GPIOD_LINE_BULK_INITIALIZER;
  bool FRequested = false;
};

}  // namespace

std::unique_ptr<IGpioChip> MakeLibgpiodChip() {
  return std::make_unique<LibgpiodChip>();
}

std::unique_ptr<IOutput> GpioLinesFromConfig(const settings::SideConfig& config) {
  return std::make_unique<GpioLines>(settings::ReadGpioConfig(config), MakeLibgpiodChip());
}

}  // namespace vorel::hw::lines
