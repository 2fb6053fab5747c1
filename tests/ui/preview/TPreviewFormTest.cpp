// The Preview window on real widgets: the picture of the settings as they
// are when it is shown, its choices, the cursor of a running transmission.
#include "ui/preview/TPreviewForm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "engine/SimClock.h"
#include "settings/ModeConfig.h"

namespace vorel::ui {
namespace {

// A colour of the preview's raster as the window's image holds it.
QColor Shown(preview::Rgb c) { return {c.R, c.G, c.B}; }


using preview::PreviewLayout;

// Milliseconds since midnight, 43'200'000 here. Sums within one day stay below 86'400'000 and fit
// 32 bits.
constexpr std::int32_t Noon = 12 * 3'600'000;

// Form is declared last, so the settings, side configuration and clock it is built from exist
// before it and outlive it.
class TPreviewFormTest : public ::testing::Test {
 protected:
  // Runs after Form is already constructed: these values reach the picture because the form reads
  // its settings when shown, not when built.
  TPreviewFormTest() {
    Settings.DotLengthMs = 3000;
    Settings.SetText(1, "E");
  }
  settings::KeyerSettings Settings;
  settings::SideConfig Side;
  // Four minutes off the 10-minute grid, so the picture has to begin at 12:00 and the alignment
  // warning has a cause.
  engine::SimClock Clock{Noon + 4 * 60'000};  // 12:04
  TPreviewForm Form{Settings, Side, Clock};
};

TEST_F(TPreviewFormTest, ShowsTheSettingsAsTheyAreWhenShown) {
  Form.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(Form.Traces().Tone.size(), 1u) << "one E";
  EXPECT_EQ(Form.Layout().FirstFrameMs, Noon) << "the frame of 12:00 to 12:10";
  EXPECT_EQ(Form.PictureLabel.pixmap().size(), Form.Picture().size());
  EXPECT_EQ(Form.WarningsLabel.text(),
            "the start is not aligned to a frame: the transmission starts at 12:04:00, inside a 10-minute frame");
  Form.hide();

  // Changed meanwhile, by a settings dialog: the next showing draws the change.
  Settings.SetText(1, "EE");
  Settings.DfcwMode = true;
  Clock.Advance(6 * 60'000);  // 12:10, on the frame
  Form.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form.Layout().TwoLines);
  EXPECT_EQ(Form.Traces().Tone.size(), 2u) << "DFCW: the dots on the lower frequency";
  EXPECT_EQ(Form.Layout().FirstFrameMs, Noon + 10 * 60'000);
  EXPECT_EQ(Form.WarningsLabel.text(), "The text fits its frames.");
}

TEST_F(TPreviewFormTest, FrameAndStartChoicesRedraw) {
  Settings.StartTime = "123000";
  Form.show();
  Form.FrameBox.setCurrentIndex(Form.FrameBox.findData(1));
  EXPECT_EQ(Form.FrameMinutes(), 1);
  EXPECT_EQ(Form.Layout().FrameMs, 60'000);
  EXPECT_EQ(Form.Layout().FirstFrameMs, Noon + 4 * 60'000);

  Form.StartBox.setCurrentIndex(1);  // at the start time
  ASSERT_FALSE(Form.Traces().Tone.empty());
  EXPECT_GE(Form.Traces().Tone.front().StartMs, Noon + 30 * 60'000) << "waits for 12:30:00";
  EXPECT_EQ(Form.Layout().FirstFrameMs, Noon + 30 * 60'000);
  EXPECT_EQ(Form.WarningsLabel.text(), "The text fits its frames.");
}

TEST_F(TPreviewFormTest, RefusedSettingsSayWhyAndDrawNoSignal) {
  Settings.DfcwMode = true;
  Settings.KeyGapMs = Settings.DotLengthMs;
  Form.show();
  EXPECT_TRUE(Form.WarningsLabel.text().startsWith("DFCW : Dot length must exceed gap length"));
  EXPECT_TRUE(Form.Traces().Tone.empty());
  EXPECT_TRUE(Form.Traces().Shifted.empty());
}

// A digital beacon whose message cannot be sent says why and draws no tone.
TEST_F(TPreviewFormTest, ADigitalMessageThatCannotBeSentSaysWhy) {
  Side.SetValue("mode", "digital", "1");
  Side.SetValue("digital", "mode", "wspr-2");
  Side.SetValue("digital", "call", "G4ABC/P");
  Side.SetValue("digital", "grid", "IO91");
  Side.SetValue("digital", "dbm", "37");
  settings::ApplyModeChoice(Settings, Side);
  Form.show();
  EXPECT_TRUE(Form.WarningsLabel.text().contains("vorel.ini [digital] call=G4ABC/P: a callsign with \"/\""))
      << Form.WarningsLabel.text().toStdString();
  for (const std::vector<preview::Span>& tone : Form.Traces().Symbols) EXPECT_TRUE(tone.empty());
  EXPECT_TRUE(Form.Traces().Tone.empty());
}

// A running transmission: the plan is the one the transmission window
// started, the cursor follows the clock, through midnight too.
TEST_F(TPreviewFormTest, CursorFollowsNowOnThePlannedTransmission) {
  Settings.SetText(1, "EEEEEEEEEEEEEEEEEEEE");
  Settings.DotLengthMs = 10'000;  // 13'20": two frames
  Form.show();
  Form.Plan(Noon, true);
  EXPECT_FALSE(Form.StartBox.isEnabled());
  ASSERT_EQ(Form.Layout().FramesDrawn, 2);
  EXPECT_EQ(Form.Layout().FirstFrameMs, Noon);
  Form.SetNow(Noon + 12 * 60'000 + 30'000);  // 12:12:30
  const auto at = Form.Layout().Locate(Noon + 12 * 60'000 + 30'000);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->first, 1);
  EXPECT_EQ(at->second, Form.Layout().PlotWidth / 4);
  const QImage& image = Form.Picture();
  const int x = PreviewLayout::PlotLeft + at->second;
  EXPECT_EQ(image.pixelColor(x, Form.Layout().BandTop(1) + 3), Shown(preview::CursorColor));
  EXPECT_EQ(Form.PictureLabel.pixmap().toImage().pixelColor(x, Form.Layout().BandTop(1) + 3), Shown(preview::CursorColor));
  Form.ClearNow();
  EXPECT_EQ(Form.Picture().pixelColor(x, Form.Layout().BandTop(1) + 3), Shown(preview::Background));

  Form.Plan(23 * 3'600'000 + 55 * 60'000, true);  // 23:55
  Form.SetNow(2 * 60'000);                        // 00:02 the next day: the second frame
  const std::int64_t nextDay = 86'400'000 + 2 * 60'000;
  ASSERT_EQ(Form.Layout().Locate(nextDay)->first, 1);
  EXPECT_EQ(Form.Picture().pixelColor(PreviewLayout::PlotLeft + Form.Layout().Locate(nextDay)->second,
                                      Form.Layout().BandTop(1) + 3),
            Shown(preview::CursorColor));
  Form.ClearPlan();
  EXPECT_TRUE(Form.StartBox.isEnabled());
}

// Beside a running transmission the cursor follows the clock by itself.
TEST_F(TPreviewFormTest, CursorOfAPlannedTransmissionFollowsTheClock) {
  Settings.SetText(1, "EEEEEEEEEEEEEEEEEEEE");
  Settings.DotLengthMs = 10'000;
  Form.show();
  EXPECT_FALSE(Form.FollowsNow()) << "the settings' own picture has no now";
  Form.Plan(Clock.NowMs(), true);  // 12:04, set up by the transmission window
  EXPECT_TRUE(Form.FollowsNow());
  const auto cursorAt = [this](std::int64_t ms) {
    const auto at = Form.Layout().Locate(ms);
    if (!at) return false;
    return Form.Picture().pixelColor(PreviewLayout::PlotLeft + at->second, Form.Layout().BandTop(at->first) + 3) ==
           Shown(preview::CursorColor);
  };
  EXPECT_TRUE(cursorAt(Noon + 4 * 60'000)) << "at once";
  Clock.Advance(5 * 60'000);
  Form.FollowNow();
  EXPECT_TRUE(cursorAt(Noon + 9 * 60'000));
  EXPECT_FALSE(cursorAt(Noon + 4 * 60'000));
  Form.hide();
  EXPECT_FALSE(Form.FollowsNow());
  Form.show();
  EXPECT_TRUE(Form.FollowsNow());
  Form.ClearPlan();
  EXPECT_FALSE(Form.FollowsNow());
  EXPECT_FALSE(cursorAt(Noon + 9 * 60'000));
}

}  // namespace
}  // namespace vorel::ui
