#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "engine/SimClock.h"
#include "engine/TransmissionState.h"
#include "settings/KeyerSettings.h"
#include "support/WindowFakes.h"
#include "transmit/TKeyForm.h"

namespace vorel::testing {

inline constexpr std::int32_t Noon = 12 * 3'600'000;

// A transmission window on fakes, with a clock that moves only when told.
// Ticks are handed to it by hand.
class KeyFormTest : public ::testing::Test {
 protected:
  settings::KeyerSettings Settings;
  settings::RunState Run;
  engine::TransmissionState State;
  FakePort Port;
  FakeSpeaker Speaker;
  engine::SimClock Clock{Noon};
  FakeMessageBox Messages{Run};
  transmit::TKeyForm Form{Settings, Run, State, Port, Speaker, Clock, Messages};

  void SetUp() override { Settings.Texts[0] = "CQ"; }

  // Shows the window; its activation runs once it is on screen.
  void Open(std::uint8_t mode, bool startNow = true) {
    Run.KeyFormMode = mode;
    Run.StartNow = startNow;
    Form.show();
    QCoreApplication::processEvents();
  }
  // 100 ms later; the engine runs when KeyTimer is on, as its timer would.
  void Tick() {
    Clock.Advance(100);
    if (Form.KeyTimerEnabled()) Form.KeyTimerTimer();
  }
  // Ticks until done() holds; false when it did not within maxTicks.
  bool TickUntil(const std::function<bool()>& done, int maxTicks = 20000) {
    for (int i = 0; i < maxTicks && !done(); ++i) Tick();
    return done();
  }
  std::string LastPortCall() const { return Port.Calls.empty() ? "" : Port.Calls.back(); }
  std::string LastSpeakerCall() const { return Speaker.Calls.empty() ? "" : Speaker.Calls.back(); }
  // The names of the controls shown, TimeLabel aside (set-ups leave it as it was, empty).
  std::set<std::string> ShownControls() const {
    std::set<std::string> shown;
    for (const QWidget* child : Form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      const std::string name = child->objectName().toStdString();
      if (!name.empty() && name != "TimeLabel" && child->isVisibleTo(&Form)) shown.insert(name);
    }
    return shown;
  }
};

}  // namespace vorel::testing
