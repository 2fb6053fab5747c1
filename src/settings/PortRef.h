#pragma once

#include <cstdint>
#include <string>

namespace vorel::settings {

// The transmitter port PortNumber names, decoded once: below 20 COMn, 20 and
// 21 LPT1 and LPT2, 0 none.
struct PortRef {
  enum class Kind : std::uint8_t { None, Serial, Parallel };

  Kind Type = Kind::None;
  std::uint8_t Number = 0;  // n of COMn or LPTn

  static PortRef Of(std::uint8_t portNumber);
  bool IsNone() const { return Type == Kind::None; }
  bool Parallel() const { return Type == Kind::Parallel; }
  // "COM3", "LPT1"; "" for none.
  std::string Name() const;
  // "serial" or "parallel".
  std::string KindWord() const;
  // The register base of LPT1 (0x378) and LPT2 (0x278); 0 for anything else.
  std::uint16_t LptBase() const;
};

}  // namespace vorel::settings
