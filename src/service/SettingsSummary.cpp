/*
 * Builds the one-line description of a transmission's settings by joining short phrases. A digital
 * mode takes its own branch and returns early; otherwise the line runs from text number through
 * mode, dot length and repeats to the optional sync and identification parts. Both branches share
 * the wording of the repeats, and settings without effect are mostly left out to keep the line
 * short.
 */
#include "service/SettingsSummary.h"

#include "settings/AudioConfig.h"

namespace vorel::service {

namespace {

// Whole seconds as "3 s", anything else as "1500 ms".
std::string Duration(std::int64_t ms) {
  // Zero is a multiple of 1000 too, but is kept out here and reads "0 ms".
  if (ms != 0 && ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

std::string Mode(const settings::KeyerSettings& s) {
  if (!s.DfcwMode) return (s.Fskcw() ? "FSKCW ratio " : "QRSS ratio ") + std::to_string(s.ModeVariant);
  std::string space;
  // Variants 0 to 2 have names; a larger one gives its own number, so 3 becomes "DFCW 3-dot
  // space".
  switch (s.ModeVariant) {
    case 0:
      space = "half";
      break;
    case 1:
      space = "single";
      break;
    case 2:
      space = "double";
      break;
    default:
      space = std::to_string(s.ModeVariant) + "-dot";
      break;
  }
  std::string mode = "DFCW " + space + " space";
  if (s.OmitGaps) mode += ", no gaps";
  if (s.KeyGapMs != 0) mode += ", key gap " + Duration(s.KeyGapMs);
  return mode;
}

std::string Repeats(const settings::KeyerSettings& s) {
  std::string repeats = s.RepeatCount == 0   ? std::string("endless repeats")
                        : s.RepeatCount == 1 ? std::string("once")
                                             : std::to_string(s.RepeatCount) + " repeats";
  // An interval means nothing for a single sending, so it is dropped there. A count of 0 with an
  // interval of 10 gives "endless repeats every 10 min".
  if (s.RepeatCount != 1 && s.RepeatInterval != 0)
    repeats += " every " + std::to_string(s.RepeatInterval) + " min";
  return repeats;
}

}  // namespace

std::string SettingsSummary(const settings::KeyerSettings& s) {
  // The dereference below relies on DigitalChosen() being true only while Digital holds a value.
  if (s.DigitalChosen()) {
    const settings::DigitalConfig& d = *s.Digital;
    std::string summary = std::string(digital::ModeName(d.Mode)) + " at " + settings::FormatCentiHz(d.AudioCentiHz) +
                          " Hz, " + Repeats(s);
    // A full share is the plain case and goes unmentioned; 50 adds ", 50 % of the periods".
    if (d.SharePercent < 100) summary += ", " + std::to_string(d.SharePercent) + " % of the periods";
    return summary;
  }
  std::string summary = "text " + std::to_string(s.SelectedText) + ", " + Mode(s) + ", dot " +
                        Duration(s.DotLengthMs) + ", " + Repeats(s);
  if (const std::int32_t minutes = settings::SyncPeriodMinutes(s.SyncPeriod); minutes != 0) {
    summary += ", sync " + std::to_string(minutes) + " min";
  }
  if (s.StartId.Enabled) summary += ", start id " + std::to_string(s.StartId.Wpm) + " wpm";
  if (s.StopId.Enabled) summary += ", stop id " + std::to_string(s.StopId.Wpm) + " wpm";
  return summary;
}

}  // namespace vorel::service
