#include "settings/IniSyntax.h"

#include "settings/Utf8Text.h"

namespace vorel::settings {

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Where a comment begins: a ; or # at the start or after a blank, so that
// "Card#2" or "front;rear" in a value stays whole.
std::size_t CommentStart(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] == ';' || text[i] == '#') && (i == 0 || IsBlank(text[i - 1]))) return i;
  }
  return text.size();
}

std::string LineNumber(std::size_t zeroBased) {
  return "line " + std::to_string(zeroBased + 1);
}

// The line of a byte offset, for the message.
std::size_t LineOf(std::string_view text, std::size_t offset) {
  std::size_t line = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

}  // namespace

IniText SplitIniText(std::string_view bytes) {
  IniText ini;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    ini.Problem = "is UTF-16 text; save it as UTF-8";
    return ini;
  }
  if (bytes.starts_with(Utf8Mark)) {
    ini.ByteOrderMark = true;
    bytes.remove_prefix(Utf8Mark.size());
  }
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
    // UTF-16 without its mark has a NUL beside every ASCII character.
    ini.Problem =
        "holds a NUL byte (" + LineNumber(LineOf(bytes, nul)) + "), so it is not text; save it as UTF-8";
    return ini;
  }
  if (const auto bad = FirstBadUtf8(bytes); bad != bytes.size()) {
    ini.Problem = "is not UTF-8 text (" + LineNumber(LineOf(bytes, bad)) + "); save it as UTF-8";
    return ini;
  }
  bool endSeen = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n' && bytes[i] != '\r') continue;
    const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    if (!endSeen) ini.LineEnd = crlf ? "\r\n" : std::string(1, bytes[i]);
    endSeen = true;
    ini.Lines.emplace_back(bytes.substr(start, i - start));
    if (crlf) ++i;
    start = i + 1;
  }
  if (start < bytes.size()) ini.Lines.emplace_back(bytes.substr(start));
  return ini;
}

IniLine ParseIniLine(std::string_view text) {
  IniLine line;
  const std::string_view body = Trim(text);
  if (body.empty()) return line;
  if (body.front() == ';' || body.front() == '#') {
    line.Type = IniLine::Kind::Comment;
    return line;
  }
  const std::size_t comment = CommentStart(text);
  const std::string_view content = text.substr(0, comment);
  const std::string_view core = Trim(content);
  if (core.size() >= 2 && core.front() == '[' && core.back() == ']') {
    line.Type = IniLine::Kind::Header;
    line.Name = Trim(core.substr(1, core.size() - 2));
    return line;
  }
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos || Trim(content.substr(0, equals)).empty()) {
    line.Type = IniLine::Kind::Unknown;
    return line;
  }
  line.Type = IniLine::Kind::Entry;
  line.Name = Trim(content.substr(0, equals));
  if (const std::size_t start = text.find_first_not_of(Blanks, equals + 1);
      start != std::string_view::npos && text[start] == '"') {
    // The closing quote is the first one that only blanks or a comment follow,
    // so a value may hold quotes too.
    std::size_t close = start;
    std::string_view rest;
    do {
      close = text.find('"', close + 1);
      rest = close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
    } while (close != std::string_view::npos && !Trim(rest.substr(0, CommentStart(rest))).empty());
    if (close == std::string_view::npos) {
      line.Type = IniLine::Kind::Unknown;  // an open quote, or more after the closing one
      return line;
    }
    line.Value = text.substr(start + 1, close - start - 1);
    line.Lead = std::string(text.substr(0, start));
    line.Trail = std::string(rest);
    return line;
  }
  const std::string_view valuePart = content.substr(equals + 1);
  line.Value = Trim(valuePart);
  // The blanks around an empty value go after it, so a value written there
  // later is still set off from the comment.
  const std::size_t lead = line.Value.empty() ? 0 : valuePart.find_first_not_of(Blanks);
  const std::size_t valueEnd = lead + line.Value.size();
  line.Lead = std::string(text.substr(0, equals + 1 + lead));
  line.Trail = std::string(valuePart.substr(valueEnd)) + std::string(text.substr(comment));
  return line;
}

std::string WithValue(const IniLine& line, std::string_view value) {
  std::string text = line.Lead;
  // Quoted when it would not read back as it is: blanks at an end, a comment
  // mark after a blank, a quote at the start.
  const bool quoted = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                         value.front() == '"' || CommentStart(value) != value.size());
  if (quoted) text += '"';
  text += value;
  if (quoted) text += '"';
  // A comment must follow a blank, or it would be read as part of the value.
  if (!line.Trail.empty() && !IsBlank(line.Trail.front())) text += ' ';
  text += line.Trail;
  return text;
}

}  // namespace vorel::settings
