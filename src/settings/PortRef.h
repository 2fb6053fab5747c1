#pragma once

#include <cstdint>
#include <string>

namespace vorel::settings {

// PortNumber of the GPIO lines ([gpio] in vorel.ini). VOREL.SET never holds
// it: there the choice is 0 beside [ports] port=gpio (settings/OutputConfig.h).
inline constexpr std::uint8_t GpioPortNumber = 30;
inline constexpr const char* GpioPortName = "GPIO";

// The transmitter port PortNumber names, decoded once: below 20 COMn, 20 and
// 21 LPT1 and LPT2, GpioPortNumber the GPIO lines, 0 none.
struct PortRef {
  enum class Kind : std::uint8_t { None, Serial, Parallel, Gpio };

  Kind Type = Kind::None;
  std::uint8_t Number = 0;  // n of COMn or LPTn; 0 for GPIO

  static PortRef Of(std::uint8_t portNumber);
  bool IsNone() const { return Type == Kind::None; }
  bool Parallel() const { return Type == Kind::Parallel; }
  bool Gpio() const { return Type == Kind::Gpio; }
  // "COM3", "LPT1", "GPIO"; "" for none.
  std::string Name() const;
  // "serial", "parallel" or "GPIO".
  std::string KindWord() const;
  // The register base of LPT1 (0x378) and LPT2 (0x278); 0 for anything else.
  std::uint16_t LptBase() const;
};

}  // namespace vorel::settings
