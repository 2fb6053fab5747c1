/*
 * Builds JSON text by appending to one string. The Add methods turn their value into JSON and pass
 * it to AddRaw, which quotes the name and adds the separator; Text puts the braces around the
 * result and can be called at any stage.
 */
#include "service/JsonWriter.h"

#include <array>

#include "service/Utf8.h"

namespace vorel::service {

std::string JsonQuoted(std::string_view text) {
  const std::string utf8 = RepairUtf8(text);
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
          const auto code = static_cast<unsigned char>(c);
          out += "\\u00";
          out += hex[code >> 4];
          out += hex[code & 0x0F];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// json goes in as it is, so it must already be valid JSON; strings pass through JsonQuoted first.
void JsonWriter::AddRaw(std::string_view name, std::string_view json) {
  // The comma is written ahead of each later member, so none trails after the last.
  if (!FMembers.empty()) FMembers += ",\n";
  FMembers += "  ";
  FMembers += JsonQuoted(name);
  FMembers += ": ";
  FMembers += json;
}

void JsonWriter::AddString(std::string_view name, std::string_view value) {
  AddRaw(name, JsonQuoted(value));
}
void JsonWriter::AddInteger(std::string_view name, std::int64_t value) {
  AddRaw(name, std::to_string(value));
}
void JsonWriter::AddBool(std::string_view name, bool value) {
  AddRaw(name, value ? "true" : "false");
}
void JsonWriter::AddNull(std::string_view name) {
  AddRaw(name, "null");
}

std::string JsonWriter::Text() const {
  if (FMembers.empty()) return "{}\n";
  return "{\n" + FMembers + "\n}\n";
}

}  // namespace vorel::service
