/*
 * Prints and changes keyer settings by name through one table of pointers into a settings record.
 * PrintSettings walks the table; ApplySetting looks a name up in it, lets the pointer's type and
 * the field's rule choose how the value is parsed, and writes the result. A value that does not
 * pass throws UsageError before anything is written, so the record stays as it was. Typed text
 * goes through CwText and TypedText, which turn it into upper-case Latin-1.
 */
#include "cli/SettingFields.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/Command.h"
#include "core/Latin1Text.h"
#include "core/TextConv.h"

namespace vorel::cli {

namespace {

using settings::KeyerSettings;
using FieldRef = std::variant<bool*, std::uint8_t*, std::uint16_t*, std::int32_t*, core::Text6*, core::Text70*>;

// What a value must be beyond fitting its field: what the dialog that sets it takes.
enum class Rule : std::uint8_t {
  Width,      // any value the field holds
  CwText,     // the text dialog's: upper case, characters it accepts, at most 70
  IdWpm,      // the CW ID dialog's speeds
  StartTime,  // the start time dialog's HHMMSS, or empty
};

// Ref and Twin point into the record given to Fields, so a Field must not outlive it. Twin must
// point to the same type as Ref, as ApplySetting fetches it by that type and std::get throws on
// another.
struct Field {
  std::string Name;
  FieldRef Ref;
  std::optional<FieldRef> Twin{};  // a second place that holds the same setting
  Rule Check = Rule::Width;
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
      {"StartTime", &s.StartTime, {}, Rule::StartTime},
  };
  for (int n = 1; n <= 12; ++n) fields.push_back({"Texts" + std::to_string(n), &s.Text(n), {}, Rule::CwText});
  // Counted from the end, so these two lines must directly follow the loop: they tie Texts11 to
  // the start identification and Texts12 to the stop one.
  fields[fields.size() - 2].Twin = &s.StartId.Text;
  fields[fields.size() - 1].Twin = &s.StopId.Text;
  fields.push_back({"StartId.Enabled", &s.StartId.Enabled});
  // Both speeds are one setting under two names: setting either changes both, and the later
  // assignment wins.
  fields.push_back({"StartId.Wpm", &s.StartId.Wpm, &s.StopId.Wpm, Rule::IdWpm});
  fields.push_back({"StopId.Enabled", &s.StopId.Enabled});
  fields.push_back({"StopId.Wpm", &s.StopId.Wpm, &s.StartId.Wpm, Rule::IdWpm});
  return fields;
}

std::string Format(const FieldRef& ref) {
  return std::visit(
      []<class T>(T* value) -> std::string {
        // bool is asked for first because it is an integral type too and would be caught by the
        // next branch.
        if constexpr (std::is_same_v<T, bool>) {
          return *value ? "1" : "0";
        } else if constexpr (std::is_integral_v<T>) {
          return std::to_string(*value);
        } else {
          return core::Latin1ToUtf8(value->View());  // stored as Latin-1, shown as the terminal speaks
        }
      },
      ref);
}

[[noreturn]] void BadValue(std::string_view name, std::string_view value, std::string_view expected) {
  throw UsageError("invalid value '" + std::string(value) + "' for " + std::string(name) + " (" +
                   std::string(expected) + ")");
}

std::string IdWpmText() {
  std::string text;
  for (std::size_t i = 0; i < settings::IdWpmChoices.size(); ++i) {
    // Puts "or" before the last choice only: 1, 2 and 3 would read "1, 2 or 3".
    if (i > 0) text += i + 1 == settings::IdWpmChoices.size() ? " or " : ", ";
    text += std::to_string(settings::IdWpmChoices[i]);
  }
  return text;
}

template <class T>
T ParseValue(std::string_view name, std::string_view value, Rule rule) {
  if constexpr (std::is_same_v<T, bool>) {
    if (value != "0" && value != "1") BadValue(name, value, "0 or 1");
    return value == "1";
  } else if constexpr (std::is_integral_v<T>) {
    constexpr auto min = std::numeric_limits<T>::min();
    constexpr auto max = std::numeric_limits<T>::max();
    // Parsed wider than the fields, so a number too big for its field is refused and not cut
    // short: 300 for an 8-bit field parses, then fails the range 0 to 255.
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be used up: "12x" stops at the x and is refused, as is an empty value.
    const bool parsed = !value.empty() && error == std::errc{} && end == value.data() + value.size();
    // Checked ahead of the range, so that a wrong speed is answered with the list of choices, not
    // with the width of the field.
    if (rule == Rule::IdWpm && (!parsed || std::ranges::find(settings::IdWpmChoices, number) ==
                                               settings::IdWpmChoices.end())) {
      BadValue(name, value, IdWpmText());
    }
    if (!parsed || number < min || number > max) {
      BadValue(name, value, "an integer from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<T>(number);
  } else {
    if (rule == Rule::StartTime) {
      if (!value.empty() && !core::IsValidStartTime(value))
        BadValue(name, value, "HHMMSS, a time of day from 000000 to 235959, or empty");
      return T(value);
    }
    return T(CwText(name, value, T::MaxLength()));
  }
}

}  // namespace

std::string CwText(std::string_view name, std::string_view value, std::size_t capacity) {
  std::string text = TypedText(name, value);
  // Measured after the conversion, where a character is one byte: an accented letter typed as two
  // UTF-8 bytes counts once.
  if (text.size() > capacity) BadValue(name, value, "at most " + std::to_string(capacity) + " characters");
  // A space stands for "none invalid" here.
  if (const char invalid = core::FirstInvalidCwChar(text); invalid != ' ')
    BadValue(name, value, "'" + core::Latin1ToUtf8(std::string_view(&invalid, 1)) + "' is an invalid CW character");
  return text;
}

std::string TypedText(std::string_view name, std::string_view value) {
  core::Latin1Conversion latin1 = core::Utf8ToLatin1(value);
  if (!latin1.Text) {
    // An empty Offending means the bytes were not UTF-8 at all; otherwise it holds the character
    // that Latin-1 lacks.
    if (latin1.Offending.empty()) BadValue(name, value, "not UTF-8 text");
    BadValue(name, value, "'" + latin1.Offending + "' is an invalid CW character");
  }
  std::string text = std::move(*latin1.Text);
  for (char& c : text) c = core::UpperCaseLatin1(c);
  return text;
}

void PrintSettings(const KeyerSettings& s, std::ostream& out) {
  KeyerSettings shown = s;  // the field table points into a record it could change
  for (const Field& field : Fields(shown)) out << field.Name << '=' << Format(field.Ref) << '\n';
}

void ApplySetting(KeyerSettings& s, std::string_view assignment) {
  // Split at the first equals sign, so the value may hold more of them: "Texts1=A=B" sets "A=B".
  // "StartTime=" gives an empty value, which clears the start time.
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
          // Parsed in full before either place is written, so a refused value cannot leave a field
          // and its twin apart.
          const T parsed = ParseValue<T>(name, value, field.Check);
          *target = parsed;
          if (field.Twin) *std::get<T*>(*field.Twin) = parsed;
        },
        field.Ref);
    return;
  }
  throw UsageError("unknown setting '" + std::string(name) + "' (see vorel-cli settings)");
}

}  // namespace vorel::cli
