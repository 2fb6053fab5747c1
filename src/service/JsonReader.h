#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorel::service {

// An array or object inside the object read: checked for form and skipped,
// so a newer writer may add such members.
struct JsonNested {
  bool operator==(const JsonNested&) const = default;
};
// A member's value; numbers without fraction or exponent that fit are integers.
using JsonValue = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonNested>;

// The members of one JSON object, in file order.
struct JsonObject {
  std::vector<std::pair<std::string, JsonValue>> Members;

  // The first member of that name, or nullptr.
  const JsonValue* Find(std::string_view name) const;
  // The member's value when it has that type, else nothing.
  std::optional<std::string> String(std::string_view name) const;
  std::optional<std::int64_t> Integer(std::string_view name) const;
  std::optional<bool> Bool(std::string_view name) const;
};

// Reads text that holds exactly one JSON object (RFC 8259; white space around
// it allowed). Escapes become UTF-8, a lone surrogate U+FFFD. On a fault
// returns nothing and says where in error ("at byte 17: expected ':'").
class JsonReader {
 public:
  static std::optional<JsonObject> ParseObject(std::string_view text, std::string& error);

 private:
  explicit JsonReader(std::string_view text) : FText(text) {}
  bool Object(JsonObject* into, int depth);
  bool Array(int depth);
  bool Value(JsonValue* into, int depth);
  bool String(std::string& into);
  bool Number(JsonValue* into);
  bool Literal(std::string_view word);
  bool HexQuad(std::uint32_t& code);
  void SkipSpace();
  bool Take(char c);
  bool Fail(std::string what);

  std::string_view FText;
  std::size_t FPos = 0;
  std::string FError;
};

}  // namespace vorel::service
