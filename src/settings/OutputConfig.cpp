/*
 * Turns the text values of [cat] and [gpio] into typed settings, writes the GPIO values back, and
 * carries the GPIO port choice between its two forms. Both readers leave a field at its default
 * when its value is missing or unusable and put a sentence in Problem instead of failing. Numbers
 * pass through one strict parser, so signs, spaces and trailing letters are refused alike
 * everywhere. The port choice is a PortNumber in memory but 0 plus port=gpio on disk, so the two
 * conversions at the end must stay each other's inverse for GPIO.
 */
#include "settings/OutputConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

namespace vorel::settings {

namespace {

constexpr const char* CatSection = "cat";
constexpr const char* GpioSection = "gpio";
constexpr const char* PortsSection = "ports";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Digits only, within [0, max]; nothing for anything else (signs, spaces, "12abc").
std::optional<long long> WholeNumber(const std::string& text, long long max) {
  // The empty test is needed because all_of is true for an empty range. Checking the digits first
  // also keeps out "-5", which from_chars would accept.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too long for long long comes back as an error; one that fits but exceeds the caller's
  // limit, such as 10000001 against 10'000'000, is caught by the last test.
  if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::string Bad(const char* section, const char* key, const std::string& value, const char* wanted) {
  return std::string("vorel.ini [") + section + "] " + key + "=" + value + ": " + wanted;
}

// The first problem found is the one reported; later ones show once it is mended.
void Note(std::string& problem, std::string text) {
  if (problem.empty()) problem = std::move(text);
}

}  // namespace

CatConfig ReadCatConfig(const SideConfig& config) {
  CatConfig cat;
  const std::string rig = config.Value(CatSection, "rig");
  const std::string device = config.Value(CatSection, "device");
  const std::string speed = config.Value(CatSection, "speed");
  const std::string ptt = Lower(config.Value(CatSection, "ptt"));

  if (!rig.empty()) {
    const auto model = WholeNumber(rig, std::numeric_limits<int>::max());
    // 0 is refused because RigModel uses it for "no rig"; the int limit keeps the cast below
    // exact.
    if (model && *model > 0)
      cat.RigModel = static_cast<int>(*model);
    else
      Note(cat.Problem, Bad(CatSection, "rig", rig, "not a Hamlib model number (rigctl --list shows them)"));
  } else if (!device.empty() || !speed.empty()) {
    // A wholly empty section stays silent, but a device or speed without a rig shows that one was
    // meant.
    Note(cat.Problem, "vorel.ini [cat] has no rig=: give Hamlib's model number (2 for rigctld)");
  }

  cat.Device = device;
  // Must follow the parsing of rig=: only model 2 gets the default address, and any other rig
  // without device= keeps an empty Device.
  if (cat.Device.empty() && cat.RigModel == RigctldModel) cat.Device = RigctldDefaultAddress;

  if (!speed.empty()) {
    const auto baud = WholeNumber(speed, 10'000'000);
    // speed=0 is refused: the rig's own default is asked for by leaving speed= out.
    if (baud && *baud > 0)
      cat.SpeedBaud = static_cast<int>(*baud);
    else
      Note(cat.Problem, Bad(CatSection, "speed", speed, "not a speed in baud"));
  }

  if (ptt == "none")
    cat.Ptt = CatPttMode::None;
  else if (!ptt.empty() && ptt != "cat")
    Note(cat.Problem, Bad(CatSection, "ptt", config.Value(CatSection, "ptt"), "use cat or none"));
  return cat;
}

GpioConfig ReadGpioConfig(const SideConfig& config) {
  GpioConfig gpio;
  // Read before the lines, since their messages name the chip.
  if (const std::string chip = config.Value(GpioSection, "chip"); !chip.empty()) gpio.Chip = chip;

  // Offsets are 32-bit in the kernel's interface; a chip has far fewer lines.
  const auto readLine = [&](const char* key, unsigned& line) {
    const std::string text = config.Value(GpioSection, key);
    // A missing offset has to be reported, because the default 0 is itself a valid line.
    if (text.empty()) {
      Note(gpio.Problem, std::string("vorel.ini [gpio] has no ") + key + "=: give the line's offset on " +
                             gpio.Chip + " (gpioinfo lists them)");
      return false;
    }
    const auto offset = WholeNumber(text, std::numeric_limits<std::uint32_t>::max());
    if (!offset) {
      Note(gpio.Problem, Bad(GpioSection, key, text, "not a line offset (gpioinfo lists them)"));
      return false;
    }
    line = static_cast<unsigned>(*offset);
    return true;
  };
  // Both are read before they are compared, and the flags keep two unread lines, both still 0,
  // from being reported as the same one.
  const bool key = readLine("key", gpio.KeyLine);
  const bool ptt = readLine("ptt", gpio.PttLine);
  if (key && ptt && gpio.KeyLine == gpio.PttLine)
    Note(gpio.Problem, "vorel.ini [gpio] key= and ptt= name the same line " + std::to_string(gpio.KeyLine) +
                           ": the two lines need two pins");

  const std::string activeLow = config.Value(GpioSection, "active_low");
  if (activeLow == "1")
    gpio.ActiveLow = true;
  else if (!activeLow.empty() && activeLow != "0")
    Note(gpio.Problem, Bad(GpioSection, "active_low", activeLow, "use 0 or 1"));
  return gpio;
}

void WriteGpioChip(SideConfig& config, const std::string& chip) {
  config.SetValue(GpioSection, "chip", chip);
}

void WriteGpioLines(SideConfig& config, unsigned keyLine, unsigned pttLine) {
  config.SetValue(GpioSection, "key", std::to_string(keyLine));
  config.SetValue(GpioSection, "ptt", std::to_string(pttLine));
}

bool GpioPortChosen(const SideConfig& config) {
  return Lower(config.Value(PortsSection, "port")) == "gpio";
}

void SetGpioPortChosen(SideConfig& config, bool chosen) {
  if (chosen == GpioPortChosen(config)) return;  // an untouched file stays as it is
  // Unchoosing leaves the key with an empty value, which reads as not chosen.
  config.SetValue(PortsSection, "port", chosen ? "gpio" : "");
}

void ApplyPortChoice(KeyerSettings& settings, const SideConfig& config) {
  if (settings.PortNumber == 0 && GpioPortChosen(config)) settings.PortNumber = GpioPortNumber;
}

std::uint8_t FilePortNumber(std::uint8_t portNumber) {
  return portNumber == GpioPortNumber ? 0 : portNumber;
}

}  // namespace vorel::settings
