/*
 * Runs PortLines, which switches the key and PTT lines of a port, against recording devices and
 * checks the calls it makes and their order. A test usually prepares the fixture's settings,
 * device map and bench, builds a driver through Use or OpenPort, switches lines, and compares the
 * log, the registers and the results. A serial port is switched only while held, whereas a
 * parallel port that is not held is claimed for the one switch and released again. Failures are
 * injected by naming a path to refuse or a call to fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "FakeDevices.h"
#include "hw/lines/PortLines.h"

namespace vorel::hw {
namespace {

using namespace lines;  // NOLINT: the backends under test

using testing::DeviceBench;
using ::testing::ElementsAre;
using testing::FakeDevices;
using ::testing::IsEmpty;
using testing::Registers;

class PortLinesTest : public ::testing::Test {
 protected:
  // The log from the entry after the last one present now.
  std::vector<std::string> LogSince(std::size_t mark) const {
    // mark has to be a size this log had earlier; after the log is cleared, an old mark may point
    // past its end.
    return {Bench.Log.begin() + static_cast<std::ptrdiff_t>(mark), Bench.Log.end()};
  }

  // The lines of the port PortNumber names; the port held before is let go.
  void Use(std::uint8_t portNumber) {
    // The new driver is stored before it opens anything, so the old one's switching off and
    // closing enter the log ahead of the new one's first call.
    Driver = std::make_unique<PortLines>(settings::PortRef::Of(portNumber), Config, Devices);
    Driver->TakeRunSettings(Settings);
  }
  // Builds the reference from kind and number directly, not through PortRef::Of, so a test can ask
  // for COM0 or LPT17.
  bool OpenPort(bool parallel, std::uint8_t n, DeviceSetIn setIn = DeviceSetIn::SettingsFile) {
    using Kind = settings::PortRef::Kind;
    Driver = std::make_unique<PortLines>(settings::PortRef{parallel ? Kind::Parallel : Kind::Serial, n}, Config,
                                         Devices, setIn);
    Driver->TakeRunSettings(Settings);
    return Driver->Open();
  }

  settings::KeyerSettings Settings;
  settings::SideConfig Config;
  DeviceBench Bench;
  FakeDevices Devices{Bench};
  // Declared last and so destroyed first: the driver's destructor still switches lines and closes
  // through Devices, which write to Bench. Until a test replaces it, this is LPT1, number 20, not
  // opened.
  std::unique_ptr<PortLines> Driver = std::make_unique<PortLines>(settings::PortRef::Of(20), Config, Devices);
};

// --- serial path ---

struct SerialCase {
  // With false the key is RTS and the PTT is DTR; true exchanges them. It is set before OpenPort,
  // which hands the settings to the driver.
  bool SwapLines;
  const char* KeyOn;
  const char* PttOn;
};

class SerialLines : public PortLinesTest, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(SerialLines, KeyAndPttDriveTheirOwnLineOnly) {
  Settings.SwapLines = GetParam().SwapLines;
  ASSERT_TRUE(OpenPort(false, 3));
  const std::size_t mark = Bench.Log.size();
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_THAT(LogSince(mark), ElementsAre(GetParam().KeyOn));
  EXPECT_TRUE(Driver->SetPttLine(true).Ok());
  EXPECT_THAT(LogSince(mark + 1), ElementsAre(GetParam().PttOn));
}

INSTANTIATE_TEST_SUITE_P(Table, SerialLines,
                         ::testing::Values(SerialCase{false, "rts on", "dtr on"},
                                           SerialCase{true, "dtr on", "rts on"}));

// The fake raises both lines on open, as a real port does, so a call placed before the drop would
// leave key and PTT up longer. The read at the end checks that they fell. 7 is the fake's handle
// while it is open.
TEST_F(PortLinesTest, OpeningDropsRtsAndDtrInTheVeryNextCall) {
  ASSERT_TRUE(OpenPort(false, 3));
  EXPECT_THAT(Bench.Log, ElementsAre("open /dev/ttyS2", "rts+dtr off", "hupcl", "get"));
  EXPECT_EQ(Driver->CommId(), 7);
  EXPECT_EQ(Driver->HeldDevice(), "/dev/ttyS2");
  EXPECT_EQ(Driver->FailureReason(), "");
}

TEST_F(PortLinesTest, DeviceComesFromVorelIni) {
  Config.SetPortDevice("COM2", "/dev/ttyUSB0");
  ASSERT_TRUE(OpenPort(false, 2));
  EXPECT_EQ(Bench.Log.front(), "open /dev/ttyUSB0");
}

// Goes through three ways of not holding a port: never opened, refused, and closed again. In each,
// switching reports success without a device call.
TEST_F(PortLinesTest, SerialLineCallsWithoutAHeldDeviceChangeNothing) {
  Use(1);
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_TRUE(Driver->SetPttLine(true).Ok());
  EXPECT_THAT(Bench.Log, IsEmpty());

  Bench.Refuse["/dev/ttyS0"] = {DeviceError::Busy, {}};
  EXPECT_FALSE(OpenPort(false, 1));
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok()) << "a serial port not held has no line to switch";
  EXPECT_THAT(Bench.Log, ElementsAre("open /dev/ttyS0"));

  Bench.Refuse.clear();
  ASSERT_TRUE(OpenPort(false, 1));
  ASSERT_TRUE(Driver->Close().Ok());
  const std::size_t mark = Bench.Log.size();
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_TRUE(Driver->SetPttLine(false).Ok());
  EXPECT_THAT(LogSince(mark), IsEmpty());
}

TEST_F(PortLinesTest, ReleaseClosesAndKeepsCommId) {
  Use(1);
  EXPECT_FALSE(Driver->Close().Ok()) << "nothing held";
  ASSERT_TRUE(OpenPort(false, 1));
  const std::int16_t id = Driver->CommId();
  EXPECT_TRUE(Driver->Close().Ok());
  EXPECT_EQ(Bench.Log.back(), "close");
  // The fake's handle turns to -1 once closed, so the id has to be one the driver stored at the
  // open.
  EXPECT_EQ(Driver->CommId(), id);
  EXPECT_EQ(Driver->HeldDevice(), "");
  EXPECT_FALSE(Driver->Close().Ok());
}

// Swapping makes the order visible: the key is DTR here, so seeing dtr off first shows that the
// order follows the role, not the line.
TEST_F(PortLinesTest, DestructionDropsKeyThenPttThenCloses) {
  Settings.SwapLines = true;
  ASSERT_TRUE(OpenPort(false, 1));
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_TRUE(Driver->SetPttLine(true).Ok());
  const std::size_t mark = Bench.Log.size();
  Driver.reset();
  EXPECT_THAT(LogSince(mark), ElementsAre("dtr off", "rts off", "close"));
}

TEST_F(PortLinesTest, OpeningAgainSwitchesOffAndClosesTheHeldDeviceFirst) {
  ASSERT_TRUE(OpenPort(false, 1));
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  const std::size_t mark = Bench.Log.size();
  ASSERT_TRUE(OpenPort(false, 2));
  // Both lines are dropped although only the key was raised.
  EXPECT_THAT(LogSince(mark),
              ElementsAre("rts off", "dtr off", "close", "open /dev/ttyS1", "rts+dtr off", "hupcl", "get"));
}

// --- open failures ---

struct FailureCase {
  bool Parallel;
  std::uint8_t Number;
  const char* Device;  // mapped in vorel.ini
  DeviceError Error;
  // The negated errno that goes with Error, such as -ENOENT for NotFound.
  std::int16_t CommId;
  const char* Reason;
};

class OpenFailures : public PortLinesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailures, ReturnFalseWithANegativeCommIdAndAReason) {
  const FailureCase& c = GetParam();
  const std::string name = std::string(c.Parallel ? "LPT" : "COM") + std::to_string(c.Number);
  Config.SetPortDevice(name, c.Device);
  // Every row supplies this text, but only the reason for DeviceError::Other shows it; the other
  // kinds have their own wording.
  Bench.Refuse[c.Device] = {c.Error, "Input/output error"};

  EXPECT_FALSE(OpenPort(c.Parallel, c.Number));
  EXPECT_EQ(Driver->CommId(), c.CommId);
  EXPECT_EQ(Driver->FailureReason(), c.Reason);
  EXPECT_EQ(Driver->HeldDevice(), "");
  EXPECT_EQ(Bench.Log.size(), 1u) << "only the open was tried";
}

// The windows show the reason beside the port dialog's Device box: the same
// reason, sending the user there instead of into vorel.ini.
TEST_P(OpenFailures, InTheWindowsPointToThePortDialog) {
  const FailureCase& c = GetParam();
  const std::string name = std::string(c.Parallel ? "LPT" : "COM") + std::to_string(c.Number);
  Config.SetPortDevice(name, c.Device);
  Bench.Refuse[c.Device] = {c.Error, "Input/output error"};

  EXPECT_FALSE(OpenPort(c.Parallel, c.Number, DeviceSetIn::PortDialog));
  std::string expected = c.Reason;
  const std::string inFile = "set " + name + " in the [ports] section of vorel.ini";
  // Only the phrase about vorel.ini is exchanged. The permission rows lack it, so they expect the
  // same text in both places.
  if (const std::size_t at = expected.find(inFile); at != std::string::npos) {
    expected.replace(at, inFile.size(), "choose another device for " + name + " in Setup > Port");
  }
  EXPECT_EQ(Driver->FailureReason(), expected);
  EXPECT_EQ(Driver->FailureReason().find("vorel.ini"), std::string::npos);
}

// The advice depends on the error and on the kind of port: a denied serial device points to the
// dialout group, a parallel one to lp, and a missing parallel port to the ppdev module.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailures,
    ::testing::Values(
        FailureCase{false, 3, "/dev/ttyS2", DeviceError::NotFound, -ENOENT,
                    "/dev/ttyS2: no such device; set COM3 in the [ports] section of vorel.ini "
                    "(vorel-cli probe lists the candidates)"},
        FailureCase{false, 1, "/nonexistent/ttyUSB0", DeviceError::PermissionDenied, -EACCES,
                    "/nonexistent/ttyUSB0: permission denied; add your user to the dialout group and log in "
                    "again"},
        FailureCase{false, 2, "/dev/ttyS1", DeviceError::Busy, -EBUSY,
                    "/dev/ttyS1: busy, in use by another program; close that program or set COM2 in the "
                    "[ports] section of vorel.ini"},
        FailureCase{false, 4, "/tmp/notatty", DeviceError::WrongKind, -ENOTTY,
                    "/tmp/notatty: not a serial port; set COM4 in the [ports] section of vorel.ini"},
        FailureCase{false, 5, "/dev/ttyS4", DeviceError::Other, -EIO,
                    "/dev/ttyS4: Input/output error; set COM5 in the [ports] section of vorel.ini"},
        FailureCase{true, 1, "/dev/parport0", DeviceError::NotFound, -ENOENT,
                    "/dev/parport0: no such device; load the ppdev module (sudo modprobe ppdev) or set LPT1 "
                    "in the [ports] section of vorel.ini"},
        FailureCase{true, 2, "/nonexistent/parport1", DeviceError::PermissionDenied, -EACCES,
                    "/nonexistent/parport1: permission denied; add your user to the lp group and log in "
                    "again"}));

// --- a serial device that opens but cannot be trusted with the lines ---

struct SettleCase {
  const char* FailingCall;  // the call that fails, or "" for none
  int Error;
  // The fake adds these bits to what it reads back, so the drop call succeeds and yet the lines
  // still show as up.
  int StuckLines;  // lines that stay up whatever is asked
  std::int16_t CommId;
  const char* Reason;
  std::vector<std::string> Log;
};

class SettleFailures : public PortLinesTest, public ::testing::WithParamInterface<SettleCase> {};

// The open itself succeeds in these rows, so the driver has a device to give back and close ends
// each log.
TEST_P(SettleFailures, CloseTheDeviceAndRefuseIt) {
  const SettleCase& c = GetParam();
  if (*c.FailingCall != '\0') Bench.Fail[c.FailingCall] = c.Error;
  Bench.StuckLines = c.StuckLines;

  EXPECT_FALSE(OpenPort(false, 1));
  EXPECT_EQ(Driver->FailureReason(), c.Reason);
  EXPECT_EQ(Driver->CommId(), c.CommId);
  EXPECT_EQ(Driver->HeldDevice(), "");
  EXPECT_THAT(Bench.Log, ::testing::ElementsAreArray(c.Log));

  const std::size_t mark = Bench.Log.size();
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_THAT(LogSince(mark), IsEmpty()) << "a refused device is not held";
}

constexpr const char* IoError =
    "/dev/ttyS0: Input/output error; set COM1 in the [ports] section of vorel.ini";

// The errno decides the wording: ENOTTY on the drop or EINVAL on the read means that there are no
// such lines, while EIO gets the general reason. Stuck lines bring no errno, so the driver reports
// -EIO for them. A log ends with the failing call and the close, which shows that no later step is
// tried.
INSTANTIATE_TEST_SUITE_P(
    Table, SettleFailures,
    ::testing::Values(
        SettleCase{"rts+dtr off", ENOTTY, 0, -ENOTTY, "/dev/ttyS0 has no RTS/DTR control lines",
                   {"open /dev/ttyS0", "rts+dtr off", "close"}},
        SettleCase{"get", EINVAL, 0, -EINVAL, "/dev/ttyS0 has no RTS/DTR control lines",
                   {"open /dev/ttyS0", "rts+dtr off", "hupcl", "get", "close"}},
        SettleCase{"rts+dtr off", EIO, 0, -EIO, IoError, {"open /dev/ttyS0", "rts+dtr off", "close"}},
        SettleCase{"get", EIO, 0, -EIO, IoError, {"open /dev/ttyS0", "rts+dtr off", "hupcl", "get", "close"}},
        SettleCase{"", 0, TIOCM_DTR, -EIO, "/dev/ttyS0: RTS/DTR did not fall",
                   {"open /dev/ttyS0", "rts+dtr off", "hupcl", "get", "close"}},
        SettleCase{"", 0, TIOCM_RTS | TIOCM_DTR, -EIO, "/dev/ttyS0: RTS/DTR did not fall",
                   {"open /dev/ttyS0", "rts+dtr off", "hupcl", "get", "close"}},
        // Without HUPCL a crash would leave the lines as they were.
        SettleCase{"hupcl", EIO, 0, -EIO, IoError, {"open /dev/ttyS0", "rts+dtr off", "hupcl", "close"}},
        // The lines answered, so a termios refusal is not a missing line.
        SettleCase{"hupcl", EINVAL, 0, -EINVAL,
                   "/dev/ttyS0: Invalid argument; set COM1 in the [ports] section of vorel.ini",
                   {"open /dev/ttyS0", "rts+dtr off", "hupcl", "close"}}));

TEST_F(PortLinesTest, ARefusedDeviceIsTakenOnceItsLinesAnswer) {
  Bench.Fail["rts+dtr off"] = ENOTTY;
  ASSERT_FALSE(OpenPort(false, 1));
  Bench.Fail.clear();
  Bench.Log.clear();
  // Opens the same driver again, where OpenPort would build a new one, so the reason and negative
  // id of the first attempt have to be replaced.
  ASSERT_TRUE(Driver->Open()) << Driver->FailureReason();
  EXPECT_EQ(Driver->FailureReason(), "");
  EXPECT_EQ(Driver->CommId(), 7);
  EXPECT_THAT(Bench.Log, ElementsAre("open /dev/ttyS0", "rts+dtr off", "hupcl", "get"));
}

// A number outside the range is refused before any open, hence the empty log. COM16 is inside it
// but has no default device, so it fails with another reason until one is mapped.
TEST_F(PortLinesTest, PortNumbersOutsideOneToSixteenAreRefused) {
  EXPECT_FALSE(OpenPort(false, 0));
  EXPECT_EQ(Driver->FailureReason(), "COM0: no such port; choose COM1 to COM9, LPT1 or LPT2");
  EXPECT_FALSE(OpenPort(true, 17));
  EXPECT_EQ(Driver->FailureReason(), "LPT17: no such port; choose COM1 to COM9, LPT1 or LPT2");
  EXPECT_LT(Driver->CommId(), 0);
  EXPECT_THAT(Bench.Log, IsEmpty());

  EXPECT_FALSE(OpenPort(false, 16)) << "COM10 and up have no default device";
  EXPECT_EQ(Driver->FailureReason(), "COM16: no device set; set COM16 in the [ports] section of vorel.ini");
  Config.SetPortDevice("COM16", "/dev/ttyUSB3");
  EXPECT_TRUE(OpenPort(false, 16));
}

// --- parallel path ---

TEST_F(PortLinesTest, ParallelLinesReadModifyWriteTheDataRegister) {
  // The high bits have to survive: 0xF0 becomes 0xF1 with the key on DB0, 0xF3 with the PTT on
  // DB1, and 0xF2 once the key is off. Reading before each write keeps bits that another program
  // changed in between.
  Bench.Ports["/dev/parport0"].Data = 0xF0;
  ASSERT_TRUE(OpenPort(true, 1));
  const std::size_t mark = Bench.Log.size();
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_TRUE(Driver->SetPttLine(true).Ok());
  EXPECT_TRUE(Driver->SetKeyLine(false).Ok());
  EXPECT_THAT(LogSince(mark), ElementsAre("read data", "write data 0xf1", "read data", "write data 0xf3",
                                          "read data", "write data 0xf2"));
  EXPECT_EQ(Bench.Ports["/dev/parport0"].Control, 0) << "the control register is not touched";
}

// The bits held on are read back from the data register of the held port.
TEST_F(PortLinesTest, TheCheckOfAHeldParallelPortReadsTheDataRegister) {
  struct Case {
    const char* Name;
    bool Key;
    bool Ptt;
    std::uint8_t DataAfter;  // what another program left in the register
    int ReadError;
    const char* Error;  // "" when the check passes
  };
  // A cleared bit counts only if the driver holds it on. 0x02 lacks DB0 while the key is held and
  // fails; 0x01 lacks DB1 but passes, as the PTT is off. In the last row the data would pass, so
  // the error comes from the read alone.
  const Case cases[] = {
      {"both held", true, true, 0x03, 0, ""},
      {"DB0 cleared by another program", true, true, 0x02, 0, "DB0 fell while held on"},
      {"DB1 cleared, only the key held", true, false, 0x01, 0, ""},
      {"DB1 cleared under the PTT", false, true, 0x00, 0, "DB1 fell while held on"},
      {"port gone", true, false, 0x01, ENODEV, "No such device"},
  };
  for (const Case& c : cases) {
    // Clears the log, registers and injected failures of the previous case. That case's driver is
    // destroyed later, inside OpenPort, so its calls land in the fresh log ahead of mark and no
    // longer fail.
    Bench = {};
    ASSERT_TRUE(OpenPort(true, 1));
    ASSERT_TRUE(Driver->SetKeyLine(c.Key).Ok());
    ASSERT_TRUE(Driver->SetPttLine(c.Ptt).Ok());
    // The register and the read failure are set after the switching, because the switches read and
    // write this register themselves.
    Bench.Ports["/dev/parport0"].Data = c.DataAfter;
    if (c.ReadError != 0) Bench.Fail["read data"] = c.ReadError;
    const std::size_t mark = Bench.Log.size();
    const LineResult held = Driver->CheckHeld();
    EXPECT_THAT(LogSince(mark), ElementsAre("read data")) << c.Name;
    EXPECT_EQ(held.Error, c.Error) << c.Name;
    EXPECT_EQ(held.Device, held.Ok() ? "" : "/dev/parport0") << c.Name;
  }
  Bench = {};
  Use(21);
  ASSERT_TRUE(Driver->SetKeyLine(true).Ok());
  const std::size_t mark = Bench.Log.size();
  EXPECT_TRUE(Driver->CheckHeld().Ok());
  EXPECT_THAT(LogSince(mark), IsEmpty()) << "a port not held is not claimed for the check";
}

TEST_F(PortLinesTest, OpeningLpt2DrivesLpt2Only) {
  Bench.Ports["/dev/parport0"].Data = 0xFF;
  Bench.Ports["/dev/parport1"].Data = 0xFF;
  ASSERT_TRUE(OpenPort(true, 2));
  EXPECT_TRUE(Driver->SetKeyLine(false).Ok());
  EXPECT_TRUE(Driver->SetPttLine(false).Ok());
  // 0xFF without DB0 and DB1 is 0xFC. LPT1 starts at the same value, so a write to the wrong port
  // would show.
  EXPECT_EQ(Bench.Ports["/dev/parport1"].Data, 0xFC);
  EXPECT_EQ(Bench.Ports["/dev/parport0"].Data, 0xFF);
}

// Unlike a serial port, a parallel one that is not held is claimed, read, written and released
// within the one call. Its register starts at 0, so the key alone gives 0x01.
TEST_F(PortLinesTest, ParallelLinesSwitchWithoutAHeldDevice) {
  Use(21);
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_THAT(Bench.Log, ElementsAre("claim /dev/parport1 without waiting", "read data", "write data 0x01",
                                     "release /dev/parport1"));
  EXPECT_EQ(Driver->HeldDevice(), "");

  Bench.Log.clear();
  // With the claim refused no register call follows, and the result names the device and the
  // cause.
  Bench.Refuse["/dev/parport1"] = {DeviceError::Busy, {}};
  const LineResult busy = Driver->SetPttLine(true);
  EXPECT_THAT(Bench.Log, ElementsAre("claim /dev/parport1 without waiting"))
      << "a port that cannot be claimed at once is left alone";
  EXPECT_EQ(busy.Device, "/dev/parport1");
  EXPECT_THAT(busy.Error, ::testing::HasSubstr("busy"));
}

// One numbering covers both kinds: 3 is COM3, 20 and 21 are LPT1 and LPT2, and 0 is no port. A
// base of 0 means that the number has no parallel base address.
TEST(PortRef, LptBasesAreThoseOfLptOneAndTwoOnly) {
  EXPECT_EQ(settings::PortRef::Of(20).LptBase(), 0x378);
  EXPECT_EQ(settings::PortRef::Of(21).LptBase(), 0x278);
  EXPECT_EQ(settings::PortRef::Of(22).LptBase(), 0);
  EXPECT_EQ(settings::PortRef::Of(3).LptBase(), 0);
  EXPECT_EQ(settings::PortRef::Of(3).Name(), "COM3");
  EXPECT_EQ(settings::PortRef::Of(21).Name(), "LPT2");
  EXPECT_TRUE(settings::PortRef::Of(0).IsNone());
}

TEST_F(PortLinesTest, AFailedSwitchNamesTheDeviceAndTheError) {
  ASSERT_TRUE(OpenPort(false, 1));
  // Only this exact call fails. The PTT is dtr on, so it still goes through after the key has
  // failed.
  Bench.Fail["rts on"] = EIO;
  const LineResult key = Driver->SetKeyLine(true);
  EXPECT_EQ(key.Device, "/dev/ttyS0");
  EXPECT_EQ(key.Error, "Input/output error");
  EXPECT_TRUE(Driver->SetPttLine(true).Ok()) << "the other line is its own call";
}

struct PinCase {
  std::uint8_t Op;
  std::uint8_t Value;
  std::uint8_t Data;     // after, from 0x5A
  std::uint8_t Control;  // after, from 0x05
  bool Touched;          // the port was claimed at all
};

class PinOps : public PortLinesTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PinOps, ChangeOnlyTheirBit) {
  const PinCase& c = GetParam();
  Registers& lpt1 = Bench.Ports["/dev/parport0"];
  // Mixed bits in both registers, 0101 1010 and 0000 0101, let a change to a neighbouring bit
  // show. The driver is the fixture's unopened LPT1, so an accepted op has to claim the port
  // itself.
  lpt1 = {0x5A, 0x05};
  EXPECT_TRUE(Driver->LptPinOp(c.Op, c.Value).Ok());
  EXPECT_EQ(testing::Hex(lpt1.Data), testing::Hex(c.Data));
  EXPECT_EQ(testing::Hex(lpt1.Control), testing::Hex(c.Control));
  EXPECT_EQ(!Bench.Log.empty(), c.Touched);
}

// Ops 2, 3, 4 and 9 act on the data bit numbered op minus 2: op 4 with 1 turns 0x5A into 0x5E. Ops
// 0, 14 and 16 act on control bits 0, 1 and 2, so op 14 with 1 turns 0x05 into 0x07. The rows
// marked false, with an unknown op or a bit value above 1, still return success but leave the port
// unclaimed.
INSTANTIATE_TEST_SUITE_P(
    Table, PinOps,
    ::testing::Values(PinCase{0, 0, 0x5A, 0x04, true},                                   // strobe clear
                      PinCase{0, 1, 0x5A, 0x05, true},                                   // strobe already set
                      PinCase{1, 0xA5, 0xA5, 0x05, true},                                // whole byte
                      PinCase{1, 0, 0x00, 0x05, true}, PinCase{2, 1, 0x5B, 0x05, true},  // DB0
                      PinCase{3, 0, 0x58, 0x05, true},                                   // DB1
                      PinCase{4, 1, 0x5E, 0x05, true}, PinCase{9, 0, 0x5A, 0x05, true},  // DB7 already clear
                      PinCase{9, 1, 0xDA, 0x05, true}, PinCase{14, 1, 0x5A, 0x07, true},  // control bit 1
                      PinCase{16, 0, 0x5A, 0x01, true},                                   // control bit 2
                      PinCase{2, 2, 0x5A, 0x05, false},                                   // neither 0 nor 1
                      PinCase{14, 255, 0x5A, 0x05, false}, PinCase{10, 1, 0x5A, 0x05, false},
                      PinCase{12, 1, 0x5A, 0x05, false}, PinCase{13, 0, 0x5A, 0x05, false},
                      PinCase{15, 1, 0x5A, 0x05, false}, PinCase{17, 1, 0x5A, 0x05, false},
                      PinCase{255, 0, 0x5A, 0x05, false}));

// Op 1 replaces all eight bits, so nothing of the old byte has to be kept and no read is needed.
TEST_F(PortLinesTest, WholeByteOpWritesWithoutReading) {
  EXPECT_TRUE(Driver->LptPinOp(1, 0xA5).Ok());
  EXPECT_THAT(Bench.Log, ElementsAre("claim /dev/parport0 without waiting", "write data 0xa5", "release /dev/parport0"));
}

// With both bits up the register holds 0x03: dropping the key leaves 0x02, then dropping the PTT
// leaves 0x00. The release comes last because the writes need the claim.
TEST_F(PortLinesTest, DestructionClearsBothParallelLinesOfTheHeldPort) {
  ASSERT_TRUE(OpenPort(true, 1));
  EXPECT_TRUE(Driver->SetKeyLine(true).Ok());
  EXPECT_TRUE(Driver->SetPttLine(true).Ok());
  Bench.Log.clear();
  Driver.reset();
  EXPECT_THAT(Bench.Log, ElementsAre("read data", "write data 0x02", "read data", "write data 0x00",
                                     "release /dev/parport0"));
}

}  // namespace
}  // namespace vorel::hw
