// Looking at devices without opening them, as vorel-cli probe and the port
// dialog do: an open would raise a serial port's DTR and RTS.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "hw/lines/DeviceCandidates.h"
#include "hw/DeviceError.h"
#include "hw/UniqueFd.h"
#include "support/TempDir.h"

namespace vorel::hw {
namespace {

using namespace lines;  // NOLINT: the backends under test

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Creates a file of one byte. The temporary stream closes at the end of the statement, so the file
// is complete on return; the directory must exist already, as a failed open is not reported.
void Touch(const fs::path& path) {
  std::ofstream(path).put('\n');
}

TEST(DeviceCandidates, ListsStableNamesFirstThenNodesInNumericOrder) {
  testing_support::TempDir root;
  const fs::path dev = root / "dev";
  const fs::path sys = root / "sys";
  // Also creates dev itself, which the Touch calls below rely on.
  fs::create_directories(dev / "serial" / "by-id");
  // These are plain files, so the listing can only go by name. ttySx, tty0 and parportx are near
  // misses that must not appear.
  for (const char* node : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS10", "ttySx", "tty0",
                           "parport1", "parport0", "parportx"})
    Touch(dev / node);
  // The link target is relative to by-id and leads two levels up to dev/ttyUSB2. Both the link and
  // its node are expected in the list.
  fs::create_symlink("../../ttyUSB2", dev / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0");
  // ttyS1 is a node without a UART behind it; ttyS0 has one; ttyS10 has no sysfs entry.
  fs::create_directories(sys / "ttyS0");
  fs::create_directories(sys / "ttyS1");
  std::ofstream(sys / "ttyS0" / "type") << "4\n";
  std::ofstream(sys / "ttyS1" / "type") << "0\n";

  // Numbers are compared as numbers, so ttyUSB2 comes before ttyUSB10. ttyS1 is dropped because
  // its type file reads 0, whereas ttyS10, with no entry to consult, is kept.
  EXPECT_THAT(SerialDeviceCandidates(dev, sys),
              ElementsAre((dev / "serial/by-id/usb-FTDI_FT232R-if00-port0").string(),
                          (dev / "ttyUSB2").string(), (dev / "ttyUSB10").string(), (dev / "ttyACM0").string(),
                          (dev / "ttyS0").string(), (dev / "ttyS10").string()));
  EXPECT_THAT(ParallelDeviceCandidates(dev),
              ElementsAre((dev / "parport0").string(), (dev / "parport1").string()));
  EXPECT_TRUE(NoUartBehind((dev / "ttyS1").string(), sys));
  // With no entry under sys for it, the answer is false: a port is ruled out only on evidence.
  EXPECT_FALSE(NoUartBehind((dev / "ttyUSB2").string(), sys));
}

TEST(CheckDeviceAccess, TellsMissingFromWrongFromUsable) {
  testing_support::TempDir dir;
  Touch(dir / "plain");
  EXPECT_EQ(CheckDeviceAccess((dir / "missing").string(), DeviceKind::Serial).Error, DeviceError::NotFound);
  EXPECT_EQ(CheckDeviceAccess((dir / "plain").string(), DeviceKind::Serial).Error, DeviceError::WrongKind);
  // /dev/null passes for a parallel port, which shows that the check looks at the sort of node and
  // the access rights, not at the driver behind it.
  EXPECT_EQ(CheckDeviceAccess("/dev/null", DeviceKind::Parallel).Error, DeviceError::None);
}

TEST(CheckDeviceAccess, NeverOpensTheDevice) {
  // A pseudo-terminal stands in for a serial port; O_NOCTTY keeps it from becoming the test's
  // controlling terminal.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY));
  ASSERT_TRUE(master && ::grantpt(master.Get()) == 0 && ::unlockpt(master.Get()) == 0);
  // ptsname returns a buffer that its next call may overwrite, so the name is copied into a
  // string.
  const std::string slave = ::ptsname(master.Get());
  // Without IN_NONBLOCK the read below would hang in the expected case, where no event arrives.
  UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ASSERT_TRUE(watch);
  ASSERT_GE(::inotify_add_watch(watch.Get(), slave.c_str(), IN_OPEN), 0);
  // True if at least one open was seen since the last call; reading also takes the events off the
  // queue.
  const auto opened = [&] {
    char buffer[4096];
    return ::read(watch.Get(), buffer, sizeof(buffer)) > 0;
  };

  EXPECT_TRUE(CheckDeviceAccess(slave, DeviceKind::Serial).Ok());
  EXPECT_FALSE(NoUartBehind(slave));
  EXPECT_FALSE(opened());

  // The counter-check: unless a real open is noticed, the silence above would prove nothing.
  UniqueFd fd(::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  EXPECT_TRUE(opened()) << "the watch sees a real open";
}

TEST(DescribeFailure, NamesTheGroupThatGrantsAccess) {
  // /dev/null is world-writable and belongs to root, so the group for the kind is named.
  const OpenResult refused{DeviceError::PermissionDenied, {}};
  // The group follows from the device kind alone: dialout, lp or input. The port name passed in
  // does not show up in the text.
  EXPECT_EQ(DescribeFailure("/dev/null", refused, DeviceKind::Serial, "COM1"),
            "/dev/null: permission denied; add your user to the dialout group and log in again");
  EXPECT_EQ(DescribeFailure("/dev/null", refused, DeviceKind::Parallel, "LPT1"),
            "/dev/null: permission denied; add your user to the lp group and log in again");
  EXPECT_EQ(DescribeFailure("/dev/null", refused, DeviceKind::PcSpeaker, {}),
            "/dev/null: permission denied; add your user to the input group and log in again");
}

TEST(DescribeFailure, NamesTheNodesOwnGroupWhenItGrantsWriting) {
  const group* uucp = ::getgrnam("uucp");
  if (uucp == nullptr) GTEST_SKIP() << "no uucp group here";
  testing_support::TempDir dir;
  const std::string node = (dir / "ttyUSB0").string();
  Touch(node);
  // An owner of -1 leaves the owner as it is and changes only the group.
  ASSERT_EQ(::chown(node.c_str(), static_cast<uid_t>(-1), uucp->gr_gid), 0);
  // Mode 0660 lets the group write and shuts out others, so joining the node's group really helps;
  // that is when it is named in place of the usual one for the kind.
  ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
  EXPECT_EQ(DescribeFailure(node, {DeviceError::PermissionDenied, {}}, DeviceKind::Serial, "COM1"),
            node + ": permission denied; add your user to the uucp group and log in again");
}

}  // namespace
}  // namespace vorel::hw
