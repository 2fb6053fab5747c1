#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "settings/IniSyntax.h"

namespace vorel::settings {

inline constexpr const char* SideConfigFileName = "vorel.ini";
// The highest n of a COMn or LPTn key in [ports].
inline constexpr int HighestPortNumber = 16;
// A vorel.ini above this size is refused: it is a few lines written by hand.
inline constexpr std::size_t SideConfigMaxBytes = 64 * 1024;

// vorel.ini beside VOREL.SET: what the 900-byte record has no room for.
// [ports] COM1..COM9, LPT1, LPT2 -> device paths; [sound] output=auto|pcspeaker|console|none.
// Sections and keys match without regard to case; comments (; or #), blank
// lines and unknown sections and keys are kept when the file is rewritten.
// The syntax, the same for every section, is in settings/IniSyntax.h.
class SideConfig {
 public:
  // Replaces the content with the file's; false when missing or refused
  // (defaults apply). Only a regular file of at most SideConfigMaxBytes is
  // read (see ReadRegularFile); any other, one that cannot be read, one
  // that is not the syntax of IniSyntax.h, one that sets a key outside a
  // section or twice, and one with a key [ports] does not have, is refused: Problem() says so, and it is never saved over.
  bool Load(const std::filesystem::path& path);
  // Writes every line back, changed values in place, atomically; refuses
  // with FileError::KeptUnread the file the last Load refused.
  bool Save(const std::filesystem::path& path) const;
  bool Save(const std::filesystem::path& path, std::error_code& error) const;

  // Device for "COM3" / "LPT1"; the default (/dev/ttyS2, /dev/parport0) when
  // unset or empty. None ("") when the file was refused and no device was set
  // since: the file may name another device for the port.
  std::string PortDevice(const std::string& portName) const;
  // Why portName has no device although it has a default (the file was
  // refused); empty when PortDevice names one or the port has no default.
  std::string UnknownDeviceReason(const std::string& portName) const;
  void SetPortDevice(const std::string& portName, const std::string& device);
  // "auto", "pcspeaker", "console" or "none"; unset or an unknown value reads as "auto".
  std::string SoundOutput() const;
  void SetSoundOutput(const std::string& output);

  // /dev/ttyS0../dev/ttyS8 for COM1..COM9, /dev/parport0 and 1 for LPT1 and 2, else "".
  static std::string DefaultPortDevice(const std::string& portName);
  // "COM1".."COM9" for 1..9, "LPT1" for 20, "LPT2" for 21; "" (no port) for any other PortNumber.
  static std::string PortName(std::uint8_t portNumber);

  // Why the last Load refused the file, in words that name it; empty when it did not.
  const std::string& Problem() const { return FProblem; }
  // The same without what follows from it for vorel.ini ("the defaults are
  // used"), for a file of another use read with the same syntax.
  const std::string& Refusal() const { return FRefusal; }

  // Keys that may stand many times in their section, each line a value of its
  // own: [timetable] slot.
  static bool RepeatableKey(std::string_view section, std::string_view key);
  // A key as it stands in the file, with the line it was read from (0 for one
  // set since).
  struct Entry {
    std::string Key;
    std::string Value;
    std::size_t FileLine = 0;
  };
  // Every key of the section, in file order.
  std::vector<Entry> Entries(const std::string& section) const;
  // The values of a repeatable key, in order: the lines it stands on keep
  // their places and comments, lines left over are removed, more values
  // go after the last one (or at the end of the section).
  void SetValues(const std::string& section, const std::string& key, const std::vector<std::string>& values);

  // The value of the first matching key, or "" when there is none.
  std::string Value(const std::string& section, const std::string& key) const;
  // Changes the first matching key, or adds it at the end of its section
  // (a new section goes at the end of the file).
  void SetValue(const std::string& section, const std::string& key, const std::string& value);

 private:
  // Lines kept in file order, so comments and unknown keys survive a rewrite.
  struct Line {
    std::string Section{};  // the section the line stands in (a header: its own)
    std::string Key{};      // empty for comments, blank lines and section headers
    std::string Value{};
    std::string Text{};     // the line as it is written
    bool Header = false;
    IniLine Parsed{};       // where its value stands, for a rewrite that keeps the rest
    std::size_t FileLine = 0;  // 1-based, as read; 0 for a line added since
  };
  const Line* Find(const std::string& section, const std::string& key) const;
  std::vector<Line> FLines;
  std::string FProblem;
  std::string FRefusal;
  std::filesystem::path FKeptPath;  // the file refused, which saving leaves alone
  std::string FLineEnd = "\n";       // the file's own line ends and mark, kept by a rewrite
  bool FByteOrderMark = false;
};

}  // namespace vorel::settings
