#pragma once

#include <array>
#include <memory>
#include <string>

#include "hw/IOutput.h"
#include "hw/lines/IGpioChip.h"
#include "settings/OutputConfig.h"

namespace vorel::hw::lines {

// The key and PTT/DFCW lines on two GPIO lines of one chip ([gpio] in vorel.ini).
// Unlike a tty's DTR and RTS, the lines are requested at their inactive level,
// so opening never keys the transmitter; every way out drives both inactive
// before they are released, because a released line keeps its last level.
class GpioLines final : public IOutput {
 public:
  GpioLines(settings::GpioConfig config, std::unique_ptr<IGpioChip> chip);
  ~GpioLines() override;
  GpioLines(const GpioLines&) = delete;
  GpioLines& operator=(const GpioLines&) = delete;

  std::string Name() const override { return settings::GpioPortName; }
  bool Open() override;
  std::string FailureReason() const override { return FReason; }
  // The lines are named by offset in [gpio]: the serial ports' swap does not apply.
  void TakeRunSettings(const settings::KeyerSettings&) noexcept override {}
  LineResult SetKeyLine(bool on) noexcept override;
  LineResult SetPttLine(bool on) noexcept override;
  // Each line held on is read back: a chip gone or a line taken over fails.
  LineResult CheckHeld() noexcept override;
  // Both lines inactive, then released; a failed drive is in the result.
  LineResult Close() noexcept override;

 private:
  static constexpr std::size_t KeyIndex = 0;  // order of the lines in the request
  static constexpr std::size_t PttIndex = 1;
  LineResult Set(std::size_t index, bool on) noexcept;
  std::string LineName(std::size_t index) const;

  settings::GpioConfig FConfig;
  std::unique_ptr<IGpioChip> FChip;
  bool FHeld = false;
  std::array<bool, 2> FOn{};  // each line as last asked for
  std::string FReason;
};

// The real chip, through libgpiod.
std::unique_ptr<IGpioChip> MakeLibgpiodChip();

// The GPIO lines [gpio] in vorel.ini names, on the real chip. An unusable
// [gpio] still gives the output, whose Open says why.
std::unique_ptr<IOutput> GpioLinesFromConfig(const settings::SideConfig& config);

}  // namespace vorel::hw::lines
