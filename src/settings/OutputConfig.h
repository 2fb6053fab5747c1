#pragma once

#include <cstdint>
#include <string>

#include "settings/KeyerSettings.h"
#include "settings/PortRef.h"
#include "settings/SideConfig.h"

namespace vorel::settings {

// The outputs beyond COM and LPT, as vorel.ini describes them:
//   [cat]   rig=MODEL  device=/dev/ttyUSB0 or host:port  speed=BAUD  ptt=cat|none
//   [gpio]  chip=gpiochip0  key=OFFSET  ptt=OFFSET  active_low=0|1
//   [ports] port=gpio   the GPIO lines are the chosen port (see GpioPortNumber)
// Reading never fails: what cannot be used is kept in Problem, which the
// output gives as its reason when it is opened.

// Hamlib's model of rigctld over the network, and its default address.
inline constexpr int RigctldModel = 2;
inline constexpr const char* RigctldDefaultAddress = "localhost:4532";

enum class CatPttMode : std::uint8_t { Cat, None };

struct CatConfig {
  int RigModel = 0;    // Hamlib's model number; 0: no [cat] rig= (no rig at all)
  std::string Device;  // serial device or host:port; for rigctld defaults to localhost:4532
  int SpeedBaud = 0;   // 0: the rig's own default
  CatPttMode Ptt = CatPttMode::Cat;
  std::string Problem;  // empty when every value is usable

  // True when the PTT/DFCW line's PTT role goes to the rig: a rig is named
  // (even a faulty one, so its problem is reported at opening) and ptt=cat.
  bool PttWanted() const { return (RigModel != 0 || !Problem.empty()) && Ptt == CatPttMode::Cat; }
};

struct GpioConfig {
  std::string Chip = "gpiochip0";  // a name, /dev path, label or number, as libgpiod looks chips up
  unsigned KeyLine = 0;            // line offsets on the chip
  unsigned PttLine = 0;
  bool ActiveLow = false;  // true: a line is "on" at its low level
  std::string Problem;     // empty when every value is usable
};

CatConfig ReadCatConfig(const SideConfig& config);
GpioConfig ReadGpioConfig(const SideConfig& config);
void WriteGpioChip(SideConfig& config, const std::string& chip);
void WriteGpioLines(SideConfig& config, unsigned keyLine, unsigned pttLine);  // [gpio] key= and ptt=

// The GPIO lines as the chosen port. VOREL.SET keeps its meaning of PortNumber
// (0 none, 1..9 COMn, 20/21 LPTn), so a file written while GPIO is chosen holds
// 0 and vorel.ini says [ports] port=gpio: a program that knows nothing of GPIO
// reads "no port" and keys nothing. In memory the choice is GpioPortNumber
// (settings/PortRef.h).

bool GpioPortChosen(const SideConfig& config);  // [ports] port=gpio
void SetGpioPortChosen(SideConfig& config, bool chosen);
// After VOREL.SET and vorel.ini are read: a file's 0 with port=gpio is the GPIO
// port; any other number in the file wins (another program chose that port).
void ApplyPortChoice(KeyerSettings& settings, const SideConfig& config);
// The PortNumber VOREL.SET gets for the one in memory.
std::uint8_t FilePortNumber(std::uint8_t portNumber);

}  // namespace vorel::settings
