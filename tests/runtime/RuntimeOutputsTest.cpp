#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>
#include <optional>
#include <thread>

#include "hw/cat/CatPtt.h"
#include "hw/cat/Rigctld.h"
#include "hw/lines/FakeGpioChip.h"
#include "hw/lines/GpioLines.h"
#include "runtime/SystemFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/OutputConfig.h"
#include "support/Recorders.h"

namespace vorel::runtime {
namespace {

using testing::RecordingFactory;

settings::SideConfig CatAt(const std::string& address) {
  settings::SideConfig config;
  config.SetValue("cat", "rig", std::to_string(settings::RigctldModel));
  config.SetValue("cat", "device", address);
  return config;
}

// A runtime of recorders whose one output beside the port is the rig's CAT
// PTT, on a real rigctld that a second client watches.
class RuntimeWithRig : public ::testing::Test {
 protected:
  testing::Rigctld Daemon;
  settings::SideConfig Side = CatAt(Daemon.Address());
  settings::KeyerSettings Settings;
  settings::RunState Run;
  RecordingFactory Machine;
  std::optional<TransmitterRuntime> Runtime;
  hw::IOutput* Rig = nullptr;  // the rig as last opened, owned by the runtime

  void SetUp() override {
    Machine.Extra.push_back([this] {
      std::unique_ptr<hw::IOutput> rig = hw::cat::CatPttFromConfig(Side);
      Rig = rig.get();
      return rig;
    });
    Runtime.emplace(Machine, Run, Side);
    ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1))) << Runtime->PortFailureReason();
    ASSERT_EQ(Daemon.PttOn(), std::optional<bool>(false));
  }
  // 100 ms later; the engine runs while it wants ticks, as its timer would.
  void Tick() {
    Machine.SimClock.Advance(100);
    if (Machine.KeyTicks().Ticking()) Machine.KeyTicks().Fire();
  }
};

// The rig is opened with the port and let go with it, PTT off first.
TEST_F(RuntimeWithRig, OpensAndReleasesWithThePort) {
  EXPECT_EQ(Machine.Log.Calls(), (std::vector<std::string>{"open COM1", "key off", "ptt off"}));
  Runtime->SetPttLine(true);
  EXPECT_EQ(Daemon.PttBecomes(true), std::optional<bool>(true));
  EXPECT_TRUE(Runtime->ReleasePort());
  EXPECT_EQ(Daemon.PttOn(), std::optional<bool>(false)) << "the release waits for the rig's PTT off";
  // Let go: another client's PTT is no longer this program's to switch.
  ASSERT_TRUE(Daemon.SetPtt(true));
  Runtime->SetPttLine(false);
  EXPECT_EQ(Daemon.PttOn(), std::optional<bool>(true));
}

TEST_F(RuntimeWithRig, CancelAndDestructionSwitchTheRigsPttOff) {
  struct Case {
    const char* Name;
    void (*Leave)(std::optional<TransmitterRuntime>&);
  };
  const Case cases[] = {
      {"Cancel", [](std::optional<TransmitterRuntime>& r) { r->Cancel(); }},
      {"Stop", [](std::optional<TransmitterRuntime>& r) { r->Stop(); }},
      {"the runtime goes", [](std::optional<TransmitterRuntime>& r) { r.reset(); }},
  };
  for (const Case& c : cases) {
    if (!Runtime) {
      Runtime.emplace(Machine, Run, Side);
      ASSERT_TRUE(Runtime->OpenPort(settings::PortRef::Of(1))) << Runtime->PortFailureReason();
    }
    Runtime->SetPttLine(true);
    ASSERT_EQ(Daemon.PttBecomes(true), std::optional<bool>(true)) << c.Name;
    c.Leave(Runtime);
    EXPECT_EQ(Daemon.PttBecomes(false), std::optional<bool>(false)) << c.Name;
  }
}

// SIGTERM while PTT is on: the guard's switch-off is handed to the rig
// before the program hears of the signal, and the rig's PTT falls without
// holding up the port's lines.
TEST_F(RuntimeWithRig, SigtermSwitchesTheRigsPttOffFirst) {
  int caught = 0;
  ASSERT_TRUE(Runtime->WatchSignals([&](int signal) { caught = signal; }));
  Runtime->SetPttLine(true);
  ASSERT_EQ(Daemon.PttBecomes(true), std::optional<bool>(true));
  ::raise(SIGTERM);
  for (int pass = 0; pass < 1000 && caught == 0; ++pass) QCoreApplication::processEvents();
  EXPECT_EQ(caught, SIGTERM);
  EXPECT_FALSE(Machine.Port.PttOn) << "the port's line fell at once";
  EXPECT_EQ(Daemon.PttBecomes(false, std::chrono::milliseconds(1000)), std::optional<bool>(false));
}

// In DFCW the PTT/DFCW line picks the frequency: the rig's PTT follows the
// key line, so the rig transmits exactly while an element is keyed, through
// frequency switchings with the key down, and never on one with the key up.
TEST_F(RuntimeWithRig, InDfcwTheRigsPttFollowsTheKeyLine) {
  Settings.DfcwMode = true;
  Settings.ModeVariant = 1;
  Settings.DotLengthMs = 1000;
  Settings.KeyGapMs = 0;  // "A": the key stays down from the dot into the dash
  Settings.Texts[0] = "EA";
  Run.KeyFormMode = settings::KeyFormMode::Transmit;
  Run.StartNow = true;
  Runtime->Activate(Settings);
  Runtime->SetupTransmit();
  ASSERT_TRUE(Runtime->TicksActive());
  int keyedTicks = 0;
  int frequencySwitchesKeyUp = 0;
  int frequencySwitchesKeyDown = 0;
  bool lastPtt = Machine.Port.PttOn;
  for (int tick = 0; tick < 400 && Runtime->TicksActive(); ++tick) {
    Tick();
    const bool key = Machine.Port.KeyOn;
    if (Machine.Port.PttOn != lastPtt) ++(key ? frequencySwitchesKeyDown : frequencySwitchesKeyUp);
    lastPtt = Machine.Port.PttOn;
    keyedTicks += key ? 1 : 0;
    ASSERT_EQ(Daemon.PttBecomes(key), std::optional<bool>(key)) << "tick " << tick;
  }
  EXPECT_FALSE(Runtime->TicksActive()) << "the text ended";
  EXPECT_GE(keyedTicks, 25) << "three elements of a second each";
  EXPECT_GE(frequencySwitchesKeyDown, 1) << "the dash of A follows its dot with the key down";
  EXPECT_GE(frequencySwitchesKeyUp, 1) << "the end of the text puts the frequency back with the key up";
  EXPECT_EQ(Daemon.PttOn(), std::optional<bool>(false));

  // Back to QRSS at the next activation: the PTT/DFCW line is the rig's PTT again.
  Settings.DfcwMode = false;
  Runtime->Activate(Settings);
  Runtime->SetPttLine(true);
  EXPECT_EQ(Daemon.PttBecomes(true), std::optional<bool>(true));
}


// rigctld killed in the middle of a text: once the rig's check of its held
// PTT has found it, the rig's next switch fails, and the runtime stops the
// keying as for any lost line, naming the rig.
TEST_F(RuntimeWithRig, ARigctldKilledMidTextIsALostLine) {
  testing::RecordingView view;
  Runtime->SetEvents(&view);
  Settings.Texts[0] = "E";
  Run.KeyFormMode = settings::KeyFormMode::Transmit;
  Run.StartNow = true;
  Runtime->Activate(Settings);
  Runtime->SetupTransmit();
  for (int tick = 0; tick < 100 && !Machine.Port.PttOn; ++tick) Tick();
  ASSERT_EQ(Daemon.PttBecomes(true), std::optional<bool>(true));
  Daemon.Kill();
  ASSERT_NE(Rig, nullptr);
  const auto killed = std::chrono::steady_clock::now();
  while (Rig->CheckHeld().Ok() && std::chrono::steady_clock::now() - killed < std::chrono::seconds(3))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int tick = 0; tick < 400 && view.Told.empty(); ++tick) Tick();
  ASSERT_FALSE(view.Told.empty()) << "the end of the text switches PTT off, and that fails";
  ASSERT_FALSE(view.Lost.empty()) << view.Told.front();
  EXPECT_TRUE(view.Lost.front().Device.starts_with("rig " + Daemon.Address())) << view.Lost.front().Device;
  EXPECT_FALSE(Machine.Port.KeyOn);
  EXPECT_FALSE(Machine.Port.PttOn) << "everything else off";
}

// The machine's own composition: GPIO lines for the GPIO port, the rig's
// CAT PTT beside the port only when [cat] asks for it.
TEST(SystemFactoryOutputs, GpioForTheGpioPortAndTheRigWhenCatAsks) {
  SystemFactory factory;
  settings::SideConfig config;
  config.SetValue("gpio", "chip", "vorel-no-such-chip");
  config.SetValue("gpio", "key", "17");
  config.SetValue("gpio", "ptt", "27");
  const std::unique_ptr<hw::IOutput> gpio =
      factory.NewPort(settings::PortRef::Of(settings::GpioPortNumber), config);
  EXPECT_EQ(gpio->Name(), "GPIO");
  // The real libgpiod, on a chip no machine has.
  EXPECT_FALSE(gpio->Open());
  EXPECT_TRUE(gpio->FailureReason().starts_with("GPIO chip vorel-no-such-chip: ")) << gpio->FailureReason();

  EXPECT_TRUE(factory.NewOutputs(config).empty()) << "no [cat] rig=";
  config.SetValue("cat", "rig", "2");
  config.SetValue("cat", "ptt", "none");
  EXPECT_TRUE(factory.NewOutputs(config).empty()) << "ptt=none";
  config.SetValue("cat", "ptt", "cat");
  const auto outputs = factory.NewOutputs(config);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0]->Name(), "rig");
}

// A rig that cannot be had makes the port's opening fail with Hamlib's
// reason, and nothing stays held.
TEST(RuntimeRigRefused, OpeningFailsWithHamlibsReason) {
  const std::string address = "127.0.0.1:" + std::to_string(testing::Rigctld::FreePort());
  settings::SideConfig side = CatAt(address);
  settings::RunState run;
  RecordingFactory machine;
  machine.Extra.push_back([&] { return hw::cat::CatPttFromConfig(side); });
  TransmitterRuntime runtime(machine, run, side);
  EXPECT_FALSE(runtime.OpenPort(settings::PortRef::Of(1)));
  EXPECT_NE(runtime.PortFailureReason().find("Connection refused"), std::string::npos)
      << runtime.PortFailureReason();
  EXPECT_NE(runtime.PortFailureReason().find(address), std::string::npos) << runtime.PortFailureReason();
  EXPECT_EQ(machine.Log.Calls(), (std::vector<std::string>{"open COM1", "release"}));
}

// GPIO lines through the runtime, on the recorder of the libgpiod calls:
// requested inactive, both lines driven off on Cancel, released inactive.
TEST(RuntimeWithGpio, RequestedInactiveSwitchedOffOnCancelReleasedInactive) {
  testing::GpioBench bench;
  settings::SideConfig side;
  settings::RunState run;
  RecordingFactory machine;
  const settings::GpioConfig lines{
      .Chip = "gpiochip0", .KeyLine = 17, .PttLine = 27, .ActiveLow = true, .Problem = {}};
  machine.Extra.push_back([&] {
    return std::make_unique<hw::lines::GpioLines>(lines, std::make_unique<testing::FakeGpioChip>(bench));
  });
  TransmitterRuntime runtime(machine, run, side);
  ASSERT_TRUE(runtime.OpenPort(settings::PortRef::Of(1)));
  using Log = std::vector<std::string>;
  EXPECT_EQ(bench.Log, (Log{"open gpiochip0", "request 17=0 27=0 active-low vorel", "set 0=0", "set 1=0"}));
  bench.Log.clear();
  runtime.SetPttLine(true);
  runtime.Cancel();
  EXPECT_EQ(bench.Log, (Log{"set 1=1", "set 0=0", "set 1=0"}));
  EXPECT_EQ(bench.Levels, (std::vector<int>{0, 0}));
  bench.Log.clear();
  runtime.SetPttLine(true);
  EXPECT_TRUE(runtime.ReleasePort());
  EXPECT_EQ(bench.Log, (Log{"set 1=1", "set 0=0", "set 1=0", "set 0=0", "set 1=0", "release"}));
  EXPECT_EQ(bench.Levels, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace vorel::runtime
