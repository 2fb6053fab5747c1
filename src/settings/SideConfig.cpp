/*
 * Holds vorel.ini as a list of lines, each with its text beside the section, key and value parsed
 * from it. Lookups use the parsed fields and Save joins the texts, so comments, blank lines and
 * untouched entries keep their text. Edits must therefore change Value and Text together. Load
 * refuses the whole file at the first line it cannot accept; the refusal empties the list, blocks
 * saving to that path and withholds the default port devices. The port and sound methods are thin
 * layers over Value and SetValue.
 */
#include "settings/SideConfig.h"

#include "settings/PortRef.h"

#include <algorithm>
#include <cctype>

#include "settings/AtomicFile.h"
#include "settings/IniSyntax.h"
#include "settings/RegularFile.h"

namespace vorel::settings {

namespace {

constexpr const char* PortsSection = "ports";
constexpr const char* SoundSection = "sound";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  // The four-iterator form also compares lengths, so "com" does not match "com1". The casts are
  // there because tolower is undefined for negative chars.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The keys of [ports]: COMn and LPTn for the ports a PortNumber can name, and
// port= (the GPIO choice). Any other is a slip ("COM01", "COM1:") that would
// leave the port on its default device, another, real one.
bool IsPortsKey(std::string_view key) {
  if (SameName(key, "port")) return true;
  // The length test comes first so that at least one character is left for front() below, and at
  // most two digits reach stoi, which then cannot overflow.
  if (key.size() < 4 || key.size() > 5 || !(SameName(key.substr(0, 3), "com") || SameName(key.substr(0, 3), "lpt")))
    return false;
  const std::string_view number = key.substr(3);
  if (number.front() == '0' || number.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return std::stoi(std::string(number)) <= HighestPortNumber;
}

}  // namespace

bool SideConfig::Load(const std::filesystem::path& path) {
  // Everything from an earlier Load is dropped first. A new file thus starts with "\n" line ends
  // and no byte order mark.
  FLines.clear();
  FProblem.clear();
  FRefusal.clear();
  FKeptPath.clear();
  FLineEnd = "\n";
  FByteOrderMark = false;
  // Lines accepted before the faulty one are dropped too, so half a file is never used. The kept
  // path is what makes Save decline.
  const auto refuse = [&](std::string reason) {
    FLines.clear();
    FRefusal = std::move(reason);
    FProblem = FRefusal + "; the defaults are used for this run and the file is left as it is";
    FKeptPath = path;
    return false;
  };
  // Larger files are refused rather than cut, since saving a cut one would lose its tail.
  const FileRead read = ReadRegularFile(path, SideConfigMaxBytes, true);
  if (read.State == FileState::Refused) return refuse(read.Reason);
  // Nothing there, or /dev/null, is no problem: the list is empty and FProblem stays empty, so the
  // default devices still apply.
  if (read.State != FileState::Read) return false;
  const auto* chars = reinterpret_cast<const char*>(read.Bytes.data());
  const IniText text = SplitIniText({chars, read.Bytes.size()});
  if (!text.Problem.empty()) return refuse(path.string() + " " + text.Problem);
  FLineEnd = text.LineEnd;
  FByteOrderMark = text.ByteOrderMark;
  std::string section;
  for (std::size_t n = 0; n < text.Lines.size(); ++n) {
    Line line{.Section = section, .Text = text.Lines[n], .Parsed = ParseIniLine(text.Lines[n]), .FileLine = n + 1};
    switch (line.Parsed.Type) {
      case IniLine::Kind::Blank:
      case IniLine::Kind::Comment:
        break;
      case IniLine::Kind::Header:
        // The name carries on to the lines below. The header gets its own section as well, which
        // lets SetValue place a first key right after it.
        section = line.Parsed.Name;
        line.Section = section;
        line.Header = true;
        break;
      case IniLine::Kind::Entry:
        // Either would leave a value the user wrote unused, without a word.
        if (section.empty())
          return refuse(path.string() + " line " + std::to_string(n + 1) + " \"" +
                        std::string(Trim(text.Lines[n])) + "\" stands before any [section]");
        if (const Line* first = Find(section, line.Parsed.Name); first && !RepeatableKey(section, line.Parsed.Name))
          return refuse(path.string() + " line " + std::to_string(n + 1) + " sets [" + section + "] " +
                        line.Parsed.Name + " again (line " +
                        std::to_string(static_cast<std::size_t>(first - FLines.data()) + 1) + " set it first)");
        if (SameName(section, PortsSection) && !IsPortsKey(line.Parsed.Name))
          return refuse(path.string() + " line " + std::to_string(n + 1) + " [" + section + "] has no key " +
                        line.Parsed.Name + " (COM1 to COM" + std::to_string(HighestPortNumber) + ", LPT1 to LPT" +
                        std::to_string(HighestPortNumber) + ", port)");
        // Only entries are given a Key, which is why the lookups skip lines whose Key is empty.
        line.Key = line.Parsed.Name;
        line.Value = line.Parsed.Value;
        break;
      case IniLine::Kind::Unknown:
        return refuse(path.string() + " line " + std::to_string(n + 1) + " \"" + std::string(Trim(text.Lines[n])) +
                      "\" is neither [section], key=value nor a comment (; or #)");
    }
    FLines.push_back(std::move(line));
  }
  return true;
}

bool SideConfig::Save(const std::filesystem::path& path, std::error_code& error) const {
  // Only the refused path is barred; the settings can still be saved elsewhere.
  if (!FKeptPath.empty() && path == FKeptPath) {
    error = FileError::KeptUnread;
    return false;
  }
  std::string content = FByteOrderMark ? "\xEF\xBB\xBF" : "";
  // Each line gets the line end found at loading, the last one too.
  for (const Line& line : FLines) content += line.Text + FLineEnd;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
  return WriteFileAtomically(path, {bytes, content.size()}, error);
}

bool SideConfig::Save(const std::filesystem::path& path) const {
  std::error_code ignored;
  return Save(path, ignored);
}

// Load lets these keys occur more than once; for any other key a second setting refuses the file.
bool SideConfig::RepeatableKey(std::string_view section, std::string_view key) {
  return SameName(section, "timetable") && SameName(key, "slot");
}

std::vector<SideConfig::Entry> SideConfig::Entries(const std::string& section) const {
  std::vector<Entry> entries;
  for (const Line& line : FLines) {
    if (!line.Key.empty() && SameName(line.Section, section))
      entries.push_back({.Key = line.Key, .Value = line.Value, .FileLine = line.FileLine});
  }
  return entries;
}

void SideConfig::SetValues(const std::string& section, const std::string& key,
                           const std::vector<std::string>& values) {
  // Matching lines are overwritten in order, surplus ones erased and missing ones added after the
  // last. With three slots in the file, two values rewrite the first two and erase the third; four
  // values rewrite all three and insert one.
  const auto matches = [&](const Line& line) {
    return !line.Key.empty() && SameName(line.Section, section) && SameName(line.Key, key);
  };
  std::size_t next = 0;
  for (auto it = FLines.begin(); it != FLines.end();) {
    if (!matches(*it)) {
      ++it;
    } else if (next == values.size()) {
      it = FLines.erase(it);
    } else {
      it->Value = values[next++];
      it->Text = WithValue(it->Parsed, it->Value);
      ++it;
    }
  }
  // An empty list of values ends here too, with every matching line erased.
  if (next == values.size()) return;
  // No line matched, so the first value makes one; the search below then has a line to find.
  if (next == 0) SetValue(section, key, values[next++]);  // placed as any new key is
  // base() of a reverse iterator points one past the element found, hence the step back.
  const auto last = std::find_if(FLines.rbegin(), FLines.rend(), matches).base() - 1;
  // Copied, as are the key and lead below, because the first insert may move the lines and leave
  // last dangling.
  const std::string lineSection = last->Section;
  const IniLine parsed{.Type = IniLine::Kind::Entry, .Name = last->Key, .Lead = last->Key + "="};
  auto at = last + 1;
  for (; next < values.size(); ++next) {
    Line line{.Section = lineSection, .Key = parsed.Name, .Value = values[next], .Parsed = parsed};
    line.Text = WithValue(line.Parsed, line.Value);
    // insert returns the new line's place; one past it keeps the values in order and the iterator
    // valid.
    at = FLines.insert(at, std::move(line)) + 1;
  }
}

// Gives the first match, as a pointer that holds only until FLines changes.
const SideConfig::Line* SideConfig::Find(const std::string& section, const std::string& key) const {
  for (const Line& line : FLines) {
    if (!line.Key.empty() && SameName(line.Section, section) && SameName(line.Key, key)) return &line;
  }
  return nullptr;
}

std::string SideConfig::Value(const std::string& section, const std::string& key) const {
  const Line* line = Find(section, key);
  // An absent key and one with an empty value look the same to callers.
  return line ? line->Value : std::string();
}

void SideConfig::SetValue(const std::string& section, const std::string& key, const std::string& value) {
  if (const Line* found = Find(section, key)) {
    // Find gives a const line, so its index is used to reach the one to change. Of a repeated key
    // only the first line is set.
    Line& line = FLines[static_cast<std::size_t>(found - FLines.data())];
    line.Value = value;
    line.Text = WithValue(line.Parsed, value);
    return;
  }
  // After the section's last key (or its header), before comments that lead
  // into the next section.
  auto last = FLines.end();
  // When a section appears in several places, the last of them takes the new key.
  for (auto it = FLines.begin(); it != FLines.end(); ++it) {
    if (SameName(it->Section, section) && (it->Header || !it->Key.empty())) last = it;
  }
  Line line{.Section = section, .Key = key, .Value = value,
            .Parsed = {.Type = IniLine::Kind::Entry, .Name = key, .Value = value, .Lead = key + "="}};
  line.Text = WithValue(line.Parsed, value);
  if (last != FLines.end()) {
    FLines.insert(last + 1, std::move(line));
    return;
  }
  // Sets a new section off with one blank line, unless the list is empty or already ends in one.
  // That blank belongs to the section above.
  if (!FLines.empty() && !Trim(FLines.back().Text).empty()) FLines.push_back({.Section = FLines.back().Section});
  FLines.push_back({.Section = section, .Text = "[" + section + "]", .Header = true});
  FLines.push_back(std::move(line));
}

std::string SideConfig::PortDevice(const std::string& portName) const {
  // A device set since a refused Load is found here and used, although FProblem still stands.
  const std::string device = Value(PortsSection, portName);
  if (!device.empty()) return device;
  // The unread file may map this port elsewhere: its default device could be
  // another, real port, keyed by mistake.
  return FProblem.empty() ? DefaultPortDevice(portName) : std::string();
}

std::string SideConfig::UnknownDeviceReason(const std::string& portName) const {
  // Speaks up only where PortDevice holds back a default: the file was refused, no device has been
  // set, and the port has a default to name.
  if (FProblem.empty() || !Value(PortsSection, portName).empty() || DefaultPortDevice(portName).empty()) return {};
  return portName + " is not opened at its default device " + DefaultPortDevice(portName) +
         ": vorel.ini, which may name another, could not be read";
}

void SideConfig::SetPortDevice(const std::string& portName, const std::string& device) {
  SetValue(PortsSection, portName, device);
}

std::string SideConfig::SoundOutput() const {
  const std::string output = Lower(Value(SoundSection, "output"));
  // Upper and lower case are alike, so "Console" gives "console"; an empty or unknown word falls
  // through to "auto".
  for (const char* known : {"pcspeaker", "console", "none"}) {
    if (output == known) return output;
  }
  return "auto";
}

void SideConfig::SetSoundOutput(const std::string& output) { SetValue(SoundSection, "output", output); }

std::string SideConfig::DefaultPortDevice(const std::string& portName) {
  if (portName.size() == 4 && portName.starts_with("COM") && portName[3] >= '1' && portName[3] <= '9') {
    // COM counts from 1 and ttyS from 0, so the digit drops by one: COM3 is /dev/ttyS2. COM10 and
    // above have no default.
    return "/dev/ttyS" + std::string(1, static_cast<char>(portName[3] - 1));
  }
  if (portName == "LPT1") return "/dev/parport0";
  if (portName == "LPT2") return "/dev/parport1";
  return {};
}

std::string SideConfig::PortName(std::uint8_t portNumber) {
  const PortRef port = PortRef::Of(portNumber);
  // Only COM and LPT have a device in [ports]; the GPIO chip is in [gpio].
  const bool listed = port.Parallel() ? port.LptBase() != 0 : port.Type == PortRef::Kind::Serial && port.Number <= 9;
  return listed ? port.Name() : std::string();
}

}  // namespace vorel::settings
