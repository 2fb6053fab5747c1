// The menu entry, started as the desktop starts it (GLib's `gio launch`),
// with a stand-in `vorel` that writes down the folder it was started in:
// Vorel runs in its settings folder, not in the home folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool HaveGio() { return std::system("command -v gio >/dev/null 2>&1") == 0; }

// Built by appending: g++ 12 at -O3 takes "'" + string + "'" for an overlapping copy (-Wrestrict).
std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

class DesktopEntry : public ::testing::Test {
 protected:
  DesktopEntry() {
    fs::create_directories(FDir / "bin");
    fs::create_directories(FDir / "home");
    std::ofstream(FDir / "bin" / "vorel") << "#!/bin/sh\npwd > " << Quoted(Started()) << ".part && mv "
                                          << Quoted(Started()) << ".part " << Quoted(Started()) << "\n";
    fs::permissions(FDir / "bin" / "vorel", fs::perms::owner_all);
  }

  // The folder the entry started vorel in, with XDG_CONFIG_HOME set to xdg or unset.
  std::string Launch(const std::optional<std::string>& xdg) {
    fs::remove(Started());
    std::string command = "cd " + Quoted(FDir / "home") + " && env " + (xdg ? "" : "-u XDG_CONFIG_HOME ") +
                          "HOME=" + Quoted(FDir / "home") + " PATH=" + Quoted(FDir / "bin") + ":\"$PATH\" ";
    if (xdg) command += "XDG_CONFIG_HOME='" + *xdg + "' ";
    command += "gio launch " + Quoted(VOREL_DESKTOP_ENTRY) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "(not launched)";
    // gio returns once vorel is started, not when it is done.
    for (int i = 0; i < 200 && !fs::exists(Started()); ++i) std::this_thread::sleep_for(20ms);
    const std::string folder = vorel::testing_support::ReadFile(Started());
    return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
  }

  fs::path Started() const { return FDir / "started"; }
  vorel::testing_support::TempDir FDir;
};

TEST_F(DesktopEntry, StartsVorelInTheSettingsFolderAndMakesIt) {
  if (!HaveGio()) GTEST_SKIP() << "gio is not installed: the desktop entry is not launched";
  struct Case {
    const char* Name;
    std::optional<std::string> Xdg;
    fs::path Folder;
  };
  const Case cases[] = {
      {"no XDG_CONFIG_HOME", std::nullopt, FDir / "home" / ".config" / "vorel"},
      {"XDG_CONFIG_HOME", (FDir / "xdg").string(), FDir / "xdg" / "vorel"},
      {"a relative XDG_CONFIG_HOME is ignored", "xdg", FDir / "home" / ".config" / "vorel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Launch(c.Xdg), c.Folder.string()) << c.Name;
    EXPECT_EQ(fs::status(c.Folder).permissions() & fs::perms::all, fs::perms::owner_all) << c.Name;
  }
}

}  // namespace
