/*
 * Checks the one-line description of the keyer settings, comparing the whole text so that order,
 * commas and units are fixed too. Each case changes a few fields of a default KeyerSettings and
 * states the summary expected from the result.
 */
#include <gtest/gtest.h>

#include <functional>

#include "service/SettingsSummary.h"

namespace vorel::service {
namespace {

TEST(SettingsSummary, NamesTheModeTheSpeedTheRepeatsAndTheIdentifications) {
  using settings::KeyerSettings;
  struct Case {
    std::function<void(KeyerSettings&)> Change;
    const char* Summary;
  };
  // The same ModeVariant reads differently by mode: 2 is "ratio 2" in QRSS but "double space" in
  // DFCW. Dots of whole seconds are shown in s and others in ms, so 3000 gives "3 s", 1500 gives
  // "1500 ms" and 0 gives "0 ms". A RepeatCount of 0 means endless. SyncPeriod is a code, not
  // minutes: 4 appears as "sync 10 min".
  const Case cases[] = {
      {[](KeyerSettings&) {}, "text 1, QRSS ratio 3, dot 1 s, once"},
      {[](KeyerSettings& s) {
         s.DotLengthMs = 3000;
         s.ModeVariant = 2;
         s.SelectedText = 4;
       },
       "text 4, QRSS ratio 2, dot 3 s, once"},
      {[](KeyerSettings& s) {
         s.DfcwMode = true;
         s.ModeVariant = 1;
         s.KeyGapMs = 1000;
         s.DotLengthMs = 10000;
       },
       "text 1, DFCW single space, key gap 1 s, dot 10 s, once"},
      {[](KeyerSettings& s) {
         s.DfcwMode = true;
         s.ModeVariant = 0;
         s.OmitGaps = true;
         s.DotLengthMs = 1500;
       },
       "text 1, DFCW half space, no gaps, dot 1500 ms, once"},
      {[](KeyerSettings& s) {
         s.DfcwMode = true;
         s.ModeVariant = 2;
       },
       "text 1, DFCW double space, dot 1 s, once"},
      {[](KeyerSettings& s) {
         s.DfcwMode = true;
         s.ModeVariant = 5;
       },
       "text 1, DFCW 5-dot space, dot 1 s, once"},
      {[](KeyerSettings& s) {
         s.RepeatCount = 0;
         s.RepeatInterval = 10;
         s.SyncPeriod = 4;
       },
       "text 1, QRSS ratio 3, dot 1 s, endless repeats every 10 min, sync 10 min"},
      {[](KeyerSettings& s) { s.RepeatCount = 5; }, "text 1, QRSS ratio 3, dot 1 s, 5 repeats"},
      {[](KeyerSettings& s) {
         s.StartId = {.Text{}, .Enabled = true, .Wpm = 12};
         s.StopId = {.Text{}, .Enabled = true, .Wpm = 6};
       },
       "text 1, QRSS ratio 3, dot 1 s, once, start id 12 wpm, stop id 6 wpm"},
      {[](KeyerSettings& s) { s.DotLengthMs = 0; }, "text 1, QRSS ratio 3, dot 0 ms, once"},
  };
  for (const Case& c : cases) {
    // Fresh defaults for each case, so no change carries over into the next.
    KeyerSettings s;
    c.Change(s);
    EXPECT_EQ(SettingsSummary(s), c.Summary);
  }
}

}  // namespace
}  // namespace vorel::service
