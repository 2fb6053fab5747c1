#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorel::settings {

inline constexpr const char* SideConfigFileName = "vorel.ini";

// vorel.ini beside VOREL.SET: what the 900-byte record has no room for.
// [ports] COM1..COM9, LPT1, LPT2 -> device paths; [sound] output=auto|pcspeaker|console|none.
// Unknown sections and keys are kept when the file is rewritten.
class SideConfig {
 public:
  bool Load(const std::filesystem::path& path);  // false when missing or unreadable (defaults apply)
  bool Save(const std::filesystem::path& path) const;

  // Device for "COM3" / "LPT1"; the default (/dev/ttyS2, /dev/parport0) when unset.
  std::string PortDevice(const std::string& portName) const;
  void SetPortDevice(const std::string& portName, const std::string& device);
  // "auto", "pcspeaker", "console" or "none"; an unknown value reads as "auto".
  std::string SoundOutput() const;
  void SetSoundOutput(const std::string& output);

  static std::string DefaultPortDevice(const std::string& portName);

  std::string Value(const std::string& section, const std::string& key) const;
  void SetValue(const std::string& section, const std::string& key, const std::string& value);

 private:
  // Lines kept in file order, so comments and unknown keys survive a rewrite.
  struct Line {
    std::string Section;
    std::string Key;  // empty for comments, blank lines and section headers
    std::string Text;
  };
  std::vector<Line> FLines;
};

}  // namespace vorel::settings
