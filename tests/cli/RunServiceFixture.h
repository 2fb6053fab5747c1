#pragma once

// vorel-cli run as a service, hosted in the test's own process: a pty as
// COM1 whose modem lines the ioctl shim answers, a notify socket of the
// test's own, and readers of the status file, the logs and the line changes.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hw/ModemLineShim.h"
#include "service/StatusFile.h"
#include "service/UtcTime.h"
#include "settings/SettingsFile.h"
#include "support/NotifySocket.h"
#include "support/ReadFile.h"

namespace vorel::testing_support {

namespace fs = std::filesystem;

inline std::int64_t UsOf(const std::string& text) {
  const auto instant = service::ParseUtc(text);
  return instant ? instant->time_since_epoch().count() : -1;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.push_back(std::exchange(field, {}));
    else field += c;
  }
  fields.push_back(field);
  return fields;
}

struct Message {
  std::int64_t AtUs;
  std::string Text;
};

// What a look at the status file found.
struct Look {
  bool Parsed = false;
  ino_t Inode = 0;
  service::StatusRecord Record;
};

struct LineChange {
  std::int64_t AtUs;
  std::string Line;  // "key" (RTS) or "ptt" (DTR)
  bool On;
};

class RunServiceFixture : public NotifySocket {
 protected:
  RunServiceFixture() {
    // A ping every tick: at most one every quarter of this.
    setenv("WATCHDOG_USEC", "400000", 1);
    setenv("XDG_RUNTIME_DIR", (FDir / "run").c_str(), 1);
    unsetenv("RUNTIME_DIRECTORY");
    unsetenv("JOURNAL_STREAM");
  }
  ~RunServiceFixture() override {
    if (FMaster >= 0) close(FMaster);
    if (FSlave >= 0) close(FSlave);
    unsetenv("XDG_RUNTIME_DIR");
  }

  void SetUp() override {
    NotifySocket::SetUp();
    char name[64] = {};
    ASSERT_EQ(openpty(&FMaster, &FSlave, name, nullptr, nullptr), 0);
    struct stat st {};
    ASSERT_EQ(stat(name, &st), 0);
    // As a real port after its opening: the kernel raised both lines.
    vorel::testing::WatchModemLines(st.st_rdev, TIOCM_RTS | TIOCM_DTR);
    std::ofstream(FDir / "vorel.ini") << "[ports]\nCOM1=" << name << "\n[sound]\noutput=none\n";
    Write(300);
  }

  // The beacon's settings: "TE" with endless repeats every minute on COM1.
  void Write(std::int32_t dotMs) {
    settings::KeyerSettings s;
    s.SetText(1, "TE");
    s.SelectedText = 1;
    s.DotLengthMs = dotMs;
    s.RepeatCount = 0;
    s.RepeatInterval = 1;
    s.PortNumber = 1;
    settings::SettingsFile file;
    ASSERT_TRUE(file.Save(SettingsPath(), s));
  }

  fs::path SettingsPath() const { return FDir / "VOREL.SET"; }
  fs::path StatusPath() const { return FDir / "run" / "vorel" / "status.json"; }

  Look LookAtStatus() const {
    Look look;
    struct stat st {};
    if (stat(StatusPath().c_str(), &st) != 0) return look;
    look.Inode = st.st_ino;
    std::string error;
    const auto record = service::ParseStatusJson(ReadFile(StatusPath()), error);
    look.Parsed = record.has_value();
    if (record) look.Record = *record;
    return look;
  }

  // The line changes the shim answered, from its calls: RTS is the key, DTR the PTT.
  static std::vector<LineChange> ShimChanges() {
    const vorel::testing::ModemLines& lines = vorel::testing::WatchedModemLines();
    std::vector<LineChange> changes;
    // The opening drops what the kernel raised: that is no line change of the run.
    bool rts = false;
    bool dtr = false;
    bool opened = false;
    for (std::size_t i = 0; i < lines.Calls.size(); ++i) {
      const std::string& call = lines.Calls[i];
      if (call == "get") continue;
      if (!opened) {
        opened = call == "bic rts dtr";
        continue;
      }
      const bool on = call.rfind("bis", 0) == 0;
      const bool r = call.find("rts") != std::string::npos;
      const bool d = call.find("dtr") != std::string::npos;
      if (r && rts != on) changes.push_back({lines.CallsAtUs[i], "key", on});
      if (d && dtr != on) changes.push_back({lines.CallsAtUs[i], "ptt", on});
      if (r) rts = on;
      if (d) dtr = on;
    }
    return changes;
  }

  int FMaster = -1;
  int FSlave = -1;
};

}  // namespace vorel::testing_support
