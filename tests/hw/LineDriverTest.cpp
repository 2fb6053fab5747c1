/*
 * Runs a LineDriver against recording fakes and checks the exact device calls it makes, the CommId
 * and LptBase it leaves in Run, and the reason it gives for a failed open. The fixture owns the
 * settings, the bench and one driver; a test changes Settings, Config or Bench, calls the driver,
 * then compares Bench.Log or its tail. Serial lines need an opened device, while parallel lines
 * and pins can claim their port for a single operation. Tables cover line swapping, open failures
 * and pin operations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "FakeDevices.h"
#include "hw/LineDriver.h"

namespace vorel::hw {
namespace {

using testing::DeviceBench;
using ::testing::ElementsAre;
using testing::FakeDevices;
using ::testing::IsEmpty;
using testing::Registers;

class LineDriverTest : public ::testing::Test {
 protected:
  // The log from the entry after the last one present now.
  std::vector<std::string> LogSince(std::size_t mark) const {
    // The mark is a log size taken earlier, so it is also the index of the next entry. It must not
    // exceed the present size, or the range would start past the end.
    return {Bench.Log.begin() + static_cast<std::ptrdiff_t>(mark), Bench.Log.end()};
  }

  settings::KeyerSettings Settings;
  settings::RunState Run;
  settings::SideConfig Config;
  // Must outlive Devices and Driver: the fakes keep a reference to it and still write to its log
  // while the driver is destroyed.
  DeviceBench Bench;
  FakeDevices Devices{Bench};
  // Declared last, so it is built from the finished members above and destroyed before them. Tests
  // change Settings and Config after this point and expect the driver to see the change.
  std::unique_ptr<LineDriver> Driver = std::make_unique<LineDriver>(Settings, Run, Config, Devices);
};

// --- serial path ---

struct SerialCase {
  // False puts the key on RTS and PTT on DTR; true exchanges them.
  bool SwapLines;
  const char* KeyOn;
  const char* PttOn;
};

class SerialLines : public LineDriverTest, public ::testing::WithParamInterface<SerialCase> {};

// An exact match on the log proves that switching one line makes one call and leaves the other
// line alone. The key call adds a single entry, so the PTT entry starts at mark + 1.
TEST_P(SerialLines, KeyAndPttDriveTheirOwnLineOnly) {
  Settings.SwapLines = GetParam().SwapLines;
  Settings.PortNumber = 3;
  ASSERT_TRUE(Driver->OpenPort(false, 3));
  const std::size_t mark = Bench.Log.size();
  Driver->SetKeyLine(true);
  EXPECT_THAT(LogSince(mark), ElementsAre(GetParam().KeyOn));
  Driver->SetPttLine(true);
  EXPECT_THAT(LogSince(mark + 1), ElementsAre(GetParam().PttOn));
}

INSTANTIATE_TEST_SUITE_P(Table, SerialLines,
                         ::testing::Values(SerialCase{false, "rts on", "dtr on"},
                                           SerialCase{true, "dtr on", "rts on"}));

// The fake raises RTS and DTR on open, as a real port does, so a call between the open and the
// clearing would lengthen the time the transmitter lines are up. COM3 maps to ttyS2 because device
// numbers start at 0, and 7 is the handle FakeSerial reports while open.
TEST_F(LineDriverTest, OpeningDropsRtsAndDtrInTheVeryNextCall) {
  Settings.PortNumber = 3;
  ASSERT_TRUE(Driver->OpenPort(false, 3));
  EXPECT_THAT(Bench.Log, ElementsAre("open /dev/ttyS2", "rts+dtr off"));
  EXPECT_EQ(Run.CommId, 7);
  EXPECT_EQ(Driver->HeldDevice(), "/dev/ttyS2");
  EXPECT_EQ(Driver->FailureReason(), "");
}

// A mapping in Config wins over the default, which for COM2 would be /dev/ttyS1. It is set after
// the driver was built, so the driver has to look it up when opening.
TEST_F(LineDriverTest, DeviceComesFromVorelIni) {
  Config.SetPortDevice("COM2", "/dev/ttyUSB0");
  ASSERT_TRUE(Driver->OpenPort(false, 2));
  EXPECT_EQ(Bench.Log.front(), "open /dev/ttyUSB0");
}

// Covers three ways to hold nothing: never opened, open refused, and opened then released. In
// each, a serial line call must not reach the device.
TEST_F(LineDriverTest, SerialLineCallsWithoutAHeldDeviceChangeNothing) {
  Settings.PortNumber = 1;
  Driver->SetKeyLine(true);
  Driver->SetPttLine(true);
  EXPECT_THAT(Bench.Log, IsEmpty());

  // The fake logs the open before refusing it, so one entry is expected below and a line call
  // would show up as a second.
  Bench.Refuse["/dev/ttyS0"] = {DeviceError::Busy, {}};
  EXPECT_FALSE(Driver->OpenPort(false, 1));
  Driver->SetKeyLine(true);
  EXPECT_THAT(Bench.Log, ElementsAre("open /dev/ttyS0"));

  Bench.Refuse.clear();
  ASSERT_TRUE(Driver->OpenPort(false, 1));
  ASSERT_TRUE(Driver->ReleasePort());
  const std::size_t mark = Bench.Log.size();
  Driver->SetKeyLine(true);
  Driver->SetPttLine(false);
  EXPECT_THAT(LogSince(mark), IsEmpty());
}

// CommId stays at its old value after a release, so a CommId of 0 or more does not prove that a
// port is held; HeldDevice does. Releasing with nothing held returns false, the second time as
// well as the first.
TEST_F(LineDriverTest, ReleaseClosesAndKeepsCommId) {
  EXPECT_FALSE(Driver->ReleasePort()) << "nothing held";
  ASSERT_TRUE(Driver->OpenPort(false, 1));
  const std::int16_t id = Run.CommId;
  EXPECT_TRUE(Driver->ReleasePort());
  EXPECT_EQ(Bench.Log.back(), "close");
  EXPECT_EQ(Run.CommId, id);
  EXPECT_EQ(Driver->HeldDevice(), "");
  EXPECT_FALSE(Driver->ReleasePort());
}

// The lines are swapped on purpose: the key is then DTR, so "dtr off" coming first shows that the
// order follows key and PTT, not a fixed RTS and DTR order.
TEST_F(LineDriverTest, DestructionDropsKeyThenPttThenCloses) {
  Settings.PortNumber = 1;
  Settings.SwapLines = true;
  ASSERT_TRUE(Driver->OpenPort(false, 1));
  Driver->SetKeyLine(true);
  Driver->SetPttLine(true);
  const std::size_t mark = Bench.Log.size();
  Driver.reset();
  EXPECT_THAT(LogSince(mark), ElementsAre("dtr off", "rts off", "close"));
}

// Both lines are switched off although just the key was raised, and the old device is closed
// before the new one is opened. Otherwise the first port could stay keyed while the driver works
// on the second.
TEST_F(LineDriverTest, OpeningAgainSwitchesOffAndClosesTheHeldDeviceFirst) {
  Settings.PortNumber = 1;
  ASSERT_TRUE(Driver->OpenPort(false, 1));
  Driver->SetKeyLine(true);
  const std::size_t mark = Bench.Log.size();
  ASSERT_TRUE(Driver->OpenPort(false, 2));
  EXPECT_THAT(LogSince(mark), ElementsAre("rts off", "dtr off", "close", "open /dev/ttyS1", "rts+dtr off"));
}

// --- open failures ---

struct FailureCase {
  // Selects LPT or COM, both for the name mapped in Config and for the open call.
  bool Parallel;
  std::uint8_t Number;
  const char* Device;  // mapped in vorel.ini
  // What the fake device answers to the open.
  DeviceError Error;
  // The negated errno that matches Error, so callers can tell a failure by its sign and its cause
  // by its value.
  std::int16_t CommId;
  const char* Reason;
};

class OpenFailures : public LineDriverTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailures, ReturnFalseWithANegativeCommIdAndAReason) {
  const FailureCase& c = GetParam();
  const std::string name = std::string(c.Parallel ? "LPT" : "COM") + std::to_string(c.Number);
  Config.SetPortDevice(name, c.Device);
  // The same system text goes into each case, but it is expected in the reason for
  // DeviceError::Other alone; the other kinds have wording of their own.
  Bench.Refuse[c.Device] = {c.Error, "Input/output error"};
  // PortNumber counts serial and parallel ports in one range: COM4 is 4, while LPT1 is 19 + 1 = 20
  // and LPT2 is 21.
  Settings.PortNumber = c.Parallel ? static_cast<std::uint8_t>(19 + c.Number) : c.Number;

  EXPECT_FALSE(Driver->OpenPort(c.Parallel, c.Number));
  EXPECT_EQ(Run.CommId, c.CommId);
  EXPECT_EQ(Driver->FailureReason(), c.Reason);
  EXPECT_EQ(Driver->HeldDevice(), "");
  // A failed open leaves nothing to switch off or close, so no call may follow it.
  EXPECT_EQ(Bench.Log.size(), 1u) << "only the open was tried";
}

// The advice depends on the kind of port as well as on the error: a denied serial port points to
// the dialout group and a denied parallel port to lp, and a missing parallel port also suggests
// loading ppdev.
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

// Numbers 0 and 17 are refused before a device is tried, which the empty log shows. Number 16 is
// in range but has no default path, so it fails with a different reason until Config maps it.
TEST_F(LineDriverTest, PortNumbersOutsideOneToSixteenAreRefused) {
  EXPECT_FALSE(Driver->OpenPort(false, 0));
  EXPECT_EQ(Driver->FailureReason(), "COM0: no such port; choose COM1 to COM9, LPT1 or LPT2");
  EXPECT_FALSE(Driver->OpenPort(true, 17));
  EXPECT_EQ(Driver->FailureReason(), "LPT17: no such port; choose COM1 to COM9, LPT1 or LPT2");
  EXPECT_LT(Run.CommId, 0);
  EXPECT_THAT(Bench.Log, IsEmpty());

  EXPECT_FALSE(Driver->OpenPort(false, 16)) << "COM10 and up have no default device";
  EXPECT_EQ(Driver->FailureReason(), "COM16: no device set; set COM16 in the [ports] section of vorel.ini");
  // The same driver succeeds on the next call, so the earlier refusals leave nothing behind that
  // blocks an open.
  Config.SetPortDevice("COM16", "/dev/ttyUSB3");
  EXPECT_TRUE(Driver->OpenPort(false, 16));
}

// --- parallel path ---

TEST_F(LineDriverTest, ParallelLinesReadModifyWriteTheDataRegister) {
  // Number 20 stands for LPT1.
  Settings.PortNumber = 20;
  Bench.Ports["/dev/parport0"].Data = 0xF0;
  ASSERT_TRUE(Driver->OpenPort(true, 1));
  const std::size_t mark = Bench.Log.size();
  Driver->SetKeyLine(true);
  Driver->SetPttLine(true);
  Driver->SetKeyLine(false);
  // The key is bit 0 and PTT bit 1. From 0xF0, key on gives 0xF1, PTT on gives 0xF3 and key off
  // gives 0xF2; the upper four bits survive because each change starts from a fresh read.
  EXPECT_THAT(LogSince(mark), ElementsAre("read data", "write data 0xf1", "read data", "write data 0xf3",
                                          "read data", "write data 0xf2"));
  EXPECT_EQ(Bench.Ports["/dev/parport0"].Control, 0) << "the control register is not touched";
}

// OpenPort must set LptBase itself, since nothing here calls SelectLptBase. Clearing bits 0 and 1
// of 0xFF leaves 0xFC on LPT2, and the untouched 0xFF on LPT1 shows that the writes went to the
// right port.
TEST_F(LineDriverTest, OpeningLpt2SelectsItsBaseBeforeTheReset) {
  Settings.PortNumber = 21;
  Bench.Ports["/dev/parport0"].Data = 0xFF;
  Bench.Ports["/dev/parport1"].Data = 0xFF;
  ASSERT_TRUE(Driver->OpenPort(true, 2));
  EXPECT_EQ(Run.LptBase, 0x278);
  Driver->SetKeyLine(false);
  Driver->SetPttLine(false);
  EXPECT_EQ(Bench.Ports["/dev/parport1"].Data, 0xFC);
  EXPECT_EQ(Bench.Ports["/dev/parport0"].Data, 0xFF);
}

// Unlike a serial line, a parallel line works with nothing held: the call claims the port, changes
// its bit and releases it again.
TEST_F(LineDriverTest, ParallelLinesSwitchWithoutAHeldDevice) {
  Settings.PortNumber = 21;
  Driver->SelectLptBase(2);
  Driver->SetKeyLine(true);
  EXPECT_THAT(Bench.Log,
              ElementsAre("claim /dev/parport1", "read data", "write data 0x01", "release /dev/parport1"));
  EXPECT_EQ(Driver->HeldDevice(), "");

  Bench.Log.clear();
  // After a refused claim there must be no read, write or release, because the port belongs to
  // another holder.
  Bench.Refuse["/dev/parport1"] = {DeviceError::Busy, {}};
  Driver->SetPttLine(true);
  EXPECT_THAT(Bench.Log, ElementsAre("claim /dev/parport1")) << "a port that cannot be claimed is left alone";
}

// Starts from 2 so that an ignored number, which keeps 0x278, can be told from one that falls back
// to LPT1.
TEST_F(LineDriverTest, SelectLptBaseKnowsOnlyOneAndTwo) {
  Driver->SelectLptBase(2);
  EXPECT_EQ(Run.LptBase, 0x278);
  Driver->SelectLptBase(3);
  Driver->SelectLptBase(0);
  EXPECT_EQ(Run.LptBase, 0x278);
  Driver->SelectLptBase(1);
  EXPECT_EQ(Run.LptBase, 0x378);
}

struct PinCase {
  // 0 is control bit 0, 1 the whole data byte, 2 to 9 are data bits 0 to 7, 14 is control bit 1
  // and 16 control bit 2. The other numbers in the table are ignored.
  std::uint8_t Op;
  // For a single bit, 0 clears and 1 sets; another value makes the operation do nothing. Op 1
  // takes the value as the byte to write.
  std::uint8_t Value;
  std::uint8_t Data;     // after, from 0x5A
  std::uint8_t Control;  // after, from 0x05
  bool Touched;          // the port was claimed at all
};

class PinOps : public LineDriverTest, public ::testing::WithParamInterface<PinCase> {};

// Nothing is opened or selected first, so the operations land on LPT1 by default. Both registers
// are compared, so a write to the wrong one fails too.
TEST_P(PinOps, ChangeOnlyTheirBit) {
  const PinCase& c = GetParam();
  // The reference stays valid while the driver uses the bench, since a std::map does not move its
  // elements.
  Registers& lpt1 = Bench.Ports["/dev/parport0"];
  lpt1 = {0x5A, 0x05};
  Driver->LptPinOp(c.Op, c.Value);
  // Compared as text so that a failure prints 0x5b rather than a character.
  EXPECT_EQ(testing::Hex(lpt1.Data), testing::Hex(c.Data));
  EXPECT_EQ(testing::Hex(lpt1.Control), testing::Hex(c.Control));
  EXPECT_EQ(!Bench.Log.empty(), c.Touched);
}

// Data starts as 0101 1010: clearing bit 1 gives 0x58, setting bit 2 gives 0x5E and setting bit 7
// gives 0xDA. Control starts as 0101: setting bit 1 gives 0x07 and clearing bit 2 gives 0x01.
// Cases that ask for the present state still claim the port.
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

// All eight bits are replaced, so there is no old value to keep and no read is needed.
TEST_F(LineDriverTest, WholeByteOpWritesWithoutReading) {
  Driver->LptPinOp(1, 0xA5);
  EXPECT_THAT(Bench.Log, ElementsAre("claim /dev/parport0", "write data 0xa5", "release /dev/parport0"));
}

// Key and PTT on leave 0x03. Destruction clears the key first, giving 0x02, then PTT, giving 0x00,
// and releases the port last, while it still has the right to write.
TEST_F(LineDriverTest, DestructionClearsBothParallelLinesOfTheHeldPort) {
  Settings.PortNumber = 20;
  ASSERT_TRUE(Driver->OpenPort(true, 1));
  Driver->SetKeyLine(true);
  Driver->SetPttLine(true);
  Bench.Log.clear();
  Driver.reset();
  EXPECT_THAT(Bench.Log, ElementsAre("read data", "write data 0x02", "read data", "write data 0x00",
                                     "release /dev/parport0"));
}

}  // namespace
}  // namespace vorel::hw
