/*
 * Checks the starting values of KeyerSettings and its lookups by text number, selection and sync
 * code. Texts 11 and 12 are the identifications, which are also reachable as StartId and StopId.
 * SetText therefore has to keep both views equal, and SelectedTextRef has to accept a narrower
 * range than Text.
 */
#include "settings/KeyerSettings.h"

#include <gtest/gtest.h>

namespace vorel::settings {
namespace {

TEST(KeyerSettings, DefaultsOfAFirstStart) {
  const KeyerSettings s;
  EXPECT_FALSE(s.DfcwMode);
  EXPECT_EQ(s.ModeVariant, 3);  // QRSS dash/dot ratio 3, a pair the Mode dialog offers
  EXPECT_EQ(s.DotLengthMs, 1000);
  EXPECT_EQ(s.SelectedText, 1);
  EXPECT_EQ(s.RepeatCount, 1);
  EXPECT_EQ(s.RepeatInterval, 0);
  EXPECT_EQ(s.PortNumber, 0);
  EXPECT_EQ(s.QskMode, 0);
  EXPECT_EQ(s.SyncPeriod, 0);
  EXPECT_EQ(s.AlarmSeconds, 0);
  EXPECT_EQ(s.SidetoneHz, 0);
  EXPECT_EQ(s.DotToneHz, 400);
  EXPECT_EQ(s.DashToneHz, 404);
  EXPECT_TRUE(s.FskNormal);
  EXPECT_FALSE(s.DfcwTones || s.SwapLines || s.OmitGaps);
  EXPECT_EQ(s.KeyGapMs, 0);
  EXPECT_EQ(s.QskTxDelayMs, 100);
  EXPECT_EQ(s.QskRxDelayMs, 100);
  EXPECT_EQ(s.StartTime, "000000");
  for (int n = 1; n <= 12; ++n) EXPECT_TRUE(s.Text(n).Empty()) << n;
  for (const IdMessage* id : {&s.StartId, &s.StopId}) {
    EXPECT_TRUE(id->Text.Empty());
    EXPECT_FALSE(id->Enabled);
    EXPECT_EQ(id->Wpm, 6);
  }
}

TEST(KeyerSettings, IdentificationTextsAreSetInBothPlaces) {
  KeyerSettings s;
  s.SetText(11, "DE G3XYZ");
  s.SetText(12, "SK");
  s.SetText(3, "CQ");
  EXPECT_EQ(s.Text(11), s.StartId.Text);
  EXPECT_EQ(s.StartId.Text, "DE G3XYZ");
  EXPECT_EQ(s.Text(12), s.StopId.Text);
  EXPECT_EQ(s.StopId.Text, "SK");
  EXPECT_EQ(s.Text(3), "CQ");
}

TEST(KeyerSettings, SelectedTextOutsideOneToTenReadsAsEmpty) {
  KeyerSettings s;
  // Slots 11 and 12 are filled too, so a selection of 11 that wrongly reached the start
  // identification would show its text instead of an empty one.
  for (int n = 1; n <= 12; ++n) s.SetText(n, "TEXT" + std::to_string(n));
  // SelectedText is a byte, so the loop covers its whole range.
  for (int selected = 0; selected <= 255; ++selected) {
    s.SelectedText = static_cast<std::uint8_t>(selected);
    const std::string expected = selected >= 1 && selected <= 10 ? "TEXT" + std::to_string(selected) : "";
    EXPECT_EQ(s.SelectedTextRef().View(), expected) << selected;
  }
}

TEST(SyncPeriodMinutes, TableAndOutOfRange) {
  const std::int32_t expected[] = {0, 1, 2, 5, 10, 30, 60};
  for (int period = 0; period <= 255; ++period) {
    // The condition keeps the test inside its own seven-entry table; codes 7 to 255 must give 0,
    // the same as code 0.
    EXPECT_EQ(SyncPeriodMinutes(static_cast<std::uint8_t>(period)), period <= 6 ? expected[period] : 0) << period;
  }
}

}  // namespace
}  // namespace vorel::settings
