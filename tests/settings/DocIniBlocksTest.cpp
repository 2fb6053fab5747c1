// Every ```ini block of the README and docs/ is a vorel.ini a user may copy:
// the program reads each as written, takes every value of the sections it
// knows as it stands, and knows every key in them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/AudioConfig.h"
#include "settings/ClockConfig.h"
#include "settings/DigitalConfig.h"
#include "settings/IniSyntax.h"
#include "settings/ModeConfig.h"
#include "settings/OutputConfig.h"
#include "settings/SideConfig.h"
#include "support/FencedBlocks.h"
#include "support/TempDir.h"

namespace vorel::settings {
namespace {

namespace fs = std::filesystem;

using testing_support::FencedBlock;

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char outside ASCII can
  // be, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The keys each section the program reads takes; a key outside them would be
// passed over without a word, so an example with one misleads.
const std::map<std::string, std::set<std::string>> KnownKeys = {
    {"ports",
     {"com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "port"}},
    {"sound", {"output"}},
    {"audio", {"output", "tone_hz", "shift_hz", "ramp_ms", "glide_ms", "level", "ptt"}},
    {"cat", {"rig", "device", "speed", "ptt"}},
    {"gpio", {"chip", "key", "ptt", "active_low"}},
    {"clock", {"time"}},
    {"mode", {"fskcw", "digital"}},
    {"digital", {"mode", "call", "grid", "dbm", "audio_hz", "share"}},
};

// Why the program would not take the value as written; empty when it does.
std::string Misread(const SideConfig& config, const std::string& section, const std::string& key,
                    const std::string& value) {
  // Section and key must come in lower case, since they are compared as they are; only the value
  // is as written. Each section is held against the program's own reader for it, and whatever
  // passes all the section checks below is taken as [audio].
  const std::string lower = Lower(value);
  if (section == "ports") {
    // port= is the one key here that names no device; the others must give back exactly the device
    // written.
    if (key == "port") return lower.empty() || GpioPortChosen(config) ? "" : "port= takes gpio";
    return value.empty() || config.PortDevice(key) == value ? "" : "read as " + config.PortDevice(key);
  }
  if (section == "sound") return config.SoundOutput() == lower ? "" : "read as " + config.SoundOutput();
  if (section == "clock") {
    // The word is checked first because an unknown one reads as local time. With gmt, ClockIsUtc
    // is false and so is the comparison with utc, and the two would agree.
    if (lower != "utc" && lower != "local") return "time= takes utc or local";
    return ClockIsUtc(config) == (lower == "utc") ? "" : "read as the other clock";
  }
  // The reader judges the section as a whole, so any entry of a faulty [digital] returns all of
  // its problems, joined by semicolons.
  if (section == "digital" || (section == "mode" && key == "digital")) {
    const DigitalConfig digital = ReadDigitalConfig(config);
    std::string problems = digital.ChoiceProblem;
    for (const std::string& problem : digital.Problems) problems += (problems.empty() ? "" : "; ") + problem;
    return problems;
  }
  if (section == "mode") {
    const bool on = lower == "1" || lower == "yes" || lower == "true" || lower == "on";
    const bool off = lower == "0" || lower == "no" || lower == "false" || lower == "off";
    // The same trap as with the clock: maybe reads as off, so the value must first be a known yes
    // or no before the reading is compared with it.
    return (on || off) && FskcwChosen(config) == on ? "" : "not a yes or a no";
  }
  if (section == "cat") return ReadCatConfig(config).Problem;
  // This too covers the whole section: key=17 is reported when ptt= is absent, though the key
  // itself may be fine.
  if (section == "gpio") return ReadGpioConfig(config).Problem;
  const AudioConfig audio = ReadAudioConfig(config);
  if (key == "output")
    return audio.Output == (lower == "none" || lower == "default" ? lower : value)
               ? ""
               : "read as " + audio.Output;
  // Compares hundredths of a hertz and not text, so 1500 and 1500.00 are equally good. A value
  // that was replaced by another shows up as a difference.
  if (key == "tone_hz" || key == "shift_hz") {
    const auto centiHz = ParseCentiHz(value);
    const std::int64_t taken = key == "tone_hz" ? audio.ToneCentiHz : audio.ShiftCentiHz;
    return centiHz && *centiHz == taken ? "" : "read as " + FormatCentiHz(taken);
  }
  // Compared as text, so the example has to be written in plain digits: 020 would be reported even
  // if it were read as 20.
  if (key == "ramp_ms")
    return std::to_string(audio.RampMs) == value ? "" : "read as " + std::to_string(audio.RampMs);
  if (key == "glide_ms")
    return std::to_string(audio.GlideMs) == value ? "" : "read as " + std::to_string(audio.GlideMs);
  if (key == "level") {
    // from_chars leaves the variable alone when it cannot read a number. The -1 then remains, and
    // since levels run from 0 to 1 it can never equal the one taken.
    double level = -1;
    std::from_chars(value.data(), value.data() + value.size(), level);
    return level == audio.Level ? "" : "read as " + std::to_string(audio.Level);
  }
  return AudioPttWord(audio.Ptt) == lower ? "" : std::string("read as ") + AudioPttWord(audio.Ptt);
}

// A block that opens with a section the program reads is a vorel.ini, and
// marked so, or this test would pass it by.
bool LooksLikeVorelIni(const std::string& text) {
  for (const std::string& line : SplitIniText(text).Lines) {
    const IniLine parsed = ParseIniLine(line);
    // Blank lines and comments are skipped; the first other line decides. An entry before any
    // header, or the header of an unknown section, makes the block something else.
    if (parsed.Type == IniLine::Kind::Blank || parsed.Type == IniLine::Kind::Comment) continue;
    return parsed.Type == IniLine::Kind::Header && KnownKeys.contains(Lower(parsed.Name));
  }
  return false;
}

TEST(DocIniBlocks, EveryBlockIsReadAsWritten) {
  std::vector<FencedBlock> blocks;
  for (FencedBlock& block : testing_support::AllFencedBlocks(VOREL_SOURCE_DIR)) {
    EXPECT_TRUE(block.MarkedIni || !LooksLikeVorelIni(block.Text))
        << block.Where << ": a vorel.ini; mark it ```ini";
    // The move has to come after the check above, which still reads the block's text and place.
    if (block.MarkedIni) blocks.push_back(std::move(block));
  }
  // Without this, a search that found nothing would let the loop below pass with nothing tested.
  ASSERT_FALSE(blocks.empty()) << "the README and docs/ show no vorel.ini at all";
  for (const FencedBlock& block : blocks) {
    testing_support::TempDir dir;
    const fs::path path = dir / SideConfigFileName;
    std::ofstream(path) << block.Text;
    // The block is loaded once as a whole, and each of its entries is then compared with that one
    // reading.
    SideConfig config;
    ASSERT_TRUE(config.Load(path)) << block.Where << ": " << config.Problem();
    std::string section;
    int line = 0;
    for (const std::string& text : SplitIniText(block.Text).Lines) {
      ++line;
      const IniLine parsed = ParseIniLine(text);
      // The section carries over to the lines that follow. Entries before the first header have an
      // empty section, which is not among the known ones, so they are passed over.
      if (parsed.Type == IniLine::Kind::Header) section = Lower(parsed.Name);
      if (parsed.Type != IniLine::Kind::Entry || !KnownKeys.contains(section)) continue;
      const std::string key = Lower(parsed.Name);
      // The number counts from 1 within the block's own text, not within the document.
      const std::string where = block.Where + " +" + std::to_string(line) + " [" + section + "] " + text;
      EXPECT_TRUE(KnownKeys.at(section).contains(key)) << where << ": no such key";
      EXPECT_EQ(Misread(config, section, key, parsed.Value), "") << where;
    }
  }
}

// The check itself finds what it is there for: the misreadings an example
// could carry.
TEST(DocIniBlocks, TheCheckCatchesAMisreadValue) {
  struct Case {
    const char* Text;
    const char* Section;
    const char* Key;
  };
  // The words gmt and maybe would quietly read as local time and as off, and 1e3 as the default
  // tone. The [gpio] row and the one with dbm=38 are wrong only in combination: a key without
  // ptt=, and a power that WSPR does not carry.
  const Case cases[] = {
      {"[sound]\noutput=beeper\n", "sound", "output"},
      {"[clock]\ntime=gmt\n", "clock", "time"},
      {"[audio]\ntone_hz=1e3\n", "audio", "tone_hz"},
      {"[audio]\nptt=rts\n", "audio", "ptt"},
      {"[cat]\nrig=two\n", "cat", "rig"},
      {"[gpio]\nkey=17\n", "gpio", "key"},  // no ptt=
      {"[mode]\nfskcw=maybe\n", "mode", "fskcw"},
      {"[mode]\ndigital=2\n", "mode", "digital"},
      {"[digital]\nmode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=38\n", "digital", "dbm"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    std::ofstream(dir / SideConfigFileName) << c.Text;
    SideConfig config;
    ASSERT_TRUE(config.Load(dir / SideConfigFileName));
    EXPECT_NE(Misread(config, c.Section, c.Key, config.Value(c.Section, c.Key)), "") << c.Text;
  }
}

}  // namespace
}  // namespace vorel::settings
