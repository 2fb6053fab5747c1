// Lines lost while they are held on, found by the runtime within a tick of
// the loss, long before their next switch: a COM port on a pseudo-terminal
// behind the modem-line shim, a rig on a real rigctld killed mid-text.

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <optional>
#include <thread>

#include "hw/ModemLineShim.h"
#include "hw/Pty.h"
#include "hw/cat/CatPtt.h"
#include "hw/cat/Rigctld.h"
#include "hw/lines/LinuxDevices.h"
#include "hw/lines/PortLines.h"
#include "runtime/ForwardingFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/OutputConfig.h"
#include "support/Recorders.h"

namespace vorel::runtime {
namespace {

using testing::WatchedModemLines;

// The recorders, with the machine's own lines of COM1 in place of the recorded port.
class PtyMachine final : public testing::RecordersInside, public ForwardingFactory {
 public:
  PtyMachine() : ForwardingFactory(Inner) {}
  std::unique_ptr<hw::IOutput> NewPort(const settings::PortRef& port, const settings::SideConfig& side) override {
    return std::make_unique<hw::lines::PortLines>(port, side, FDevices);
  }

 private:
  hw::lines::LinuxDevices FDevices;
};

class HeldLines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Port.Slave().empty()) << "no pty on this machine";
    testing::WatchModemLines(Port.Device(), TIOCM_RTS | TIOCM_DTR);
    Side.SetPortDevice("COM1", Port.Slave());
    // One dash a minute long: the key stays on for 60 s with nothing to switch.
    Settings.Texts[0] = "T";
    Settings.DotLengthMs = 20'000;
    Run.KeyFormMode = settings::KeyFormMode::Transmit;
    Run.StartNow = true;
  }
  void Start() {
    Runtime.emplace(Machine, Run, Side);
    Runtime->SetEvents(&View);
    ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1))) << Runtime->PortFailureReason();
    Runtime->Activate(Settings);
    Runtime->SetupTransmit();
  }
  void Tick() {
    Machine.Inner.SimClock.Advance(100);
    if (Machine.Inner.KeyTicks().Ticking()) Machine.Inner.KeyTicks().Fire();
  }
  bool KeyOn() const { return (WatchedModemLines().Bits & TIOCM_RTS) != 0; }

  testing::Pty Port;
  settings::SideConfig Side;
  settings::KeyerSettings Settings;
  settings::RunState Run;
  PtyMachine Machine;
  testing::RecordingView View;
  std::optional<TransmitterRuntime> Runtime;
};

TEST_F(HeldLines, AnAdapterLostMidElementIsReportedWithinTwoTicks) {
  Start();
  for (int tick = 0; tick < 100 && !KeyOn(); ++tick) Tick();
  ASSERT_TRUE(KeyOn());
  for (int tick = 0; tick < 60; ++tick) Tick();  // 6 s into the dash
  ASSERT_TRUE(View.Lost.empty());

  WatchedModemLines().Fail["get"] = EIO;  // the adapter answers no more
  int ticks = 0;
  while (View.Lost.empty() && ticks < 100) {
    Tick();
    ++ticks;
  }
  ASSERT_FALSE(View.Lost.empty()) << "found only at the end of the dash";
  EXPECT_LE(ticks, 2) << "within 200 ms";
  EXPECT_EQ(View.Lost.front().Device, Port.Slave());
  EXPECT_EQ(View.Lost.front().Error, "Input/output error");
  EXPECT_FALSE(KeyOn()) << "the lost line is handled as any: everything off";
}

TEST_F(HeldLines, ARigctldKilledMidTextIsReportedWithinASecondAndAHalf) {
  testing::Rigctld daemon;
  Side.SetValue("cat", "rig", std::to_string(settings::RigctldModel));
  Side.SetValue("cat", "device", daemon.Address());
  Machine.Inner.Extra.push_back([this] { return hw::cat::CatPttFromConfig(Side); });
  Start();
  for (int tick = 0; tick < 100 && !KeyOn(); ++tick) Tick();
  ASSERT_TRUE(KeyOn());
  ASSERT_EQ(daemon.PttBecomes(true), std::optional<bool>(true));

  daemon.Kill();
  const auto killed = std::chrono::steady_clock::now();
  // The ticks at their real pace: the rig's check runs on its own clock.
  while (View.Lost.empty() && std::chrono::steady_clock::now() - killed < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Tick();
  }
  ASSERT_FALSE(View.Lost.empty()) << "found only at the end of the text";
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(1500));
  EXPECT_EQ(View.Lost.front().Device, "rig " + daemon.Address());
  EXPECT_FALSE(KeyOn()) << "the port's lines fall with it";
}

}  // namespace
}  // namespace vorel::runtime
