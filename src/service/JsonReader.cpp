/*
 * Parses one JSON object by recursive descent over a text view, with FPos as the shared cursor.
 * ParseObject drives it: Object reads the members, Value picks the reader from the first
 * character, and those call back into Object and Array for nesting. Each step returns false on a
 * fault, and callers pass that straight up, so FError keeps the reason. The typed getters of
 * JsonObject then look members up in the result.
 */
#include "service/JsonReader.h"

#include <charconv>

#include "service/Utf8.h"

namespace vorel::service {

namespace {

// Deeper nesting is refused rather than followed down the stack.
constexpr int MaxDepth = 64;

// The thresholds are the largest codes that fit one, two and three bytes; the lead byte takes the
// top bits and each following byte six more. U+20AC takes the third branch and becomes E2 82 AC.
// Surrogates must be replaced before the call, as nothing here rejects them.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

const JsonValue* JsonObject::Find(std::string_view name) const {
  for (const auto& [member, value] : Members) {
    if (member == name) return &value;
  }
  return nullptr;
}

std::optional<std::string> JsonObject::String(std::string_view name) const {
  const JsonValue* value = Find(name);
  if (value == nullptr || !std::holds_alternative<std::string>(*value)) return std::nullopt;
  return std::get<std::string>(*value);
}

// No conversion is made: 5 is found, while 5.0, "5" or an integer too large for 64 bits gives
// nothing, the same answer as for a missing member.
std::optional<std::int64_t> JsonObject::Integer(std::string_view name) const {
  const JsonValue* value = Find(name);
  if (value == nullptr || !std::holds_alternative<std::int64_t>(*value)) return std::nullopt;
  return std::get<std::int64_t>(*value);
}

std::optional<bool> JsonObject::Bool(std::string_view name) const {
  const JsonValue* value = Find(name);
  if (value == nullptr || !std::holds_alternative<bool>(*value)) return std::nullopt;
  return std::get<bool>(*value);
}

std::optional<JsonObject> JsonReader::ParseObject(std::string_view text, std::string& error) {
  JsonReader reader(text);
  JsonObject object;
  reader.SkipSpace();
  bool ok = reader.Object(&object, 0);
  if (ok) {
    reader.SkipSpace();
    // Without this check, input such as {} {} would pass with its second half ignored.
    if (reader.FPos != text.size()) ok = reader.Fail("text after the object");
  }
  if (!ok) {
    error = reader.FError;
    return std::nullopt;
  }
  error.clear();
  return object;
}

// The first fault wins, with the position it was found at. Returning false lets callers write
// return Fail(...) in one step.
bool JsonReader::Fail(std::string what) {
  if (FError.empty()) FError = "at byte " + std::to_string(FPos) + ": " + std::move(what);
  return false;
}

void JsonReader::SkipSpace() {
  while (FPos < FText.size() &&
         (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\n' || FText[FPos] == '\r')) {
    ++FPos;
  }
}

bool JsonReader::Take(char c) {
  SkipSpace();
  if (FPos < FText.size() && FText[FPos] == c) {
    ++FPos;
    return true;
  }
  return false;
}

// With into null the members are checked for form but not stored, which is how nested objects are
// skipped. The outer object has depth 0 and each nested level adds one, so depth 64 is still read
// and 65 is refused.
bool JsonReader::Object(JsonObject* into, int depth) {
  if (depth > MaxDepth) return Fail("nested too deeply");
  if (!Take('{')) return Fail("expected '{'");
  if (Take('}')) return true;
  do {
    // String does not skip white space itself, so it has to happen here before the name.
    SkipSpace();
    std::string name;
    if (!String(name)) return false;
    if (!Take(':')) return Fail("expected ':'");
    JsonValue value;
    if (!Value(into != nullptr ? &value : nullptr, depth)) return false;
    // Repeated names are all kept, in order; Find returns the first of them.
    if (into != nullptr) into->Members.emplace_back(std::move(name), std::move(value));
  } while (Take(','));
  if (!Take('}')) return Fail("expected ',' or '}'");
  return true;
}

bool JsonReader::Array(int depth) {
  if (depth > MaxDepth) return Fail("nested too deeply");
  if (!Take('[')) return Fail("expected '['");
  if (Take(']')) return true;
  do {
    if (!Value(nullptr, depth)) return false;
  } while (Take(','));
  if (!Take(']')) return Fail("expected ',' or ']'");
  return true;
}

// Leaves FPos just behind the value. Nested objects and arrays are walked to their end but leave
// just a JsonNested marker in into.
bool JsonReader::Value(JsonValue* into, int depth) {
  SkipSpace();
  if (FPos == FText.size()) return Fail("expected a value");
  const auto set = [into](JsonValue value) {
    if (into != nullptr) *into = std::move(value);
    return true;
  };
  switch (FText[FPos]) {
    case '{':
      return Object(nullptr, depth + 1) && set(JsonNested{});
    case '[':
      return Array(depth + 1) && set(JsonNested{});
    case '"': {
      std::string text;
      return String(text) && set(std::move(text));
    }
    case 't':
      return Literal("true") && set(true);
    case 'f':
      return Literal("false") && set(false);
    case 'n':
      return Literal("null") && set(nullptr);
    default:
      return Number(into);
  }
}

bool JsonReader::Literal(std::string_view word) {
  if (FText.substr(FPos, word.size()) != word) return Fail("expected a value");
  FPos += word.size();
  return true;
}

bool JsonReader::HexQuad(std::uint32_t& code) {
  if (FPos + 4 > FText.size()) return Fail("a \\u escape needs four hex digits");
  const char* begin = FText.data() + FPos;
  const auto [end, ec] = std::from_chars(begin, begin + 4, code, 16);
  // from_chars stops at the first character that is no hex digit, so 12G4 converts without an
  // error; comparing end catches it.
  if (ec != std::errc() || end != begin + 4) return Fail("a \\u escape needs four hex digits");
  FPos += 4;
  return true;
}

bool JsonReader::String(std::string& into) {
  if (FPos == FText.size() || FText[FPos] != '"') return Fail("expected a string");
  ++FPos;
  std::string raw;
  while (true) {
    if (FPos == FText.size()) return Fail("the string does not end");
    const char c = FText[FPos++];
    if (c == '"') break;
    // The cast matters where char is signed: bytes of UTF-8 sequences would be negative there and
    // be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character inside a string");
    if (c != '\\') {
      raw += c;
      continue;
    }
    if (FPos == FText.size()) return Fail("the string does not end");
    switch (FText[FPos++]) {
      case '"':
        raw += '"';
        break;
      case '\\':
        raw += '\\';
        break;
      case '/':
        raw += '/';
        break;
      case 'b':
        raw += '\b';
        break;
      case 'f':
        raw += '\f';
        break;
      case 'n':
        raw += '\n';
        break;
      case 'r':
        raw += '\r';
        break;
      case 't':
        raw += '\t';
        break;
      case 'u': {
        std::uint32_t code = 0;
        if (!HexQuad(code)) return false;
        if (code >= 0xD800 && code <= 0xDBFF && FText.substr(FPos, 2) == "\\u") {
          const std::size_t before = FPos;
          FPos += 2;
          std::uint32_t low = 0;
          if (!HexQuad(low)) return false;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else {
            FPos = before;  // the next escape stands on its own
          }
        }
        // Still a surrogate here means its partner is absent, and UTF-8 has no form for it.
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        AppendUtf8(raw, code);
        break;
      }
      default:
        // Steps back so that the error position names the character after the backslash.
        --FPos;
        return Fail("an unknown escape");
    }
  }
  // Bytes outside escapes were copied unchecked, so the repair runs once over the whole string.
  into = RepairUtf8(raw);
  return true;
}

// Walks the JSON number grammar first and converts afterwards, because from_chars alone accepts
// forms that JSON forbids, such as 01.
bool JsonReader::Number(JsonValue* into) {
  const std::size_t start = FPos;
  const auto digits = [this] {
    const std::size_t first = FPos;
    while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
    return FPos > first;
  };
  if (FPos < FText.size() && FText[FPos] == '-') ++FPos;
  // A leading zero stands alone: for 01 the number ends after 0, and the caller then fails on the
  // 1.
  if (FPos < FText.size() && FText[FPos] == '0') {
    ++FPos;
  } else if (!digits()) {
    FPos = start;
    return Fail("expected a value");
  }
  bool integral = true;
  if (FPos < FText.size() && FText[FPos] == '.') {
    ++FPos;
    integral = false;
    if (!digits()) return Fail("expected a digit after '.'");
  }
  if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
    ++FPos;
    integral = false;
    if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
    if (!digits()) return Fail("expected a digit in the exponent");
  }
  const std::string_view number = FText.substr(start, FPos - start);
  // Inside a nested value the form is enough, so a number out of range is not reported there.
  if (into == nullptr) return true;
  if (integral) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // An integer beyond 64 bits falls through and is stored as a double: 9223372036854775808 is
    // one too many for int64.
    if (ec == std::errc() && end == number.data() + number.size()) {
      *into = value;
      return true;
    }
  }
  // from_chars, not strtod: the decimal point must not follow the locale.
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return Fail("a number out of range");
  *into = value;
  return true;
}

}  // namespace vorel::service
