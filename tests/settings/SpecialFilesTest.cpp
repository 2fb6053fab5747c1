// VOREL.SET and vorel.ini where something other than a regular file stands:
// nothing hangs, the defaults are used, the reason names the file, and what
// was there is still there after a save.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>

#include "settings/RegularFile.h"
#include "settings/SettingsFile.h"
#include "settings/SideConfig.h"
#include "support/TempDir.h"

namespace vorel::settings {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What stands at a path, without following a link or opening anything: the
// test's own check that a save left it alone.
std::string Snapshot(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISREG(st.st_mode)) return "file " + ReadAll(path);
  return "other";
}

// One of the two settings files, loaded and saved as the programs do.
class Subject {
 public:
  virtual ~Subject() = default;
  virtual const char* FileName() const = 0;
  virtual bool Load(const fs::path& path) = 0;
  virtual const std::string& Problem() const = 0;
  virtual bool Save(const fs::path& path, std::error_code& error) = 0;
  // Still the defaults, as before the load.
  virtual bool HoldsDefaults() const = 0;
};

class SettingsSubject : public Subject {
 public:
  const char* FileName() const override { return SettingsFileName; }
  bool Load(const fs::path& path) override { return FFile.Load(path, FSettings); }
  const std::string& Problem() const override { return FFile.Problem(); }
  bool Save(const fs::path& path, std::error_code& error) override { return FFile.Save(path, FSettings, error); }
  bool HoldsDefaults() const override { return FSettings.DotLengthMs == 1000 && FSettings.ModeVariant == 3; }

 private:
  SettingsFile FFile;
  KeyerSettings FSettings;
};

class SideSubject : public Subject {
 public:
  const char* FileName() const override { return SideConfigFileName; }
  bool Load(const fs::path& path) override { return FSide.Load(path); }
  const std::string& Problem() const override { return FSide.Problem(); }
  bool Save(const fs::path& path, std::error_code& error) override {
    FSide.SetPortDevice("COM1", "/dev/ttyUSB0");  // a change, so a save has something to write
    return FSide.Save(path, error);
  }
  // Nothing read; and a refused file leaves no default device to key by mistake.
  bool HoldsDefaults() const override {
    return FSide.Value("ports", "COM1").empty() &&
           FSide.PortDevice("COM1") == (FSide.Problem().empty() ? "/dev/ttyS0" : "");
  }

 private:
  SideConfig FSide;
};

using MakeSubject = std::unique_ptr<Subject> (*)();
std::unique_ptr<Subject> MakeSettings() { return std::make_unique<SettingsSubject>(); }
std::unique_ptr<Subject> MakeSide() { return std::make_unique<SideSubject>(); }

// A FIFO that is opened for reading without O_NONBLOCK waits for a writer
// forever: the alarm ends the test program instead, so the run fails.
class NoHang : public testing::Test {
 protected:
  void SetUp() override { ::alarm(20); }
  void TearDown() override { ::alarm(0); }
  testing_support::TempDir FDir;
};

struct PlacedCase {
  const char* Name;
  std::function<void(const fs::path& path, const fs::path& dir)> Place;
  std::string Reason;  // a part of the reason; empty: no problem at all
  bool Saved;          // the save reports success (only a link to /dev/null, which writes nothing)
};

const PlacedCase PlacedCases[] = {
    {"Fifo", [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
     " is a FIFO, not a regular file", false},
    {"Folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, " is a folder, not a regular file",
     false},
    {"LinkToFifo",
     [](const fs::path& p, const fs::path& dir) {
       ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
       fs::create_symlink(dir / "pipe", p);
     },
     " is a FIFO, not a regular file", false},
    {"LinkToAnotherDevice", [](const fs::path& p, const fs::path&) { fs::create_symlink("/dev/zero", p); },
     " is a character device, not a regular file", false},
    // As root, chmod 000 does not stop a read; /proc/self/mem is a regular
    // file on which every read at offset 0 fails with EIO, for root too.
    {"UnreadableFile", [](const fs::path& p, const fs::path&) { fs::create_symlink("/proc/self/mem", p); },
     " cannot be read: Input/output error", false},
    {"LinkToNothing", [](const fs::path& p, const fs::path& dir) { fs::create_symlink(dir / "gone", p); },
     "gone, which does not exist", false},
    {"LinkLoop",
     [](const fs::path& p, const fs::path& dir) {
       fs::create_symlink(dir / "loop", p);
       fs::create_symlink(p, dir / "loop");
     },
     " cannot be read: Too many levels of symbolic links", false},
    {"LinkToDevNull", [](const fs::path& p, const fs::path&) { fs::create_symlink("/dev/null", p); }, "", true},
};

class PlacedFile : public NoHang, public testing::WithParamInterface<std::tuple<MakeSubject, PlacedCase>> {};

TEST_P(PlacedFile, DefaultsAReasonAndNothingReplaced) {
  const auto& [make, c] = GetParam();
  const std::unique_ptr<Subject> subject = make();
  const fs::path path = FDir / subject->FileName();
  c.Place(path, FDir.Path());
  const std::string before = Snapshot(path);

  EXPECT_FALSE(subject->Load(path));
  EXPECT_TRUE(subject->HoldsDefaults());
  if (c.Reason.empty()) {
    EXPECT_EQ(subject->Problem(), "");
  } else {
    EXPECT_EQ(subject->Problem().rfind(path.string(), 0), 0u) << "names the file: " << subject->Problem();
    EXPECT_NE(subject->Problem().find(c.Reason), std::string::npos) << subject->Problem();
    EXPECT_NE(subject->Problem().find("the defaults are used for this run and the file is left as it is"),
              std::string::npos)
        << subject->Problem();
  }

  std::error_code error;
  EXPECT_EQ(subject->Save(path, error), c.Saved) << error.message();
  if (!c.Saved) {
    EXPECT_EQ(error, FileError::KeptUnread) << error.message();
  }
  EXPECT_EQ(Snapshot(path), before) << "what stood there is left as it was";
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(FDir.Path())) names.insert(entry.path().filename().string());
  for (const std::string& name : names) EXPECT_EQ(name.find(".save-"), std::string::npos) << "left over: " << name;
}

INSTANTIATE_TEST_SUITE_P(
    BothFiles, PlacedFile, testing::Combine(testing::Values(&MakeSettings, &MakeSide), testing::ValuesIn(PlacedCases)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == &MakeSettings ? "VorelSet" : "VorelIni") +
             std::get<1>(info.param).Name;
    });

// Something put in the file's place after a clean load is not saved over either.
class PlacedAfterLoad : public NoHang, public testing::WithParamInterface<std::tuple<MakeSubject, PlacedCase>> {};

TEST_P(PlacedAfterLoad, SaveReplacesOnlyARegularFile) {
  const auto& [make, c] = GetParam();
  const std::unique_ptr<Subject> subject = make();
  const fs::path path = FDir / subject->FileName();
  EXPECT_FALSE(subject->Load(path));
  EXPECT_EQ(subject->Problem(), "") << "a missing file is no problem";
  c.Place(path, FDir.Path());
  const std::string before = Snapshot(path);
  std::error_code error;
  EXPECT_EQ(subject->Save(path, error), c.Saved) << error.message();
  EXPECT_EQ(Snapshot(path), before);
}

const PlacedCase NotRegular[] = {PlacedCases[0], PlacedCases[1], PlacedCases[2], PlacedCases[3],
                                 PlacedCases[7]};

INSTANTIATE_TEST_SUITE_P(
    BothFiles, PlacedAfterLoad, testing::Combine(testing::Values(&MakeSettings, &MakeSide), testing::ValuesIn(NotRegular)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == &MakeSettings ? "VorelSet" : "VorelIni") +
             std::get<1>(info.param).Name;
    });

// A link to a serial port in place of a settings file: opening the port, even
// without blocking, would raise DTR and RTS and key the transmitter. A pty
// stands in for it; an inotify watch sees every open of its node.
class EitherFile : public NoHang, public testing::WithParamInterface<MakeSubject> {};

TEST_P(EitherFile, ATerminalLinkedInItsPlaceIsNeverOpened) {
  const MakeSubject make = GetParam();
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_TRUE(::grantpt(master) == 0 && ::unlockpt(master) == 0);
  const std::string slave = ::ptsname(master);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, slave.c_str(), IN_OPEN), 0);
  const auto opened = [&] {
    char buffer[4096];
    return ::read(watch, buffer, sizeof(buffer)) > 0;
  };

  const std::unique_ptr<Subject> subject = make();
  const fs::path path = FDir / subject->FileName();
  fs::create_symlink(slave, path);
  EXPECT_FALSE(subject->Load(path));
  EXPECT_NE(subject->Problem().find(" is a character device, not a regular file"), std::string::npos)
      << subject->Problem();
  std::error_code error;
  EXPECT_FALSE(subject->Save(path, error));
  EXPECT_FALSE(opened()) << "the terminal was opened";
  EXPECT_EQ(fs::read_symlink(path), slave);

  const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_TRUE(opened()) << "the watch sees a real open";
  ::close(fd);
  ::close(watch);
  ::close(master);
}

INSTANTIATE_TEST_SUITE_P(BothFiles, EitherFile, testing::Values(&MakeSettings, &MakeSide),
                         [](const auto& info) { return info.param == &MakeSettings ? "VorelSet" : "VorelIni"; });

// The usual unreadable file: another user's (left by a run under sudo). Root
// reads any file, so as root the load runs in a child that has become nobody.
TEST_P(EitherFile, AFileOfAnotherUserIsKept) {
  const MakeSubject make = GetParam();
  const fs::path path = FDir / make()->FileName();
  std::ofstream(path) << "[ports]\nCOM1=/dev/ttyUSB7\n" << std::string(900, ';') << '\n';
  const std::string before = Snapshot(path);
  fs::permissions(FDir.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path, fs::perms::none);

  constexpr int CannotBecomeNobody = 77;  // a user namespace without that uid
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t Nobody = 65534;
    if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) ::_exit(CannotBecomeNobody);
    const std::unique_ptr<Subject> subject = make();
    std::error_code error;
    int failures = 0;
    if (subject->Load(path)) failures |= 1;
    if (subject->Problem() != path.string() + " cannot be read: Permission denied; the defaults are used for this "
                                              "run and the file is left as it is")
      failures |= 2;
    if (!subject->HoldsDefaults()) failures |= 4;
    if (subject->Save(path, error) || error != FileError::KeptUnread) failures |= 8;
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == CannotBecomeNobody) GTEST_SKIP() << "root here cannot become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 loaded, 2 wrong reason, 4 not the defaults, 8 saved over";
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Snapshot(path), before);
}

TEST(SaveRefusal, NamesTheReasonForAFolderInTheWay) {
  testing_support::TempDir dir;
  std::error_code error;
  fs::create_directory(dir / "VOREL.SET");
  EXPECT_FALSE(SettingsFile{}.Save(dir / "VOREL.SET", KeyerSettings{}, error));
  EXPECT_EQ(error, FileError::NotRegularFile);
  EXPECT_EQ(error.message(), "not a regular file, so it is not replaced");
}

// A link to a regular file is read through and written through: the new
// content goes to the target, beside it, and the link stays.
TEST_F(NoHang, LinkToARegularFileIsReadAndWrittenThrough) {
  fs::create_directory(FDir / "elsewhere");
  const fs::path target = FDir / "elsewhere" / "beacon.set";
  KeyerSettings stored;
  stored.DotLengthMs = 3000;
  ASSERT_TRUE(SettingsFile{}.Save(target, stored));
  const fs::path link = FDir / SettingsFileName;
  fs::create_symlink(target, link);

  SettingsFile file;
  KeyerSettings s;
  ASSERT_TRUE(file.Load(link, s));
  EXPECT_EQ(s.DotLengthMs, 3000);
  EXPECT_EQ(file.Problem(), "");
  s.DotLengthMs = 4000;
  ASSERT_TRUE(file.Save(link, s));
  EXPECT_EQ(fs::read_symlink(link), target);
  KeyerSettings back;
  ASSERT_TRUE(SettingsFile{}.Load(target, back));
  EXPECT_EQ(back.DotLengthMs, 4000);
}

TEST_F(NoHang, SizeLimits) {
  struct Case {
    const char* Name;
    std::size_t Bytes;
    bool Refused;
  };
  // vorel.ini: at most 64 KiB; VOREL.SET exactly 900 bytes, and a longer one is refused without reading it all.
  const Case cases[] = {{"64 KiB", 64 * 1024, false}, {"64 KiB and a byte", 64 * 1024 + 1, true},
                        {"65 KiB", 65 * 1024, true}};
  const fs::path ini = FDir / SideConfigFileName;
  for (const Case& c : cases) {
    std::string text = "[ports]\nCOM1=/dev/ttyUSB3\n";
    text += std::string(c.Bytes - text.size() - 1, ';') + "\n";
    std::ofstream(ini, std::ios::binary) << text;
    SideConfig side;
    EXPECT_EQ(side.Load(ini), !c.Refused) << c.Name;
    EXPECT_EQ(side.PortDevice("COM1"), c.Refused ? "" : "/dev/ttyUSB3") << c.Name << ": no default guessed";
    EXPECT_EQ(side.Problem(), c.Refused ? ini.string() +
                                              " is larger than 64 KiB; the defaults are used for this run and the "
                                              "file is left as it is"
                                        : "")
        << c.Name;
    std::error_code error;
    EXPECT_EQ(side.Save(ini, error), !c.Refused) << c.Name;
    EXPECT_EQ(ReadAll(ini), text) << c.Name;
  }

  const fs::path set = FDir / SettingsFileName;
  KeyerSettings stored;
  stored.DotLengthMs = 3000;
  ASSERT_TRUE(SettingsFile{}.Save(set, stored));
  std::ofstream(set, std::ios::binary | std::ios::app) << std::string(65 * 1024, 'x');
  KeyerSettings s;
  SettingsFile file;
  EXPECT_FALSE(file.Load(set, s));
  EXPECT_EQ(s.DotLengthMs, 1000);
  EXPECT_EQ(file.Problem(), set.string() + " is longer than 900 bytes, not the 900 bytes of a settings file; the "
                                           "defaults are used for this run and the file is left as it is");
}

// The pid of a process that has ended.
pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// A save killed between writing its temporary file and renaming it leaves the
// file behind; the next save of the same file removes it, and leaves every
// other name alone.
TEST_F(NoHang, LeftOversOfAKilledSaveAreRemovedByTheNextSave) {
  const std::string dead = std::to_string(DeadPid());
  const std::string live = std::to_string(::getppid());
  struct Case {
    std::string Name;
    bool Removed;
  };
  const Case cases[] = {
      {".VOREL.SET.save-" + dead + "-123456", true},
      {".VOREL.SET.save-" + live + "-123456", false},                   // a save of a program still running
      {".VOREL.SET.save-" + std::to_string(::getpid()) + "-42", false},  // or of another thread of this one
      {".vorel.ini.save-" + dead + "-123456", false},                   // another file's
      {"VOREL.SET.save-" + dead + "-123456", false},                    // not hidden: not ours
      {".VOREL.SET.save-x" + dead + "-1", false},
      {".VOREL.SET.save-" + dead, false},
      {"VOREL.SET.bak", false},
  };
  for (const Case& c : cases) std::ofstream(FDir / c.Name) << "partial";
  // A link under our name is not followed, nor removed: it is not ours.
  std::ofstream(FDir / "precious") << "keep";
  const std::string linkName = ".VOREL.SET.save-" + dead + "-999999";
  fs::create_symlink(FDir / "precious", FDir / linkName);

  ASSERT_TRUE(SettingsFile{}.Save(FDir / SettingsFileName, KeyerSettings{}));
  for (const Case& c : cases) EXPECT_EQ(fs::exists(FDir / c.Name), !c.Removed) << c.Name;
  EXPECT_TRUE(fs::is_symlink(FDir / linkName));
  EXPECT_EQ(ReadAll(FDir / "precious"), "keep");
  EXPECT_EQ(fs::file_size(FDir / SettingsFileName), SettingsFileSize);
}

}  // namespace
}  // namespace vorel::settings
