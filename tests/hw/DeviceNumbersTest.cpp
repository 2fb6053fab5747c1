// Which devices have modem lines, told from their numbers without opening them.

#include "hw/lines/DeviceNumbers.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace vorel::hw::lines {
namespace {

// Node only labels a failure message and is never looked up, so it can also be a description.
// Major and Minor are the whole input.
struct NumberCase {
  const char* Node;
  std::uint32_t Major, Minor;
  TtyFamily Family;
};

// Pseudo-terminal slaves take 256 minors a major from 136 on: number 2047 is 7 x 256 + 255, thus
// 143:255. Serial ports on major 4 begin at minor 64, so ttyS191 is 64 + 191 = 255. The unknown
// entries at 127 and 144 hold the outer edges of the pseudo-terminal range.
const NumberCase NumberCases[] = {
    {"/dev/pts/0", 136, 0, TtyFamily::PseudoTerminal},
    {"/dev/pts/255", 136, 255, TtyFamily::PseudoTerminal},
    {"/dev/pts/256", 137, 0, TtyFamily::PseudoTerminal},
    {"/dev/pts/2047", 143, 255, TtyFamily::PseudoTerminal},
    {"Unix98 master", 128, 0, TtyFamily::PseudoTerminal},
    {"Unix98 master", 135, 255, TtyFamily::PseudoTerminal},
    {"/dev/ptyp0", 2, 0, TtyFamily::PseudoTerminal},
    {"/dev/ttyp0", 3, 0, TtyFamily::PseudoTerminal},
    {"/dev/ttyp255", 3, 255, TtyFamily::PseudoTerminal},
    {"/dev/ptmx", 5, 2, TtyFamily::PseudoTerminal},
    {"/dev/tty", 5, 0, TtyFamily::ControllingTerminal},
    {"/dev/console", 5, 1, TtyFamily::SystemConsole},
    {"/dev/tty0", 4, 0, TtyFamily::VirtualConsole},
    {"/dev/tty1", 4, 1, TtyFamily::VirtualConsole},
    {"/dev/tty63", 4, 63, TtyFamily::VirtualConsole},
    {"/dev/null", 1, 3, TtyFamily::MemoryDevice},
    {"/dev/zero", 1, 5, TtyFamily::MemoryDevice},
    {"/dev/ttyS0", 4, 64, TtyFamily::SerialPort},
    {"/dev/ttyS191", 4, 255, TtyFamily::SerialPort},
    {"/dev/cua0", 5, 64, TtyFamily::SerialPort},
    {"/dev/ttyUSB0", 188, 0, TtyFamily::SerialPort},
    {"/dev/ttyUSB255", 188, 255, TtyFamily::SerialPort},
    {"/dev/ttyACM0", 166, 0, TtyFamily::SerialPort},
    {"/dev/ttyAMA0", 204, 64, TtyFamily::SerialPort},
    {"/dev/ttyprintk", 5, 3, TtyFamily::Unknown},
    {"next to the Unix98 slaves", 144, 0, TtyFamily::Unknown},
    {"before the Unix98 masters", 127, 0, TtyFamily::Unknown},
    {"a dynamic major (ttyXRUSB)", 240, 0, TtyFamily::Unknown},
};

TEST(DeviceNumbers, FamilyOfEachKnownNode) {
  for (const NumberCase& c : NumberCases) {
    EXPECT_EQ(FamilyOf(c.Major, c.Minor), c.Family) << c.Node << " " << c.Major << ":" << c.Minor;
  }
}

// An unknown device is not reported as lacking modem lines, because its numbers prove nothing
// either way; a driver with a dynamic major may well be a serial port.
TEST(DeviceNumbers, OnlySerialPortsAndUnknownDevicesMayHaveModemLines) {
  struct Case {
    TtyFamily Family;
    bool NoLines;
  };
  const Case cases[] = {
      {TtyFamily::PseudoTerminal, true}, {TtyFamily::ControllingTerminal, true}, {TtyFamily::SystemConsole, true},
      {TtyFamily::VirtualConsole, true}, {TtyFamily::MemoryDevice, true},        {TtyFamily::SerialPort, false},
      {TtyFamily::Unknown, false},
  };
  // The family is cast to int so that a failure prints its number.
  for (const Case& c : cases) EXPECT_EQ(HasNoModemLines(c.Family), c.NoLines) << static_cast<int>(c.Family);
}

// Major 4 is shared by virtual consoles, minors 0 to 63, and serial ports from 64 up, so a slip of
// one at the border would misjudge tty63 or ttyS0.
TEST(DeviceNumbers, EveryMinorOfTheTtyMajorSplitsAtSixtyFour) {
  for (std::uint32_t minor = 0; minor < 256; ++minor) {
    EXPECT_EQ(HasNoModemLines(FamilyOf(4, minor)), minor < 64) << minor;
  }
}

// The nodes of this machine, looked at with stat only: the numbers the table
// holds are the ones the kernel hands out.
TEST(DeviceNumbers, NodesOfThisMachine) {
  int master = -1;
  int slave = -1;
  char name[64] = {};
  // openpty writes the slave's path into name without being told its size; a path such as
  // /dev/pts/2047 is far shorter than 64 bytes.
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  struct stat pty {};
  // Done while both ends are open, since the slave's node goes away with the pair.
  ASSERT_EQ(stat(name, &pty), 0) << name;
  // st_rdev holds the numbers of the device the node stands for; st_dev would be those of the file
  // system it lies in.
  EXPECT_EQ(FamilyOf(major(pty.st_rdev), minor(pty.st_rdev)), TtyFamily::PseudoTerminal) << name;
  close(slave);
  close(master);

  const struct {
    const char* Node;
    TtyFamily Family;
  } nodes[] = {
      {"/dev/null", TtyFamily::MemoryDevice},
      {"/dev/tty", TtyFamily::ControllingTerminal},
      {"/dev/ptmx", TtyFamily::PseudoTerminal},
  };
  for (const auto& node : nodes) {
    struct stat st {};
    // stat follows links, so /dev/ptmx may be a link and still be judged by its target. A node
    // that is missing or is no character device is skipped, not failed.
    if (stat(node.Node, &st) != 0 || !S_ISCHR(st.st_mode)) continue;  // a container may lack it
    EXPECT_EQ(FamilyOf(major(st.st_rdev), minor(st.st_rdev)), node.Family) << node.Node;
  }
}

}  // namespace
}  // namespace vorel::hw::lines
