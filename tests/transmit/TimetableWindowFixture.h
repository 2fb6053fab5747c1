#pragma once

// The transmission window running a timetable on the runtime of recorders:
// the runtime's ticks, its deadline and the driver's look fired by hand as
// their loops would.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/Ticks.h"
#include "support/SideConfigText.h"
#include "timetable/StationSettings.h"
#include "timetable/TimetableReader.h"
#include "transmit/KeyFormFixture.h"

namespace vorel::testing {

inline constexpr std::int64_t MinuteMs = 60'000;
// A 10-minute cycle from noon (12:00:00 UTC on the rig's clock): QRSS1 at :01, WSPR-2 at :04.
inline const std::string Cycle = "[timetable]\ncycle=10\nslot=01:00 qrss dot=1000 text=1\nslot=04:00 wspr-2\n";

class TimetableWindowTest : public KeyFormTest {
 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Side = testing_support::SideConfigOf(timetable::StationDigital + Cycle);
    Settings = timetable::StationSettings();
    Settings.PortNumber = 1;
    Run.PortOpen = true;
    Plan = timetable::PlanTimetable(timetable::ReadTimetable(Side, "/nowhere"), Settings, Side);
  }
  // Opens the window in transmit mode with the plan, as Start > Timetable does.
  void OpenTimetable() {
    Form.Timetable = Plan;
    Open(0);
    ASSERT_TRUE(Form.isVisible());
    Look = Machine.Timers.back();  // the driver's, made as the window set the timetable up
  }
  // Every timer of the run, whichever is due first, until untilMs from noon.
  void RunUntil(std::int64_t untilMs) {
    const auto in = [this](const ManualTimer& timer) {
      return std::max<std::int64_t>(0, static_cast<std::int32_t>(timer.Deadline - Clock.TickMs()));
    };
    while (Clock.ElapsedMs() < untilMs) {
      std::int64_t best = untilMs - Clock.ElapsedMs();
      ManualTimer* due = nullptr;
      if (Machine.KeyTicks().Ticking()) {
        const std::int64_t sinceMark = ((Clock.TimeOfDayMs() - core::TickGuardMs) % 100 + 100) % 100;
        best = std::min<std::int64_t>(best, core::TickIntervalMs - sinceMark);
        due = &Machine.KeyTicks();
      }
      for (ManualTimer* once : {&Machine.Wake(), Look}) {
        if (once != nullptr && !once->Ticking() && once->Active() && in(*once) < best) {
          best = in(*once);
          due = once;
        }
      }
      Clock.Advance(best);
      if (due != nullptr) due->Fire();
      Form.RefreshLiveView();  // as the window's own timer does
      if (Form.ShowTimerEnabled()) Form.ShowTimerTimer();  // and the caption clock
    }
  }
  QString Shown(const QLabel& label) const { return label.isVisibleTo(&Form) ? label.text() : QString(); }

  timetable::Plan Plan;
  ManualTimer* Look = nullptr;  // the driver's: gone once the window has closed
};

}  // namespace vorel::testing
