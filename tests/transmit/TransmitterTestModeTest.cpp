// The transmitter test window: the key and PTT/DFCW lines by hand and the
// periodic stop identification while the key is held.
#include <algorithm>

#include "transmit/KeyFormFixture.h"

namespace vorel::testing {
namespace {

class TransmitterTestMode : public KeyFormTest {
 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Settings.SidetoneHz = 800;
    Run.PortOpen = true;
  }
};

TEST_F(TransmitterTestMode, PushKeyTwiceReleaseOnce) {
  Open(3);
  Form.PushKeyButton.click();
  Form.PushKeyButton.click();
  EXPECT_EQ(PortCalls(), (std::vector<std::string>{"key on"}));
  EXPECT_EQ(SpeakerCalls(), (std::vector<std::string>{"tone 800"}));
  Form.ReleaseKeyButton.click();
  EXPECT_EQ(PortCalls(), (std::vector<std::string>{"key on", "key off"}));
  EXPECT_EQ(SpeakerCalls(), (std::vector<std::string>{"tone 800", "off"}));
  EXPECT_TRUE(Form.isVisible());
}

// A carrier left on goes off by itself at its limit, which Push key names,
// and the window says why.
TEST_F(TransmitterTestMode, AHeldCarrierGoesOffAtItsLimitAndTheWindowSaysSo) {
  Open(3);
  EXPECT_TRUE(Form.PushKeyButton.toolTip().contains(QStringLiteral("10 minutes")));
  Form.PushKeyButton.click();
  ManualTimer& limit = *Machine.Timers.at(4);
  ASSERT_TRUE(limit.Active());
  Clock.Advance(runtime::TransmitterRuntime::TestCarrierLimitMs);
  limit.Fire();
  EXPECT_EQ(PortCalls(), (std::vector<std::string>{"key on", "key off"}));
  EXPECT_TRUE(Form.ReasonLabel.isVisibleTo(&Form));
  EXPECT_TRUE(Form.ReasonLabel.text().contains(QStringLiteral("after 10 minutes")));
  EXPECT_TRUE(Form.isVisible()) << "the test goes on";
}

TEST_F(TransmitterTestMode, ReleaseWithoutPushTouchesNothing) {
  Open(3);
  Form.ReleaseKeyButton.click();
  EXPECT_TRUE(PortCalls().empty());
  EXPECT_TRUE(SpeakerCalls().empty());
}

TEST_F(TransmitterTestMode, PttButtonsSwitchOnlyThePttLine) {
  Open(3);
  Form.PushPttButton.click();
  Form.PushPttButton.click();
  Form.ReleasePttButton.click();
  EXPECT_EQ(PortCalls(), (std::vector<std::string>{"ptt on", "ptt on", "ptt off"}));
  EXPECT_TRUE(SpeakerCalls().empty());
}

TEST_F(TransmitterTestMode, WithoutStopIdTheKeyTimerOnlyWatchesTheHeldCarrier) {
  Settings.StopId.Enabled = false;
  Open(3);
  Form.PushKeyButton.click();
  EXPECT_TRUE(Form.KeyTimerEnabled()) << "each tick asks the port whether it still holds the key";
  EXPECT_FALSE(Form.ShowTimerEnabled());
  Form.ReleaseKeyButton.click();
  EXPECT_FALSE(Form.KeyTimerEnabled());
}

// Key runs of the key line, consecutive repeats of one call merged.
std::vector<std::string> Merged(const std::vector<std::string>& calls) {
  std::vector<std::string> merged;
  for (const std::string& call : calls) {
    if (merged.empty() || merged.back() != call) merged.push_back(call);
  }
  return merged;
}

TEST_F(TransmitterTestMode, HeldCarrierWithTwoIdentificationsEndsByClosing) {
  // An endless transmission cancelled before must not make the test wait for a repeat.
  Settings.RepeatCount = 0;
  Settings.RepeatInterval = 1;
  Open(0);
  for (int i = 0; i < 30; ++i) Tick();
  Form.CancelBitBtn.click();
  ASSERT_FALSE(Form.isVisible());

  Settings.StopId.Text = "E";
  Settings.StopId.Enabled = true;
  Settings.StopId.Wpm = 6;
  Settings.RepeatCount = 2;
  ClearCalls();
  Open(3);
  Form.PushKeyButton.click();
  EXPECT_TRUE(Form.KeyTimerEnabled());
  const std::int64_t pushed = Clock.ElapsedMs();

  ASSERT_TRUE(TickUntil([this] { return !Form.isVisible(); }, 3 * 600 + 100));
  EXPECT_GE(Clock.ElapsedMs() - pushed, 2 * 60'000) << "two intervals of a minute";
  EXPECT_FALSE(State.TestKeyDown);
  EXPECT_FALSE(Form.KeyTimerEnabled());
  // Held, dropped for the identification E, held again, dropped for good
  // before the last E, then switched off.
  EXPECT_EQ(Merged(PortCalls()), (std::vector<std::string>{"key on", "key off", "key on", "key off", "key on",
                                                           "key off", "key on", "key off", "ptt off"}));
}

}  // namespace
}  // namespace vorel::testing
