// The Linux devices themselves, on what a test machine has: a pty stands in for
// a serial port (its modem lines answered by ModemLineShim), plain files for a
// tty or parport that is not one, and paths that do not exist.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "ModemLineShim.h"
#include "Pty.h"
#include "hw/UniqueFd.h"
#include "hw/lines/LinuxDevices.h"
#include "hw/lines/PortLines.h"
#include "hw/lines/QtSerialDevice.h"
#include "hw/tone/ConsoleTone.h"
#include "hw/tone/EvdevTone.h"
#include "support/TempDir.h"

namespace vorel::hw {
namespace {

using namespace lines;  // NOLINT: the backends under test
using namespace tone;   // NOLINT

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Pty;
using testing::WatchedModemLines;

class RealSerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Port.Slave().empty()) << "no pty on this machine";
    testing::WatchModemLines(Port.Device(), TIOCM_RTS | TIOCM_DTR);  // as the kernel leaves a port it opens
    Config.SetPortDevice("COM1", Port.Slave());
    Settings.PortNumber = 1;
  }

  // COM1 on the machine's own devices (Qt SerialPort over the pty).
  std::unique_ptr<PortLines> Com(std::uint8_t n = 1) {
    auto lines = std::make_unique<PortLines>(settings::PortRef::Of(n), Config, Devices);
    lines->TakeRunSettings(Settings);
    return lines;
  }

  Pty Port;
  // Holds the pty's number until the drivers of the test are gone: after a
  // hang-up Qt removes its lock file only after the close, and another test
  // process given the same number in between would find the port busy.
  const hw::UniqueFd HeldNumber = Port.OpenOwn();
  settings::KeyerSettings Settings;
  settings::SideConfig Config;
  LinuxDevices Devices;
};

// Whether the port hung up on close before (`stty -hupcl` is common for
// interfaces built on microcontroller boards).
class OpeningWithHupcl : public RealSerialTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OpeningWithHupcl, DropsBothLinesBeforeAnythingElseAndLeavesHupclSet) {
  Port.SetHangUpOnClose(GetParam());
  const UniqueFd own = Port.OpenOwn();
  ASSERT_TRUE(own);
  ASSERT_EQ(Pty::HangsUpOnClose(own), GetParam());

  const auto driver = Com();
  ASSERT_TRUE(driver->Open()) << driver->FailureReason();
  EXPECT_THAT(WatchedModemLines().Calls, ElementsAre("bic rts dtr", "get"));
  EXPECT_EQ(WatchedModemLines().Bits, 0);
  EXPECT_GE(driver->CommId(), 0);
  EXPECT_TRUE(Pty::HangsUpOnClose(own)) << "the lines must still fall if the program dies";

  // The lines are switched off before the release; then the port's own setting is back.
  ASSERT_TRUE(driver->Close().Ok());
  EXPECT_EQ(Pty::HangsUpOnClose(own), GetParam());
  EXPECT_EQ(WatchedModemLines().Bits, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, OpeningWithHupcl, ::testing::Bool());

struct ShimRefusal {
  const char* FailingCall;
  int Error;
  std::int16_t CommId;
  const char* Reason;  // after the device path
  std::vector<std::string> Calls;
};

class RefusedAtOpening : public RealSerialTest, public ::testing::WithParamInterface<ShimRefusal> {};

TEST_P(RefusedAtOpening, AndTheDeviceIsLetGo) {
  const ShimRefusal& c = GetParam();
  WatchedModemLines().Fail[c.FailingCall] = c.Error;
  const auto driver = Com();
  EXPECT_FALSE(driver->Open());
  EXPECT_EQ(driver->FailureReason(), Port.Slave() + c.Reason);
  EXPECT_EQ(driver->CommId(), c.CommId);
  EXPECT_EQ(driver->HeldDevice(), "");
  EXPECT_THAT(WatchedModemLines().Calls, ::testing::ElementsAreArray(c.Calls));

  WatchedModemLines().Fail.clear();
  EXPECT_TRUE(Com()->Open()) << "closed, so not busy for the next open";
}

constexpr const char* NoLines = " has no RTS/DTR control lines";
constexpr const char* IoError = ": Input/output error; set COM1 in the [ports] section of vorel.ini";

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAtOpening,
    ::testing::Values(ShimRefusal{"bic rts dtr", ENOTTY, -ENOTTY, NoLines, {"bic rts dtr"}},
                      ShimRefusal{"get", EINVAL, -EINVAL, NoLines, {"bic rts dtr", "get"}},
                      ShimRefusal{"bic rts dtr", EIO, -EIO, IoError, {"bic rts dtr"}},
                      ShimRefusal{"get", EIO, -EIO, IoError, {"bic rts dtr", "get"}}));

TEST_F(RealSerialTest, APtyWithoutTheShimHasNoModemLinesAndIsRefused) {
  const Pty bare;
  Config.SetPortDevice("COM2", bare.Slave());
  const auto driver = Com(2);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(driver->Open());
    EXPECT_EQ(driver->FailureReason(), bare.Slave() + " has no RTS/DTR control lines")
        << "attempt " << attempt << ": the first one let the device go";
    EXPECT_EQ(driver->CommId(), -ENOTTY);
  }
  EXPECT_TRUE(WatchedModemLines().Calls.empty()) << "the kernel itself refused";
}

TEST_F(RealSerialTest, LinesGoToTheTtyAndDropOnDestruction) {
  {
    const auto port = Com();
    PortLines& driver = *port;
    ASSERT_TRUE(driver.Open()) << driver.FailureReason();
    ASSERT_TRUE(driver.SetKeyLine(true).Ok());
    EXPECT_EQ(WatchedModemLines().Bits, TIOCM_RTS);
    ASSERT_TRUE(driver.SetPttLine(true).Ok());
    EXPECT_EQ(WatchedModemLines().Bits, TIOCM_RTS | TIOCM_DTR);
    ASSERT_TRUE(driver.SetKeyLine(false).Ok());
    EXPECT_EQ(WatchedModemLines().Bits, TIOCM_DTR);
    ASSERT_TRUE(driver.SetKeyLine(true).Ok());
    WatchedModemLines().Calls.clear();
  }
  EXPECT_EQ(WatchedModemLines().Bits, 0);
  // The key must fall before the PTT.
  EXPECT_THAT(WatchedModemLines().Calls, ElementsAre("bic rts", "bic dtr"));
}

// A line call that fails while the port is held: the one failed switch says
// so, naming the device; the other line is its own call.
struct RunFailure {
  const char* FailingCall;
  bool Key;           // the key line, else PTT/DFCW
  bool Before;        // the line's state before
  int BitsAfter;      // the lines as they stand after the failed switch
  const char* Other;  // the other line switched off afterwards
};

class FailingSwitch : public RealSerialTest, public ::testing::WithParamInterface<RunFailure> {};

TEST_P(FailingSwitch, NamesTheDeviceAndTheError) {
  const RunFailure& c = GetParam();
  const auto driver = Com();
  ASSERT_TRUE(driver->Open()) << driver->FailureReason();
  const auto set = [&](bool key, bool on) { return key ? driver->SetKeyLine(on) : driver->SetPttLine(on); };
  ASSERT_TRUE(set(c.Key, c.Before).Ok());
  ASSERT_TRUE(set(!c.Key, true).Ok());

  WatchedModemLines().Fail[c.FailingCall] = EIO;
  const LineResult failed = set(c.Key, !c.Before);
  EXPECT_EQ(failed.Device, Port.Slave());
  EXPECT_EQ(failed.Error, "Input/output error");
  EXPECT_EQ(WatchedModemLines().Bits & (c.Key ? TIOCM_RTS : TIOCM_DTR), c.BitsAfter);
  EXPECT_TRUE(set(!c.Key, false).Ok());
  EXPECT_EQ(WatchedModemLines().Calls.back(), c.Other);
}

INSTANTIATE_TEST_SUITE_P(Table, FailingSwitch,
                         ::testing::Values(RunFailure{"bis rts", true, false, 0, "bic dtr"},  // mid-run
                                           RunFailure{"bic rts", true, true, TIOCM_RTS, "bic dtr"},  // off
                                           RunFailure{"bic dtr", false, true, TIOCM_DTR, "bic rts"}));

TEST_F(RealSerialTest, AHangUpFailsTheNextSwitchNamingTheDevice) {
  const auto driver = Com();
  ASSERT_TRUE(driver->Open()) << driver->FailureReason();
  ASSERT_TRUE(driver->SetKeyLine(true).Ok());
  Port.HangUp();
  const LineResult key = driver->SetKeyLine(false);
  EXPECT_EQ(key.Device, Port.Slave());
  EXPECT_EQ(key.Error, "Input/output error");
  const LineResult ptt = driver->SetPttLine(false);
  EXPECT_EQ(ptt.Device, Port.Slave());
  EXPECT_EQ(ptt.Error, "Input/output error");
  EXPECT_FALSE(driver->Close().Ok()) << "the switch-off before the release failed";
}

// A line lost in the middle of an element is found by the check of what is
// held on, long before the next switch: an error of the adapter, a hang-up,
// a line that fell. With nothing held on the check costs no call.
struct HeldLineCase {
  const char* Name;
  bool Key;
  bool Ptt;
  bool Swap;
  void (*Lose)(Pty&);
  std::vector<std::string> Calls;
  const char* Error;  // after the device path; "" when the check passes
};

class HeldLineCheck : public RealSerialTest, public ::testing::WithParamInterface<HeldLineCase> {};

TEST_P(HeldLineCheck, FindsALostLineMidElement) {
  const HeldLineCase& c = GetParam();
  Settings.SwapLines = c.Swap;
  const auto driver = Com();
  ASSERT_TRUE(driver->Open()) << driver->FailureReason();
  ASSERT_TRUE(driver->SetKeyLine(c.Key).Ok());
  ASSERT_TRUE(driver->SetPttLine(c.Ptt).Ok());
  ASSERT_TRUE(driver->CheckHeld().Ok()) << "all well before the loss";
  WatchedModemLines().Calls.clear();
  c.Lose(Port);
  const LineResult held = driver->CheckHeld();
  EXPECT_EQ(WatchedModemLines().Calls, c.Calls);
  EXPECT_EQ(held.Error, c.Error);
  EXPECT_EQ(held.Device, held.Ok() ? "" : Port.Slave());
}

void InjectEio(Pty&) {
  WatchedModemLines().Fail["get"] = EIO;
}
void Unplug(Pty& pty) {
  pty.HangUp();
}
void DropRts(Pty&) {
  WatchedModemLines().Bits &= ~TIOCM_RTS;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldLineCheck,
    ::testing::Values(
        HeldLineCase{"EioWithTheKeyOn", true, true, false, InjectEio, {"get"}, "Input/output error"},
        HeldLineCase{"EioWithThePttOn", false, true, false, InjectEio, {"get"}, "Input/output error"},
        HeldLineCase{"UnpluggedWithTheKeyOn", true, false, false, Unplug, {"get"}, "Input/output error"},
        HeldLineCase{"RtsFellUnderTheKey", true, true, false, DropRts, {"get"}, "RTS fell while held on"},
        HeldLineCase{
            "RtsFellUnderTheSwappedPtt", false, true, true, DropRts, {"get"}, "RTS fell while held on"},
        HeldLineCase{"RtsFellWhileOnlyDtrIsHeld", false, true, false, DropRts, {"get"}, ""},
        HeldLineCase{"NothingHeldOn", false, false, false, InjectEio, {}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RealSerialTest, APortHeldByAnotherProgramIsBusy) {
  const auto first = Com();
  ASSERT_TRUE(first->Open()) << first->FailureReason();
  const auto second = Com();
  EXPECT_FALSE(second->Open());
  EXPECT_EQ(second->FailureReason(), Port.Slave() +
                                         ": busy, in use by another program; close that program or set COM1 "
                                         "in the [ports] section of vorel.ini");
  EXPECT_LT(second->CommId(), 0);
  ASSERT_TRUE(first->Close().Ok());
  EXPECT_TRUE(second->Open()) << "free again after the release";
}

TEST(RealDevices, MissingAndWrongDevicesAreRefusedWithAReason) {
  testing_support::TempDir dir;
  const std::string plainFile = (dir / "plain").string();
  std::ofstream(plainFile) << "not a device";

  settings::SideConfig config;
  config.SetPortDevice("COM2", (dir / "ttyUSB9").string());
  config.SetPortDevice("COM3", plainFile);
  config.SetPortDevice("LPT1", (dir / "parport0").string());
  config.SetPortDevice("LPT2", plainFile);
  LinuxDevices devices;
  std::unique_ptr<PortLines> held;
  const auto open = [&](std::uint8_t portNumber) {
    held = std::make_unique<PortLines>(settings::PortRef::Of(portNumber), config, devices);
    return held->Open();
  };

  EXPECT_FALSE(open(2));
  EXPECT_THAT(held->FailureReason(), HasSubstr("ttyUSB9: no such device; set COM2 in the [ports] section"));
  EXPECT_FALSE(open(3));
  EXPECT_EQ(held->FailureReason(), plainFile + ": not a serial port; set COM3 in the [ports] section of vorel.ini");
  EXPECT_FALSE(open(20));
  EXPECT_THAT(held->FailureReason(), HasSubstr("parport0: no such device; load the ppdev module"));
  EXPECT_FALSE(open(21));
  EXPECT_EQ(held->FailureReason(), plainFile + ": not a parallel port; set LPT2 in the [ports] section of vorel.ini");
  EXPECT_EQ(held->HeldDevice(), "");
}

// Threads of this process, as the kernel lists them.
std::size_t ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

void NoteWake(int) {}

// A parallel port another program holds, opened from a thread that lets
// through every signal or none (as the keying thread does), with the wake
// signal's handler left at its default or set by someone else.
struct HeldPortCase {
  const char* Name;
  bool BlockEverySignal;
  bool OwnHandler;
};

class HeldParallelPort : public ::testing::TestWithParam<HeldPortCase> {};

TEST_P(HeldParallelPort, IsBusyWithinASecondAndLeavesNoThreadNorHandlerBehind) {
  const HeldPortCase& c = GetParam();
  testing_support::TempDir dir;
  const std::string parport = (dir / "parport0").string();
  std::ofstream(parport) << "held";
  testing::HoldParport(parport);
  settings::SideConfig config;
  config.SetPortDevice("LPT1", parport);
  LinuxDevices devices;

  struct sigaction own {};
  own.sa_handler = NoteWake;
  sigemptyset(&own.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGRTMIN, c.OwnHandler ? &own : nullptr, &before), 0);
  std::async(std::launch::async, [] {}).wait();  // a sanitizer starts a thread of its own with the first one
  const std::size_t threads = ThreadCount();

  struct Outcome {
    bool Opened = true;
    std::string Reason;
    LineResult Switch;
    std::chrono::milliseconds Took{};
    bool MaskKept = false;
  };
  auto outcome = std::async(std::launch::async, [&] {
    sigset_t mask;
    sigemptyset(&mask);
    if (c.BlockEverySignal) sigfillset(&mask);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    PortLines lpt(settings::PortRef::Of(20), config, devices);
    o.Opened = lpt.Open();
    o.Reason = lpt.FailureReason();
    o.Switch = lpt.SetKeyLine(false);  // not held: claimed for the one switch
    o.Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    o.MaskKept = sigismember(&after, SIGRTMIN) == (c.BlockEverySignal ? 1 : 0);
    return o;
  });
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(1)), std::future_status::ready)
      << "the claim waited for the holder";
  const Outcome o = outcome.get();
  testing::LetGoOfParport();

  EXPECT_FALSE(o.Opened);
  EXPECT_EQ(o.Reason, parport +
                          ": busy, in use by another program; close that program or set LPT1 in the [ports] "
                          "section of vorel.ini");
  EXPECT_EQ(o.Switch.Device, parport);
  EXPECT_THAT(o.Switch.Error, HasSubstr("busy"));
  EXPECT_LT(o.Took, std::chrono::milliseconds(1000));
  EXPECT_TRUE(o.MaskKept) << "the thread's signal mask is as it was";
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGRTMIN, &before, &after), 0);
  EXPECT_EQ(after.sa_handler, c.OwnHandler ? NoteWake : SIG_DFL)
      << "the handler installed for the claim is put back";
  for (int wait = 0; wait < 100 && ThreadCount() > threads; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the async thread's exit
  EXPECT_EQ(ThreadCount(), threads) << "no thread left waiting for the port";
}

INSTANTIATE_TEST_SUITE_P(Table, HeldParallelPort,
                         ::testing::Values(HeldPortCase{"KeyingThread", true, false},
                                           HeldPortCase{"PlainThread", false, false},
                                           HeldPortCase{"KeyingThreadWithAHandlerOfItsOwn", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RealDevices, ToneDevicesThatAreNotOnesAreReported) {
  testing_support::TempDir dir;
  const std::string plainFile = (dir / "plain").string();
  std::ofstream(plainFile) << "not a device";

  const ToneOutput speaker = OpenPcSpeaker({(dir / "missing").string(), plainFile});
  EXPECT_EQ(speaker.Backend, nullptr);
  EXPECT_THAT(speaker.Problem, HasSubstr("missing: no such device; load the pcspkr module"));
  EXPECT_EQ(OpenPcSpeaker({}).Problem,
            "no PC-speaker input device; load the pcspkr module (sudo modprobe pcspkr)");

  const ToneOutput console = OpenConsoleBeep({plainFile});
  EXPECT_EQ(console.Backend, nullptr);
  EXPECT_EQ(console.Problem, plainFile + ": not a console; choose another [sound] output in vorel.ini");
}

TEST(RealDevices, PcSpeakerIsFoundByItsLinkOrItsToneCapability) {
  namespace fs = std::filesystem;
  testing_support::TempDir root;
  const fs::path dev = root / "input";
  const fs::path sys = root / "sys";
  fs::create_directories(dev / "by-path");
  for (const char* node : {"event0", "event3", "event5", "event7"}) std::ofstream(dev / node).put('\n');
  fs::create_symlink("../event5", dev / "by-path" / "platform-pcspkr-event-spkr");
  fs::create_symlink("../event0", dev / "by-path" / "pci-0000:00:14.0-usb-0:1:1.0-event-kbd");
  const auto capability = [&](const char* node, const char* snd) {
    fs::create_directories(sys / node / "device" / "capabilities");
    std::ofstream(sys / node / "device" / "capabilities" / "snd") << snd << "\n";
  };
  capability("event0", "0");
  capability("event3", "2");  // SND_BELL only
  capability("event5", "6");  // SND_BELL and SND_TONE, also found by its link
  capability("event7", "4");  // SND_TONE

  EXPECT_THAT(PcSpeakerCandidates(dev, sys),
              ElementsAre(fs::canonical(dev / "event5").string(), (dev / "event7").string()));
}

}  // namespace
}  // namespace vorel::hw
