// The transmitter test window with no sidetone: the key line is switched by
// hand and for the identifications, and the speaker never sounds.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "transmit/KeyFormFixture.h"

namespace vorel::testing {
namespace {

class SilentTestWindow;

struct Handling {
  const char* Name;
  bool StopIdEnabled;
  std::function<void(SilentTestWindow&)> Act;
  friend void PrintTo(const Handling& h, std::ostream* os) { *os << h.Name; }
};

class SilentTestWindow : public KeyFormTest, public ::testing::WithParamInterface<Handling> {
 public:
  // The window and the ticks, for the table's actions.
  transmit::TKeyForm& Window() { return Form; }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  bool TicksUntilClosed() {
    return TickUntil([this] { return !Form.isVisible(); }, 2000);
  }

 protected:
  void SetUp() override {
    KeyFormTest::SetUp();
    Settings.SidetoneHz = 0;
    Settings.DfcwTones = false;
    Settings.StopId.Text = "E";
    Settings.StopId.Wpm = 6;
    Settings.RepeatCount = 1;
    Settings.RepeatInterval = 1;
    Run.PortOpen = true;
  }
};

const Handling Handlings[] = {
    {"PushAndReleaseKey", false,
     [](SilentTestWindow& w) {
       w.Window().PushKeyButton.click();
       w.Window().ReleaseKeyButton.click();
     }},
    {"PttAndKeyThenCancel", false,
     [](SilentTestWindow& w) {
       w.Window().PushPttButton.click();
       w.Window().PushKeyButton.click();
       w.Window().CancelBitBtn.click();
     }},
    {"HeldKeyWithItsIdentification", true,
     [](SilentTestWindow& w) {
       w.Window().PushKeyButton.click();
       ASSERT_TRUE(w.TicksUntilClosed()) << "one identification after a minute, then the end";
     }},
    {"HeldKeyReleasedBeforeItsIdentification", true,
     [](SilentTestWindow& w) {
       w.Window().PushKeyButton.click();
       w.Ticks(100);
       w.Window().ReleaseKeyButton.click();
       w.Window().CancelBitBtn.click();
     }},
};

TEST_P(SilentTestWindow, KeysWithoutASound) {
  Settings.StopId.Enabled = GetParam().StopIdEnabled;
  Open(3);
  GetParam().Act(*this);
  const std::vector<std::string> portCalls = PortCalls();
  EXPECT_NE(std::find(portCalls.begin(), portCalls.end(), "key on"), portCalls.end()) << "the key was keyed";
  // Switching the speaker off on the way out is allowed; sounding it is not.
  for (const std::string& call : SpeakerCalls()) EXPECT_EQ(call, "off");
}

INSTANTIATE_TEST_SUITE_P(Handlings, SilentTestWindow, ::testing::ValuesIn(Handlings),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::testing
