#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::service {

// text as a JSON string with its quotes: ", \ and every control character
// escaped, everything else as UTF-8 (invalid bytes become U+FFFD).
std::string JsonQuoted(std::string_view text);

// One JSON object built member by member, in the order added, one member a
// line so a person can read the file too. Names are written as given, so
// the caller keeps them unique.
class JsonWriter {
 public:
  void AddString(std::string_view name, std::string_view value);
  void AddInteger(std::string_view name, std::int64_t value);
  void AddBool(std::string_view name, bool value);
  void AddNull(std::string_view name);
  // The object, ending with a newline.
  [[nodiscard]] std::string Text() const;

 private:
  void AddRaw(std::string_view name, std::string_view json);
  std::string FMembers;
};

}  // namespace vorel::service
