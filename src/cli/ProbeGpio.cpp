/*
 * Prints the [gpio] settings, then walks the chips that ListGpioChips returns and marks the lines
 * those settings name. The two parts meet in the chip's name or label. A settings problem is
 * printed in place of the values and suppresses the marks, but the list of chips still follows.
 */
#include "cli/ProbeOutputs.h"
#include "hw/lines/GpioChipList.h"
#include "settings/OutputConfig.h"

namespace vorel::cli {

void PrintGpio(CommandContext& c) {
  const settings::GpioConfig gpio = settings::ReadGpioConfig(c.Side);
  c.Out << "GPIO ([gpio] in " << c.SideConfigPath.string() << "; "
        << (settings::GpioPortChosen(c.Side) ? "the chosen port" : "not the chosen port") << "):\n";
  if (gpio.Problem.empty())
    c.Out << "  chip=" << gpio.Chip << "  key=" << gpio.KeyLine << "  ptt=" << gpio.PttLine
          << "  active_low=" << (gpio.ActiveLow ? 1 : 0) << '\n';
  else
    c.Out << "  " << gpio.Problem << '\n';

  const std::vector<hw::lines::GpioChipInfo> chips = hw::lines::ListGpioChips();
  c.Out << "GPIO chips present:\n";
  if (chips.empty()) c.Out << "  none found\n";
  for (const hw::lines::GpioChipInfo& chip : chips) {
    c.Out << "  " << chip.Name << " [" << chip.Label << "] " << chip.Lines.size() << " lines\n";
    // gpio.Chip may hold a chip's name or its label, so chips that share that label are all
    // marked. After a problem the offsets are not compared at all.
    const bool configured = gpio.Problem.empty() && (chip.Name == gpio.Chip || chip.Label == gpio.Chip);
    for (const hw::lines::GpioLineInfo& line : chip.Lines) {
      std::string role;
      if (configured && line.Offset == gpio.KeyLine) role = "  <- key";
      // Tested after the key, so an offset set for both shows only the ptt mark.
      if (configured && line.Offset == gpio.PttLine) role = "  <- ptt";
      c.Out << "    " << line.Offset << "  " << (line.Name.empty() ? std::string("unnamed") : line.Name)
            << "  "
            << (line.Used ? "used by " + (line.Consumer.empty() ? std::string("the kernel") : line.Consumer)
                          : std::string("free"))
            << (line.Output ? " (output)" : " (input)") << role << '\n';
    }
  }
}

}  // namespace vorel::cli
