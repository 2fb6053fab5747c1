// The transmission window running a timetable: the slot sending and the next
// one shown, the live view of each slot, a slot's end that leaves the window
// open, a lost line shown while the run goes on, Cancel ending it all.
#include <gtest/gtest.h>

#include <QTest>
#include <cerrno>
#include <string>

#include "transmit/TimetableWindowFixture.h"

namespace vorel::testing {
namespace {

TEST_F(TimetableWindowTest, ShowsTheSlotSendingAndTheNextAndStaysOpenBetweenSlots) {
  OpenTimetable();
  EXPECT_EQ(Shown(Form.SlotLabel), "Between slots");
  EXPECT_EQ(Shown(Form.NextLabel), "next: QRSS1 at 12:01:00 UTC");
  EXPECT_EQ(Shown(Form.TimeLabel), "waiting for the next slot, next: QRSS1 at 12:01:00 UTC");
  EXPECT_FALSE(Form.PreviewButton.isVisibleTo(&Form)) << "a preview of the settings' text is not what is sent";
  EXPECT_FALSE(Form.RepeatLabel.isVisibleTo(&Form));

  struct Moment {
    std::int64_t AtMs;  // from noon
    const char* Slot;
    const char* Next;
    const char* Speed;
    bool Keyed;         // the PTT/DFCW line or the key on
    const char* Ends;   // the live view's end of the slot's text: its start
  };
  const Moment moments[] = {
      {MinuteMs - timetable::TimetableRunner::LeadMs + 500, "Slot : QRSS1 at 12:01:00 UTC",
       "next: WSPR-2 at 12:04:00 UTC", "1 s dot", false, ""},
      {MinuteMs + 5'000, "Slot : QRSS1 at 12:01:00 UTC", "next: WSPR-2 at 12:04:00 UTC", "1 s dot", true,
       "text ends at 12:01:"},
      {3 * MinuteMs, "Between slots", "next: WSPR-2 at 12:04:00 UTC", "WSPR-2 : 2 min period", false, ""},
      // WSPR-2's 162 symbols take 110.6 s from 1 s after the boundary.
      {4 * MinuteMs + 30'000, "Slot : WSPR-2 at 12:04:00 UTC", "next: QRSS1 at 12:11:00 UTC",
       "WSPR-2 : 2 min period", true, "text ends at 12:05:51 (1'21\" left)"},
      {7 * MinuteMs, "Between slots", "next: QRSS1 at 12:11:00 UTC", "1 s dot", false, ""},
      {11 * MinuteMs + 5'000, "Slot : QRSS1 at 12:11:00 UTC", "next: WSPR-2 at 12:14:00 UTC", "1 s dot", true,
       "text ends at 12:11:"},
  };
  for (const Moment& m : moments) {
    RunUntil(m.AtMs);
    SCOPED_TRACE(m.AtMs);
    ASSERT_TRUE(Form.isVisible()) << "a slot's end does not close the window";
    EXPECT_EQ(Shown(Form.SlotLabel), m.Slot);
    EXPECT_EQ(Shown(Form.NextLabel), m.Next);
    EXPECT_TRUE(Form.SpeedLabel.text().endsWith(QString::fromLatin1(m.Speed))) << Form.SpeedLabel.text().toStdString();
    EXPECT_EQ(Port.KeyOn || Port.PttOn, m.Keyed);
    if (*m.Ends != 0) {
      EXPECT_TRUE(Form.LiveView.TextTimeLabel.text().startsWith(QString::fromLatin1(m.Ends)))
          << Form.LiveView.TextTimeLabel.text().toStdString();
    }
    if (std::string(m.Slot) == "Between slots") {
      EXPECT_EQ(Shown(Form.TimeLabel), "waiting for the next slot, " + Shown(Form.NextLabel));
      EXPECT_TRUE(Form.windowTitle().startsWith("Vorel (V3.17) : Timetable, " + Shown(Form.NextLabel)))
          << Form.windowTitle().toStdString();
      EXPECT_TRUE(Shown(Form.GrayLabel).isEmpty()) << "the ended slot's text went with it";
      EXPECT_TRUE(Shown(Form.LiveView.TextTimeLabel).isEmpty()) << Form.LiveView.TextTimeLabel.text().toStdString();
    }
  }
  // The live view follows the slot sending: QRSS1's "G4ABC" ends when its own dots say.
  EXPECT_TRUE(Form.LiveView.isVisibleTo(&Form));
  EXPECT_FALSE(Shown(Form.GrayLabel).isEmpty());
  // The top row holds the speed, the slot and the next one side by side, all inside the window.
  const QRect speed = Form.SpeedLabel.geometry();
  const QRect slot = Form.SlotLabel.geometry();
  const QRect next = Form.NextLabel.geometry();
  EXPECT_LT(speed.right(), slot.left());
  EXPECT_LT(slot.right(), next.left());
  EXPECT_TRUE(Form.rect().contains(next)) << next.right() << " in " << Form.width();
  EXPECT_EQ(Settings.StartTime.View(), "120000") << "a slot's start time is the plan's, not the settings'";
}

// Cancel (its button, Escape) and the program's way out (a signal) end the
// run: the slot under way stops with everything off, the window closes, and
// no slot follows.
struct EndCase {
  const char* Name;
  void (*End)(transmit::TKeyForm& form);
};

const EndCase EndCases[] = {
    {"CancelButton", [](transmit::TKeyForm& form) { form.CancelBitBtn.click(); }},
    {"Escape", [](transmit::TKeyForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
    {"Signal", [](transmit::TKeyForm& form) { form.SwitchOffAndClose(); }},
};

class TimetableWindowEnds : public TimetableWindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TimetableWindowEnds, SwitchEverythingOffAndEndTheRun) {
  OpenTimetable();
  RunUntil(4 * MinuteMs + 30'000);
  ASSERT_TRUE(Port.PttOn && Port.KeyOn) << "WSPR-2 sends";
  GetParam().End(Form);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_FALSE(Port.KeyOn || Port.PttOn);
  EXPECT_FALSE(Form.SlotNow()) << "the timetable is gone with the window";
  Look = nullptr;  // its timer with it
  const std::size_t calls = PortCalls().size();
  RunUntil(25 * MinuteMs);
  EXPECT_EQ(PortCalls().size(), calls) << "no slot after Cancel";
  EXPECT_FALSE(Machine.KeyTicks().Ticking());
}

INSTANTIATE_TEST_SUITE_P(Ways, TimetableWindowEnds, ::testing::ValuesIn(EndCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A driver that stopped by itself (the keying ended on a failure) tells the
// end: the window closes as after a transmission, the lines off.
TEST_F(TimetableWindowTest, ARunThatEndedByItselfClosesTheWindow) {
  OpenTimetable();
  RunUntil(MinuteMs + 5'000);
  ASSERT_TRUE(Form.SlotNow());
  Form.TransmissionEnded();  // as the driver tells it once it has stopped
  EXPECT_TRUE(Form.isVisible()) << "closed once the driver's call has returned";
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form.isVisible());
  Look = nullptr;
  EXPECT_FALSE(Form.SlotNow());
  EXPECT_FALSE(Port.KeyOn || Port.PttOn);
}

// A line lost during a slot is shown, the window stays, a slot that cannot
// have the port is let pass with its reason, and the next one with the port
// back is sent on its instant.
TEST_F(TimetableWindowTest, ALostLineIsShownAndTheRunGoesOnAtTheNextSlot) {
  QString lostToldMain;
  Form.OnLinesLost = [&](const QString& message) { lostToldMain = message; };
  OpenTimetable();
  RunUntil(4 * MinuteMs + 30'000);
  Machine.Log.Answer = [failed = false](std::string_view, std::string_view call) mutable {
    if (failed || !call.starts_with("key")) return hw::LineOk();
    failed = true;
    return hw::LineFailure("/dev/ttyUSB0", EIO);
  };
  Port.OpenResult = false;
  RunUntil(9 * MinuteMs);
  ASSERT_TRUE(Form.isVisible()) << "a lost line ends the slot, not the run";
  EXPECT_FALSE(Port.KeyOn || Port.PttOn);
  EXPECT_TRUE(Shown(Form.ReasonLabel).startsWith("COM1 lost at 12:0")) << Shown(Form.ReasonLabel).toStdString();
  EXPECT_EQ(lostToldMain, Form.ReasonLabel.text());
  EXPECT_EQ(Shown(Form.SlotLabel), "Between slots");
  EXPECT_EQ(Shown(Form.NextLabel), "next: QRSS1 at 12:11:00 UTC");

  RunUntil(12 * MinuteMs);
  EXPECT_EQ(Shown(Form.ReasonLabel).toStdString(), "QRSS1 at 12:11:00 UTC let pass: " + Port.Reason);
  EXPECT_EQ(Shown(Form.NextLabel), "next: WSPR-2 at 12:14:00 UTC");

  Machine.Log.Answer = nullptr;
  Port.OpenResult = true;
  RunUntil(14 * MinuteMs + 30'000);
  ASSERT_TRUE(Form.isVisible());
  EXPECT_EQ(Shown(Form.SlotLabel), "Slot : WSPR-2 at 12:14:00 UTC");
  EXPECT_TRUE(Port.PttOn && Port.KeyOn) << "sent once the port is back";
  EXPECT_EQ(Form.LiveView.KeyState(), transmit::LampState::On) << "the lamps show the lines again";
  Form.CancelBitBtn.click();
  Look = nullptr;
  EXPECT_FALSE(Port.KeyOn || Port.PttOn);
}

}  // namespace
}  // namespace vorel::testing
