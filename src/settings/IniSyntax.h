#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::settings {

// The syntax of vorel.ini, the same for every section:
//   [section]          ; a comment after whitespace
//   key = value        # the same; the value is what stands between
//   ; a comment line   # or this
//   key = "a value; with # and blanks kept"   ; quotes keep what is inside
// Lines end at CR, LF or CRLF; a UTF-8 byte-order mark is skipped. Anything
// but UTF-8 text is refused, as is a line that is none of the above, so that
// no value is ever lost without a word.

// The text split into lines, or why it is not a vorel.ini.
struct IniText {
  std::vector<std::string> Lines{};
  std::string LineEnd = "\n";  // the file's own, used again when it is rewritten
  bool ByteOrderMark = false;  // written again when it is rewritten
  std::string Problem{};       // empty when the text is usable: "is UTF-16 text, not UTF-8"
};
IniText SplitIniText(std::string_view bytes);

struct IniLine {
  enum class Kind : std::uint8_t { Blank, Comment, Header, Entry, Unknown };
  Kind Type = Kind::Blank;
  std::string Name{};   // the section of a header, the key of an entry
  std::string Value{};  // an entry's value without spaces around it or its comment
  // An entry's text before and after its value, so a changed value keeps the
  // user's spacing and comment: Lead + Value + Trail is the line.
  std::string Lead{};
  std::string Trail{};
};
IniLine ParseIniLine(std::string_view text);
// The line of an entry with its value replaced, quoted when it must be to
// read back as it is.
std::string WithValue(const IniLine& line, std::string_view value);

}  // namespace vorel::settings
