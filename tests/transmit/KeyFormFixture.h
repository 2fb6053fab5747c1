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
#include "preview/Traces.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"
#include "support/Recorders.h"
#include "support/WindowFakes.h"
#include "transmit/TKeyForm.h"

namespace vorel::testing {

inline constexpr std::int32_t Noon = 12 * 3'600'000;

// A transmission window on a runtime of recorders, with a clock that moves
// only when told. Ticks are handed to it by hand.
class KeyFormTest : public ::testing::Test {
 protected:
  settings::KeyerSettings Settings;
  settings::RunState Run;
  settings::SideConfig Side;
  RecordingFactory Machine{Noon};
  runtime::TransmitterRuntime Runtime{Machine, Run, Side};
  engine::TransmissionState& State = Runtime.State();
  RecordingOutput& Port = Machine.Port;
  engine::SimClock& Clock = Machine.SimClock;
  FakeMessageBox Messages{Run};
  transmit::TKeyForm Form{Settings, Run, Runtime, Machine, Messages};

  void SetUp() override {
    Settings.Texts[0] = "CQ";
    // The program holds its port from start-up on; the window tests begin there.
    ASSERT_TRUE(Runtime.OpenPort(settings::PortRef::Of(1)));
    ClearCalls();
  }

  // Shows the window; its activation runs once it is on screen.
  void Open(std::uint8_t mode, bool startNow = true) {
    Run.KeyFormMode = static_cast<settings::KeyFormMode>(mode);  // the fixed values of the modes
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
  // The calls of the port (everything but the tone) and of the tone, in order.
  std::vector<std::string> PortCalls() const {
    std::vector<std::string> calls;
    for (const SwitchRecord& r : Machine.Log.Records)
      if (r.Output != "tone") calls.push_back(r.Call);
    return calls;
  }
  std::vector<std::string> SpeakerCalls() const { return Machine.Log.Calls("tone"); }
  void ClearCalls() { Machine.Log.Records.clear(); }
  // The key-down spans the port saw, on the timeline of the time of day from noon.
  std::vector<preview::Span> KeyedSpans() const {
    std::vector<preview::Span> keyed;
    std::int64_t onAt = -1;
    for (const SwitchRecord& r : Machine.Log.Records) {
      if (r.Call == "key on" && onAt < 0) onAt = Noon + r.AtMs;
      if (r.Call == "key off" && onAt >= 0) {
        keyed.push_back({onAt, Noon + r.AtMs});
        onAt = -1;
      }
    }
    return keyed;
  }
  // A plan drawn from a copy of the engine against what the port was then
  // switched: the copy ticks 2 ms after each mark, the hand ticks here on it,
  // so an edge due on a mark may come one tick and the guard apart.
  static void ExpectSpansNear(const std::vector<preview::Span>& planned, const std::vector<preview::Span>& keyed,
                              const std::string& name) {
    ASSERT_LE(planned.size(), keyed.size()) << name;
    for (std::size_t i = 0; i < planned.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(planned[i].StartMs), static_cast<double>(keyed[i].StartMs), 102.0)
          << name << ", span " << i;
      EXPECT_NEAR(static_cast<double>(planned[i].EndMs), static_cast<double>(keyed[i].EndMs), 102.0)
          << name << ", span " << i;
    }
  }
  // The progress texts of a digital transmission as the engine tells them:
  // 162 channel symbols, the first `sent` of them sent and the next one sounding.
  std::string ShowSymbols(int sent) {
    std::string symbols;
    for (int i = 0; i < 162; ++i) symbols += static_cast<char>('0' + (i * 7 + i / 3) % 4);
    Form.TextChanged(engine::EngineText::Text, symbols);
    Form.TextChanged(engine::EngineText::Sent, symbols.substr(0, static_cast<std::size_t>(sent)));
    Form.TextChanged(engine::EngineText::Current, symbols.substr(0, static_cast<std::size_t>(sent) + 1));
    Form.TextShown(engine::EngineText::Sent, true);
    Form.TextShown(engine::EngineText::Current, true);
    return symbols;
  }
  std::string LastPortCall() const { return PortCalls().empty() ? "" : PortCalls().back(); }
  std::string LastSpeakerCall() const { return SpeakerCalls().empty() ? "" : SpeakerCalls().back(); }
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
