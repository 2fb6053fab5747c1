/*
 * Reads the [timetable] section into a Timetable and writes one back. ReadSection walks the
 * entries of one file and hands each slot= value to ReadSlot, which splits it into words and lets
 * the option rules of its mode fill the slot. Problems are collected as text instead of ending the
 * read at the first one, so one pass can name several. ReadTimetable starts with vorel.ini and
 * goes on to the file named by file=, keeping the enabled= choice of vorel.ini. SlotText is the
 * reverse of ReadSlot, and the two must change together.
 */
#include "timetable/TimetableReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <optional>

#include "digital/BeaconMessage.h"
#include "settings/AudioConfig.h"
#include "settings/DigitalConfig.h"

namespace vorel::timetable {

namespace {

// Serves only the problem texts. ReadSlot decides by its own comparisons and
// digital::ParseModeWord, so a new mode has to be added in both places.
constexpr std::string_view ModeChoices =
    "qrss, dfcw, fskcw, wspr-2, fst4w-120, fst4w-300, fst4w-900, fst4w-1800";

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Digits only, at most 9 of them: no sign, no blank, no unit.
std::optional<std::int32_t> Whole(std::string_view text) {
  // Nine digits reach 999'999'999 at most, which fits an int32, so the result of from_chars below
  // needs no check.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The words are views into text, not copies, so text must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = text.find_first_not_of(" \t"); at != std::string_view::npos;
       at = text.find_first_not_of(" \t", at)) {
    // The last word has no blank after it: find_first_of gives npos, min turns that into the end
    // of the text, and the next search from there finds nothing and ends the loop.
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string Bad(std::string_view key, std::string_view value, std::string_view why) {
  return std::string(key) + "=" + std::string(value) + " " + std::string(why);
}

// Takes exactly "1" or "0"; an empty value, "yes" or "01" gives nothing, so the caller can tell a
// bad value from 0.
std::optional<bool> Flag(std::string_view value) {
  if (value == "1") return true;
  if (value == "0") return false;
  return std::nullopt;
}

// One option of a mode: its key, and what takes its value into the slot
// (the reason it cannot, or "").
struct OptionRule {
  // A view, so what it points to must outlive the rule; the rules below give string literals.
  std::string_view Key;
  std::function<std::string(Slot&, std::string_view)> Take;
};

// Writes into only when the value passes, so a refused one leaves the option unset. Both bounds
// are inclusive; lowest is 1 for a dot and 0 for a gap, which may be absent altogether.
std::string TakeElementMs(std::optional<std::int32_t>& into, std::string_view key, std::string_view value,
                          std::int32_t lowest, std::string_view what) {
  const auto ms = Whole(value);
  if (!ms || *ms < lowest || *ms > MaxElementMs)
    return Bad(key, value,
               "is not " + std::string(what) + " in whole ms from " + std::to_string(lowest) + " to " +
                   std::to_string(MaxElementMs));
  into = *ms;
  return {};
}

OptionRule DotRule() {
  return {"dot", [](Slot& s, std::string_view v) {
            return TakeElementMs(s.Morse.DotLengthMs, "dot", v, 1, "a dot length");
          }};
}
OptionRule TextRule() {
  return {"text", [](Slot& s, std::string_view v) {
            const auto n = Whole(v);
            if (!n || *n < 1 || *n > 10) return Bad("text", v, "is not a text number from 1 to 10");
            // The range is checked before the cast, so narrowing to eight bits loses nothing.
            s.Morse.SelectedText = static_cast<std::uint8_t>(*n);
            return std::string();
          }};
}
// The pointer to member lets one rule serve both startid and stopid. An option that is not given
// leaves its optional empty, which is different from an explicit 0.
OptionRule IdRule(std::string_view key, std::optional<bool> MorseOptions::*field) {
  return {key, [key, field](Slot& s, std::string_view v) {
            const auto on = Flag(v);
            if (!on) return Bad(key, v, "is neither 1 (sent) nor 0 (not sent)");
            s.Morse.*field = *on;
            return std::string();
          }};
}

std::vector<OptionRule> QrssRules() {
  return {{"ratio",
           [](Slot& s, std::string_view v) {
             // Compared as text, so "02" is refused and v is one digit, which the subtraction
             // below turns into 2 or 3.
             if (v != "2" && v != "3") return Bad("ratio", v, "is not a dash/dot ratio: 2 or 3");
             s.Morse.ModeVariant = static_cast<std::uint8_t>(v.front() - '0');
             return std::string();
           }},
          DotRule(),
          TextRule(),
          IdRule("startid", &MorseOptions::StartId),
          IdRule("stopid", &MorseOptions::StopId)};
}

// The DFCW variants by their names; the number is the space between characters in dots (0: half a dot).
constexpr std::pair<std::string_view, std::uint8_t> DfcwVariants[] = {
    {"single", 1}, {"double", 2}, {"half", 0}};

std::vector<OptionRule> DfcwRules() {
  return {
      {"variant",
       [](Slot& s, std::string_view v) {
         // The names in DfcwVariants are lower case, so "Half" matches only after this and gives
         // variant 0.
         const std::string word = Lower(v);
         for (const auto& [name, variant] : DfcwVariants) {
           if (word == name) {
             s.Morse.ModeVariant = variant;
             return std::string();
           }
         }
         return Bad("variant", v,
                    "is not a DFCW variant: single, double or half (the space between characters)");
       }},
      DotRule(),
      {"gap",
       [](Slot& s, std::string_view v) { return TakeElementMs(s.Morse.KeyGapMs, "gap", v, 0, "a key gap"); }},
      TextRule(),
      IdRule("startid", &MorseOptions::StartId),
      IdRule("stopid", &MorseOptions::StopId)};
}

// Each rule stores its value only after its check has passed. The checks look at one value at a
// time; whether call, grid and power go together in one message is not asked here.
std::vector<OptionRule> DigitalRules() {
  return {{"call",
           [](Slot& s, std::string_view v) {
             if (std::string why = digital::CallProblem(v); !why.empty())
               return Bad("call", v, "cannot be sent: " + why);
             s.DigitalMessage.Call = std::string(v);
             return std::string();
           }},
          {"grid",
           [](Slot& s, std::string_view v) {
             if (std::string why = digital::GridProblem(v); !why.empty())
               return Bad("grid", v, "cannot be sent: " + why);
             s.DigitalMessage.Grid = std::string(v);
             return std::string();
           }},
          {"dbm",
           [](Slot& s, std::string_view v) {
             const auto dbm = Whole(v);
             if (!dbm) return Bad("dbm", v, "is not a power in whole dBm");
             // The limit depends on the digital mode, so s.Digital must be set before this rule
             // runs; ReadSlot stores the mode before it reads the options.
             if (std::string why = digital::DbmProblem(*dbm, s.Digital); !why.empty())
               return Bad("dbm", v, "cannot be sent: " + why);
             s.DigitalMessage.Dbm = *dbm;
             return std::string();
           }},
          {"audio_hz", [](Slot& s, std::string_view v) {
             const auto centiHz = settings::ParseCentiHz(std::string(v));
             // Compared in hundredths of a hertz, so 1500 Hz is held as 150000. An unreadable
             // value and one out of range get the same reason.
             if (!centiHz || *centiHz < settings::MinDigitalAudioCentiHz ||
                 *centiHz > settings::MaxDigitalAudioCentiHz)
               return Bad("audio_hz", v, "is not a frequency from 100 to 5000 Hz");
             s.DigitalMessage.AudioCentiHz = *centiHz;
             return std::string();
           }}};
}

// The order of the rules is also the order in which ReadSlot lists the known options when it meets
// an unknown one. QRSS and FSKCW take the same options.
std::vector<OptionRule> RulesOf(SlotMode mode) {
  switch (mode) {
    case SlotMode::Qrss:
    case SlotMode::Fskcw:
      return QrssRules();
    case SlotMode::Dfcw:
      return DfcwRules();
    case SlotMode::Digital:
      return DigitalRules();
  }
  return {};
}

// Gives the mode word in the spelling ReadSlot accepts, since SlotText writes it back into slot=
// lines.
std::string ModeText(const Slot& slot) {
  switch (slot.Mode) {
    case SlotMode::Qrss:
      return "qrss";
    case SlotMode::Dfcw:
      return "dfcw";
    case SlotMode::Fskcw:
      return "fskcw";
    case SlotMode::Digital:
      return digital::ModeWord(slot.Digital);
  }
  return {};
}

std::string Named(const std::string& source, std::size_t line, std::string_view key, std::string_view value,
                  std::string_view why) {
  return source + " line " + std::to_string(line) + " [" + TimetableSection + "] " + std::string(key) + "=" +
         std::string(value) + ": " + std::string(why);
}

// The first file= counts, and it is returned even when its value is empty; the callers look at
// that themselves.
std::optional<settings::SideConfig::Entry> FileEntry(const settings::SideConfig& side) {
  for (const settings::SideConfig::Entry& entry : side.Entries(TimetableSection))
    if (Lower(entry.Key) == "file") return entry;
  return std::nullopt;
}

enum class Where : std::uint8_t { VorelIni, NamedFile };

// The [timetable] keys of one file. vorel.ini holds enabled= and either the
// cycle and the slots or file=; a file named on its own holds only the cycle
// and the slots (its enabled=, if any, is not read: naming it is the choice).
Timetable ReadSection(const settings::SideConfig& side, std::string source, Where where) {
  Timetable table{.Source = std::move(source)};
  const std::optional<settings::SideConfig::Entry> file = FileEntry(side);
  // Even an empty file= counts here: cycle= and slot= lines beside it are then refused, and their
  // absence is not reported.
  const bool slotsElsewhere = file && where == Where::VorelIni;
  bool cycleSeen = false;
  for (const settings::SideConfig::Entry& entry : side.Entries(TimetableSection)) {
    const std::string key = Lower(entry.Key);
    const auto problem = [&](std::string_view why) {
      table.Problems.push_back(Named(table.Source, entry.FileLine, entry.Key, entry.Value, why));
    };
    if ((key == "slot" || key == "cycle") && slotsElsewhere) {
      problem("stands beside file=" + file->Value + ": give the cycle and the slots in one place");
    } else if (key == "slot") {
      SlotRead read = ReadSlot(entry.Value);
      // Set before SlotName is called, so the slot it names already carries its line.
      read.Parsed.FileLine = entry.FileLine;
      for (const std::string& why : read.Problems)
        table.Problems.push_back(SlotName(table, read.Parsed) + ": " + why);
      // One problem keeps the whole slot out, so Slots holds only slots read in full, and an empty
      // or short list has to be judged together with Problems.
      if (read.Problems.empty()) table.Slots.push_back(std::move(read.Parsed));
    } else if (key == "cycle") {
      // Set for a refused value too, so a bad cycle= is not reported as a missing one as well.
      // When cycle= is repeated, the last allowed value stands: 10 and then 20 gives 20.
      cycleSeen = true;
      if (const auto minutes = Whole(entry.Value); minutes && CycleAllowed(*minutes))
        table.CycleMinutes = *minutes;
      else
        problem("not a cycle of whole minutes that divides a day (10, 15, 20, 30, 60, 120 ... 1440)");
    } else if (key == "enabled") {
      // A bad value goes to ChoiceProblem and not to Problems, because whether the timetable is on
      // is asked separately, by ReadTimetableChoice. Enabled then keeps what it had.
      const auto on = Flag(entry.Value);
      if (where == Where::VorelIni && on) table.Enabled = *on;
      if (where == Where::VorelIni && !on)
        table.ChoiceProblem = Named(table.Source, entry.FileLine, entry.Key, entry.Value,
                                    "use 1 (the timetable is sent) or 0 (it is not)");
    } else if (key == "file") {
      if (where == Where::NamedFile)
        problem("a timetable file names no other: give its cycle and slots here");
      if (where == Where::VorelIni && entry.Value.empty()) problem("names no file");
    } else {
      problem("[timetable] has no such key (enabled, cycle, slot, file)");
    }
  }
  // Has to come before the checks for missing lines: here the cycle and the slots are expected in
  // the other file.
  if (slotsElsewhere) return table;
  if (where == Where::NamedFile && side.Entries(TimetableSection).empty()) {
    table.Problems.push_back(table.Source + " has no [timetable] section with its cycle= and slot= lines");
    return table;
  }
  if (!cycleSeen)
    table.Problems.push_back(table.Source + " [timetable] has no cycle=: give the cycle's minutes");
  // Only said when nothing else is wrong, because a refused slot= line leaves Slots empty too and
  // has already given its reason.
  if (table.Slots.empty() && table.Problems.empty())
    table.Problems.push_back(table.Source + " [timetable] has no slot=: give at least one");
  return table;
}

}  // namespace

std::optional<std::int32_t> CycleTime(std::string_view text) {
  const std::size_t colon = text.find(':');
  // The colon and exactly two characters must remain: "5:30" gives 330 and "120:00" gives 7200,
  // while "5:3" and "5:300" give nothing.
  if (colon == std::string_view::npos || text.size() - colon != 3) return std::nullopt;
  const auto minutes = Whole(text.substr(0, colon));
  const auto seconds = Whole(text.substr(colon + 1));
  // Minutes are held against the day and not the cycle, which is not known here; a start past the
  // cycle's end still passes.
  if (!minutes || !seconds || *seconds > 59 || *minutes >= DayMinutes) return std::nullopt;
  return *minutes * 60 + *seconds;
}

SlotRead ReadSlot(std::string_view text) {
  SlotRead read;
  read.Parsed.Text = std::string(text);
  const std::vector<std::string_view> words = Words(text);
  if (words.empty()) {
    read.Problems.emplace_back("no start MM:SS and no mode");
    return read;
  }
  // A bad start does not end the read: StartSeconds keeps its default and the mode and options are
  // still looked at, so their problems are named in the same pass.
  if (const auto start = CycleTime(words[0]))
    read.Parsed.StartSeconds = *start;
  else
    read.Problems.push_back("'" + std::string(words[0]) + "' is not a start MM:SS into the cycle");
  if (words.size() < 2) {
    read.Problems.push_back("no mode after the start (" + std::string(ModeChoices) + ")");
    return read;
  }
  const std::string mode = Lower(words[1]);
  if (mode == "qrss") {
    read.Parsed.Mode = SlotMode::Qrss;
  } else if (mode == "dfcw") {
    read.Parsed.Mode = SlotMode::Dfcw;
  } else if (mode == "fskcw") {
    read.Parsed.Mode = SlotMode::Fskcw;
  } else if (const auto digitalMode = digital::ParseModeWord(mode)) {
    read.Parsed.Mode = SlotMode::Digital;
    // Stored before the options are read, as the dbm rule needs it.
    read.Parsed.Digital = *digitalMode;
  } else {
    read.Problems.push_back("'" + std::string(words[1]) + "' is not a mode (" + std::string(ModeChoices) +
                            ")");
    return read;
  }
  const std::vector<OptionRule> rules = RulesOf(read.Parsed.Mode);
  std::vector<std::string> seen;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::size_t equals = words[i].find('=');
    // "=5" has no key and is refused here, while "dot=" goes on with an empty value and is left to
    // its rule.
    if (equals == std::string_view::npos || equals == 0) {
      read.Problems.push_back("'" + std::string(words[i]) + "' is not an option key=value");
      continue;
    }
    const std::string key = Lower(words[i].substr(0, equals));
    const std::string_view value = words[i].substr(equals + 1);
    const auto rule = std::ranges::find(rules, std::string_view(key), &OptionRule::Key);
    // Asked before the check for repeats, so an unknown key given twice is called unknown both
    // times.
    if (rule == rules.end()) {
      std::string known;
      for (const OptionRule& r : rules) known.append(known.empty() ? "" : ", ").append(r.Key);
      read.Problems.push_back(ModeText(read.Parsed) + " has no option " + key + "= (" + known + ")");
    } else if (std::ranges::find(seen, key) != seen.end()) {
      read.Problems.push_back(key + "= is given twice");
    } else if (std::string why = rule->Take(read.Parsed, value); !why.empty()) {
      read.Problems.push_back(std::move(why));
    }
    // Noted even when the value was refused: "dot=x dot=3000" gives the reason for x and then
    // "given twice", and the second value is not taken.
    seen.push_back(key);
  }
  return read;
}

// Writes only the options that are set, so one left out of the slot stays left out when ReadSlot
// reads the text again.
std::string SlotText(const Slot& slot) {
  std::string text = CycleTimeText(slot.StartSeconds) + " " + ModeText(slot);
  const auto add = [&text](std::string_view key, const std::string& value) {
    text.append(" ").append(key).append("=").append(value);
  };
  const MorseOptions& m = slot.Morse;
  if (slot.Mode == SlotMode::Digital) {
    const DigitalOptions& d = slot.DigitalMessage;
    if (d.Call) add("call", *d.Call);
    if (d.Grid) add("grid", *d.Grid);
    if (d.Dbm) add("dbm", std::to_string(*d.Dbm));
    if (d.AudioCentiHz) add("audio_hz", settings::FormatCentiHz(*d.AudioCentiHz));
    return text;
  }
  // The number goes back to its name, 0 to "half"; a number without a name in DfcwVariants writes
  // nothing.
  if (m.ModeVariant && slot.Mode == SlotMode::Dfcw) {
    for (const auto& [name, variant] : DfcwVariants)
      if (variant == *m.ModeVariant) add("variant", std::string(name));
  } else if (m.ModeVariant) {
    add("ratio", std::to_string(*m.ModeVariant));
  }
  if (m.DotLengthMs) add("dot", std::to_string(*m.DotLengthMs));
  // Limited to DFCW because the other Morse modes have no gap option and ReadSlot would refuse the
  // line.
  if (m.KeyGapMs && slot.Mode == SlotMode::Dfcw) add("gap", std::to_string(*m.KeyGapMs));
  if (m.SelectedText) add("text", std::to_string(*m.SelectedText));
  if (m.StartId) add("startid", *m.StartId ? "1" : "0");
  if (m.StopId) add("stopid", *m.StopId ? "1" : "0");
  return text;
}

Timetable ReadTimetable(const settings::SideConfig& side, const std::filesystem::path& folder) {
  Timetable own = ReadSection(side, settings::SideConfigFileName, Where::VorelIni);
  const std::optional<settings::SideConfig::Entry> file = FileEntry(side);
  // An empty file= has already been put among the problems by ReadSection, so there is nothing to
  // load.
  if (!file || file->Value.empty()) return own;
  const std::filesystem::path named(file->Value);
  Timetable table = LoadTimetableFile(named.is_absolute() ? named : folder / named);
  // The named file's enabled= is not read, so the choice has to be carried over from vorel.ini.
  // Its problems go in front of those of the file, so a stray slot= beside file= is reported
  // first.
  table.Enabled = own.Enabled;
  table.ChoiceProblem = own.ChoiceProblem;
  table.Problems.insert(table.Problems.begin(), own.Problems.begin(), own.Problems.end());
  return table;
}

// Goes through the same ReadSection as the full read, so both judge enabled= alike, but does not
// open the file behind file= and drops the other problems.
TimetableChoice ReadTimetableChoice(const settings::SideConfig& side) {
  const Timetable own = ReadSection(side, settings::SideConfigFileName, Where::VorelIni);
  return {.Enabled = own.Enabled, .Problem = own.ChoiceProblem};
}

Timetable LoadTimetableFile(const std::filesystem::path& path) {
  settings::SideConfig side;
  // A failed load without a refusal text is taken as a file that is not there. Either way the
  // table comes back with no slots and this single problem.
  if (!side.Load(path)) {
    const std::string why =
        side.Refusal().empty() ? path.string() + ": there is no timetable file to read" : side.Refusal();
    return {.Source = path.string(), .Problems = {why}};
  }
  return ReadSection(side, path.string(), Where::NamedFile);
}

// Slot lines are made anew from the parsed fields and not from Slot::Text, so a changed field
// reaches the file and "QRSS" comes back as "qrss". enabled= and file= are not touched.
void WriteTimetable(settings::SideConfig& side, const Timetable& table) {
  side.SetValue(TimetableSection, "cycle", std::to_string(table.CycleMinutes));
  std::vector<std::string> slots;
  for (const Slot& slot : table.Slots) slots.push_back(SlotText(slot));
  side.SetValues(TimetableSection, "slot", slots);
}

}  // namespace vorel::timetable
