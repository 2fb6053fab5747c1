#include "cli/SettingFields.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/Command.h"

namespace vorel::cli {

namespace {

using settings::KeyerSettings;
using FieldRef = std::variant<bool*, std::uint8_t*, std::uint16_t*, std::int32_t*, core::Text6*, core::Text70*>;

struct Field {
  std::string Name;
  FieldRef Ref;
  std::optional<FieldRef> Twin{};  // a second place that holds the same setting
};

// The fields of one settings record, in the order vorel-cli prints them.
std::vector<Field> Fields(KeyerSettings& s) {
  std::vector<Field> fields = {
      {"DfcwMode", &s.DfcwMode},
      {"FskNormal", &s.FskNormal},
      {"DfcwTones", &s.DfcwTones},
      {"SwapLines", &s.SwapLines},
      {"OmitGaps", &s.OmitGaps},
      {"SelectedText", &s.SelectedText},
      {"RepeatCount", &s.RepeatCount},
      {"PortNumber", &s.PortNumber},
      {"RepeatInterval", &s.RepeatInterval},
      {"ModeVariant", &s.ModeVariant},
      {"QskMode", &s.QskMode},
      {"SyncPeriod", &s.SyncPeriod},
      {"AlarmSeconds", &s.AlarmSeconds},
      {"SidetoneHz", &s.SidetoneHz},
      {"DotToneHz", &s.DotToneHz},
      {"DashToneHz", &s.DashToneHz},
      {"KeyGapMs", &s.KeyGapMs},
      {"DotLengthMs", &s.DotLengthMs},
      {"QskTxDelayMs", &s.QskTxDelayMs},
      {"QskRxDelayMs", &s.QskRxDelayMs},
      {"StartTime", &s.StartTime},
  };
  for (int n = 1; n <= 12; ++n) fields.push_back({"Texts" + std::to_string(n), &s.Text(n)});
  fields[fields.size() - 2].Twin = &s.StartId.Text;
  fields[fields.size() - 1].Twin = &s.StopId.Text;
  fields.push_back({"StartId.Enabled", &s.StartId.Enabled});
  fields.push_back({"StartId.Wpm", &s.StartId.Wpm, &s.StopId.Wpm});
  fields.push_back({"StopId.Enabled", &s.StopId.Enabled});
  fields.push_back({"StopId.Wpm", &s.StopId.Wpm, &s.StartId.Wpm});
  return fields;
}

std::string Format(const FieldRef& ref) {
  return std::visit(
      []<class T>(T* value) -> std::string {
        if constexpr (std::is_same_v<T, bool>) {
          return *value ? "1" : "0";
        } else if constexpr (std::is_integral_v<T>) {
          return std::to_string(*value);
        } else {
          return value->Str();
        }
      },
      ref);
}

[[noreturn]] void BadValue(std::string_view name, std::string_view value, std::string_view expected) {
  throw UsageError("invalid value '" + std::string(value) + "' for " + std::string(name) + " (" +
                   std::string(expected) + ")");
}

template <class T>
T ParseValue(std::string_view name, std::string_view value) {
  if constexpr (std::is_same_v<T, bool>) {
    if (value != "0" && value != "1") BadValue(name, value, "0 or 1");
    return value == "1";
  } else if constexpr (std::is_integral_v<T>) {
    constexpr auto min = std::numeric_limits<T>::min();
    constexpr auto max = std::numeric_limits<T>::max();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc{} || end != value.data() + value.size() || number < min || number > max) {
      BadValue(name, value, "an integer from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<T>(number);
  } else {
    if (value.size() > T::MaxLength()) BadValue(name, value, "at most " + std::to_string(T::MaxLength()) + " characters");
    return T(value);
  }
}

}  // namespace

void PrintSettings(const KeyerSettings& s, std::ostream& out) {
  KeyerSettings shown = s;  // the field table points into a record it could change
  for (const Field& field : Fields(shown)) out << field.Name << '=' << Format(field.Ref) << '\n';
}

void ApplySetting(KeyerSettings& s, std::string_view assignment) {
  const auto equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    throw UsageError("--set needs NAME=VALUE, got '" + std::string(assignment) + "'");
  }
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  for (const Field& field : Fields(s)) {
    if (field.Name != name) continue;
    std::visit(
        [&]<class T>(T* target) {
          const T parsed = ParseValue<T>(name, value);
          *target = parsed;
          if (field.Twin) *std::get<T*>(*field.Twin) = parsed;
        },
        field.Ref);
    return;
  }
  throw UsageError("unknown setting '" + std::string(name) + "' (see vorel-cli settings)");
}

}  // namespace vorel::cli
