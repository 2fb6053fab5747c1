/*
 * Builds the window's captions and repeat labels purely from the values passed in, with no state
 * of its own. Longer captions are made by extending shorter ones, so the version prefix is put on
 * once, by the innermost caption; the repeat labels and the bare beacon text go without it.
 * Whoever calls must supply the current count and times.
 */
#include "engine/Captions.h"

#include "digital/BeaconMessage.h"
#include "settings/AudioConfig.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

namespace {

std::string VersionPrefix() { return "Vorel (V" + std::string(settings::VersionText) + ") : "; }

// "Repeat text : endless (n done)", "Repeat text : 1 time", "Repeat text : 3 times (n done)".
std::string RepeatCountText(std::uint8_t repeatCount, std::int32_t done) {
  const std::string doneText = " (" + std::to_string(done) + " done)";
  if (repeatCount == 0) return "Repeat text : endless" + doneText;
  if (repeatCount == 1) return "Repeat text : 1 time";
  // to_string promotes the 8-bit count to int, so it prints as a number; appended directly it
  // would go in as a character.
  return "Repeat text : " + std::to_string(repeatCount) + " times" + doneText;
}

std::string IntervalText(std::int32_t minutes) { return " at " + std::to_string(minutes) + " min. interval"; }

// Minutes from one start of the text to the next as the engine keeps them:
// the interval itself, or with synchronisation the first instant strictly
// after the interval, so (interval div S + 1) x S.
std::int32_t CycleMinutes(std::int32_t repeatMinutes, std::int32_t syncMinutes) {
  // 10 minutes with a synchronisation of 4 gives (2 + 1) * 4 = 12; with 5 it gives 15, not 10, as
  // an exact multiple also moves on to the next instant.
  return syncMinutes > 0 ? (repeatMinutes / syncMinutes + 1) * syncMinutes : repeatMinutes;
}

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st".
std::string Ordinal(std::int32_t n) {
  const std::int32_t lastTwo = n % 100;
  const std::int32_t last = n % 10;
  // The teens are tested on the last two digits before the last digit counts: 112 gives "th", 22
  // gives "nd". Expects n to be positive.
  const char* suffix = (lastTwo >= 11 && lastTwo <= 13) || last == 0 || last > 3 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : "rd";
  return std::to_string(n) + suffix;
}

}  // namespace

std::string CaptionTime(std::string_view time, bool utc) { return std::string(time) + (utc ? " UTC" : ""); }

std::string TransmittingCaption(std::string_view startedAt, bool utc) {
  return VersionPrefix() + "Transmitting (started at " + CaptionTime(startedAt, utc) + ")";
}

std::string WaitingCaptionText(std::string_view startTimeText, bool tomorrow, bool utc) {
  // The parentheses are needed: + binds tighter than ?:, so without them the prefix would become
  // part of the condition.
  return VersionPrefix() + (tomorrow ? "Transmission will start tomorrow at " : "Transmission will start at ") +
         CaptionTime(startTimeText, utc);
}

std::string TimetableWaitingCaption(std::string_view next) { return VersionPrefix() + "Timetable, " + std::string(next); }

std::string ModeWord(const settings::KeyerSettings& settings) {
  // FSKCW is tested first, so it wins whatever DfcwMode says. The words end in " : " because
  // QsoCaption puts the dot length straight after them.
  if (settings.Fskcw()) return "FSKCW : ";
  return settings.DfcwMode ? "DFCW : " : "QRSS : ";
}

std::string QsoCaption(const settings::KeyerSettings& settings, std::int32_t qsoDotMs) {
  // Whole seconds, rounded down: a dot of 5900 ms shows as 5 s.
  return VersionPrefix() + "QSO mode (" + ModeWord(settings) + std::to_string(qsoDotMs / 1000) + " s dot)";
}

std::string QsoKeyingCaption(const settings::KeyerSettings& settings, std::int32_t qsoDotMs, std::string_view startedAt,
                             bool utc) {
  return QsoCaption(settings, qsoDotMs) + " started at " + CaptionTime(startedAt, utc);
}

std::string RepeatSetupText(std::uint8_t repeatCount, std::int32_t repeatMinutes, std::int32_t syncMinutes) {
  std::string text = RepeatCountText(repeatCount, 0);
  // A text sent once has no next start, so its label names no interval.
  if (repeatCount != 1) text += IntervalText(CycleMinutes(repeatMinutes, syncMinutes));
  return text;
}

// The same cycle as at set-up: the label never changes its interval while the
// engine keeps one.
std::string RepeatDoneText(std::uint8_t repeatCount, std::int32_t done, std::int32_t repeatMinutes,
                           std::int32_t syncMinutes) {
  std::string text = RepeatCountText(repeatCount, done);
  if (repeatCount != 1) text += IntervalText(CycleMinutes(repeatMinutes, syncMinutes));
  return text;
}

std::string DigitalBeaconText(const settings::DigitalConfig& digital) {
  const std::optional<digital::BeaconMessage> message = digital.Message();
  // Settings that give no message show "?" instead, so the caption can be made before they are
  // valid. The parameter shares its name with the namespace; lookup before :: passes over
  // variables, so both uses work.
  return std::string(digital::ModeName(digital.Mode)) + "  " + (message ? digital::MessageText(*message) : "?") +
         " at " + settings::FormatCentiHz(digital.AudioCentiHz) + " Hz";
}

std::string DigitalCaption(const settings::DigitalConfig& digital) { return VersionPrefix() + DigitalBeaconText(digital); }

std::string DigitalSendingCaption(const settings::DigitalConfig& digital, std::string_view startedAt, bool utc) {
  return DigitalCaption(digital) + " (started at " + CaptionTime(startedAt, utc) + ")";
}

std::string DigitalRepeatText(const settings::DigitalConfig& digital, std::uint8_t repeatCount, std::int32_t done,
                              std::int32_t everyNth) {
  // The count is taken as given: the engine passes TransmissionNumber - 1 at set-up, before that
  // transmission is sent, and TransmissionNumber once it has ended.
  const std::string doneText = " (" + std::to_string(done) + " done)";
  std::string text = "Repeat : ";
  // A single transmission returns early, without period or share; the endless and counted forms go
  // on to both.
  if (repeatCount == 0) text += "endless" + doneText;
  else if (repeatCount == 1) return text + "1 time";
  else text += std::to_string(repeatCount) + " times" + doneText;
  // Every 3rd period of 120 s gives 360 / 60 = 6 min. This is the spacing of the cycle; periods a
  // share leaves out do not lengthen it.
  const std::int32_t minutes = everyNth * digital::PeriodSeconds(digital.Mode) / 60;
  text += everyNth <= 1 ? " every period" : " every " + Ordinal(everyNth) + " period";
  text += " (" + std::to_string(minutes) + " min)";
  if (digital.SharePercent < 100) text += ", " + std::to_string(digital.SharePercent) + " % of the periods";
  return text;
}

}  // namespace vorel::engine
