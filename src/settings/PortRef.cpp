/*
 * Splits a raw port number into a kind and a number once, in Of, so that the names and the LPT
 * register base all follow from those two fields.
 */
#include "settings/PortRef.h"

namespace vorel::settings {

namespace {
constexpr std::uint8_t FirstLpt = 20;
}  // namespace

PortRef PortRef::Of(std::uint8_t portNumber) {
  if (portNumber == 0) return {};
  // Tested before the LPT range, because 30 is also at or above FirstLpt; 21 gives 21 - 20 + 1, so
  // LPT2.
  if (portNumber == GpioPortNumber) return {Kind::Gpio, 0};
  if (portNumber >= FirstLpt) return {Kind::Parallel, static_cast<std::uint8_t>(portNumber - FirstLpt + 1)};
  return {Kind::Serial, portNumber};
}

std::string PortRef::Name() const {
  switch (Type) {
    case Kind::None:
      return {};
    case Kind::Serial:
      return "COM" + std::to_string(Number);
    case Kind::Parallel:
      return "LPT" + std::to_string(Number);
    case Kind::Gpio:
      return GpioPortName;
  }
  return {};
}

std::string PortRef::KindWord() const {
  if (Gpio()) return GpioPortName;
  return Parallel() ? "parallel" : "serial";
}

std::uint16_t PortRef::LptBase() const {
  if (!Parallel()) return 0;
  if (Number == 1) return 0x378;
  if (Number == 2) return 0x278;
  return 0;
}

}  // namespace vorel::settings
