// Where VOREL.SET and vorel.ini live, for every combination of what decides it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "service/SettingsFolder.h"
#include "support/TempDir.h"

namespace vorel::service {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFolder, ChosenByTheOptionTheLocalFileAndTheEnvironment) {
  using S = SettingsSource;
  struct Case {
    SettingsInputs In;
    fs::path File;
    fs::path Folder;
    S Source;
  };
  // The inputs are, in order, the --settings path, whether a local VOREL.SET exists,
  // XDG_CONFIG_HOME and HOME. They are passed as plain values, so no case depends on the machine's
  // real folders. A bare name such as "other.set" has an empty parent path, hence the folder "",
  // while a file found in the current folder gives ".".
  const Case cases[] = {
      // --settings wins over everything, with vorel.ini beside the file it names.
      {{"/srv/lf/MY.SET", true, "/home/g3x/.cfg", "/home/g3x"}, "/srv/lf/MY.SET", "/srv/lf", S::Explicit},
      {{"/srv/lf/MY.SET", false, "", ""}, "/srv/lf/MY.SET", "/srv/lf", S::Explicit},
      {{"other.set", false, "/home/g3x/.cfg", "/home/g3x"}, "other.set", "", S::Explicit},
      {{"VOREL.SET", false, "/home/g3x/.cfg", "/home/g3x"}, "VOREL.SET", "", S::Explicit},
      {{"/srv/lf/MY.SET", true, "", "/home/g3x"}, "/srv/lf/MY.SET", "/srv/lf", S::Explicit},
      // A VOREL.SET in the current folder, as the program always used it.
      {{std::nullopt, true, "/home/g3x/.cfg", "/home/g3x"}, "VOREL.SET", ".", S::Local},
      {{std::nullopt, true, "", ""}, "VOREL.SET", ".", S::Local},
      // Else the XDG config folder.
      {{std::nullopt, false, "/home/g3x/.cfg", "/home/g3x"},
       "/home/g3x/.cfg/vorel/VOREL.SET",
       "/home/g3x/.cfg/vorel",
       S::Xdg},
      {{std::nullopt, false, "/home/g3x/.cfg", ""},
       "/home/g3x/.cfg/vorel/VOREL.SET",
       "/home/g3x/.cfg/vorel",
       S::Xdg},
      {{std::nullopt, false, "", "/home/g3x"},
       "/home/g3x/.config/vorel/VOREL.SET",
       "/home/g3x/.config/vorel",
       S::Xdg},
      // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
      {{std::nullopt, false, ".cfg", "/home/g3x"},
       "/home/g3x/.config/vorel/VOREL.SET",
       "/home/g3x/.config/vorel",
       S::Xdg},
      // Nowhere else to go: the current folder.
      {{std::nullopt, false, "", ""}, "VOREL.SET", ".", S::Current},
      {{std::nullopt, false, "cfg", "home"}, "VOREL.SET", ".", S::Current},
  };
  for (const Case& c : cases) {
    const SettingsLocation where = ChooseSettingsLocation(c.In);
    // Several cases expect the same result, so the label spells out all four inputs to tell which
    // one failed.
    const std::string label = c.In.ExplicitSettings.value_or("-").string() +
                              " local=" + std::to_string(c.In.LocalSettingsExists) +
                              " xdg=" + c.In.XdgConfigHome + " home=" + c.In.Home;
    EXPECT_EQ(where.SettingsFile, c.File) << label;
    EXPECT_EQ(where.Folder, c.Folder) << label;
    EXPECT_EQ(where.Source, c.Source) << label;
    // Only the XDG choice may have its folder created on saving. For the other sources
    // CreateOnSave has to be false, even when --settings names a folder that may not exist.
    EXPECT_EQ(where.CreateOnSave(), c.Source == S::Xdg) << label;
    // An explicit file may have any name, such as MY.SET, so the rule that the folder holds
    // VOREL.SET applies to the other sources only. Normalising makes "./VOREL.SET" equal to
    // "VOREL.SET".
    if (c.Source != S::Explicit) {
      EXPECT_EQ((where.Folder / "VOREL.SET").lexically_normal(), where.SettingsFile.lexically_normal())
          << label;
    }
  }
}

TEST(SettingsFolder, CreatedWithItsParentsForTheOwnerOnly) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "config" / "vorel";
  std::error_code error;
  ASSERT_TRUE(CreateSettingsFolder(folder, error)) << error.message();
  // Neither level existed before, and the parent must be as private as the folder itself. The mask
  // 0777 drops the file type bits that st_mode also carries.
  for (const fs::path& made : {folder, folder.parent_path()}) {
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  // An existing folder stays as it is.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // The folder was just opened to its group, mode 0750. A second call must succeed without
  // tightening it back to 0700, so permissions the user has chosen survive.
  EXPECT_TRUE(CreateSettingsFolder(folder, error)) << error.message();
  EXPECT_EQ(fs::status(folder).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  std::ofstream(dir / "file") << "x";
  // A plain file in the way is an error both as the folder itself and as its parent. The first
  // must not pass as "already exists".
  EXPECT_FALSE(CreateSettingsFolder(dir / "file", error));
  EXPECT_EQ(error, std::errc::not_a_directory);
  EXPECT_FALSE(CreateSettingsFolder(dir / "file" / "vorel", error));
  EXPECT_EQ(error, std::errc::not_a_directory);
}

TEST(SettingsFolder, TheCurrentFolderIsLookedAt) {
  testing_support::TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  // Looked up while the folder is still empty; the file is created only afterwards, so the two
  // calls differ in nothing but its presence and the option.
  const bool without = CurrentSettingsInputs(std::nullopt).LocalSettingsExists;
  std::ofstream("VOREL.SET") << "x";
  const SettingsInputs with = CurrentSettingsInputs(fs::path("other.set"));
  // The current folder belongs to the whole process. It is restored before the checks and before
  // the temporary folder goes out of scope, so later tests do not start in a folder that is gone.
  fs::current_path(before);
  EXPECT_FALSE(without);
  // The local file is reported even when --settings is given; ranking the two is left to
  // ChooseSettingsLocation.
  EXPECT_TRUE(with.LocalSettingsExists);
  EXPECT_EQ(with.ExplicitSettings, fs::path("other.set"));
}

}  // namespace
}  // namespace vorel::service
