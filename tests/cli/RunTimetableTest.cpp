// vorel-cli run following a timetable, hosted in the test's own process on a
// pty whose modem lines the ioctl shim answers: the refusals before anything
// is keyed, a run of vorel.ini's enabled timetable slot after slot with the
// status file naming the slot and the next, SIGHUP taking a changed
// timetable at the next slot, SIGTERM leaving every line off. The slots of a
// 10-minute cycle are placed a few seconds after the test's start.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/CliApp.h"
#include "cli/Command.h"
#include "cli/RunServiceFixture.h"
#include "timetable/Timetable.h"

namespace vorel::cli {
Command RunCommand();
Command StatusCommand();
}  // namespace vorel::cli

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using vorel::testing_support::Fields;
using vorel::testing_support::Lines;
using vorel::testing_support::Look;
using vorel::testing_support::ReadFile;

constexpr std::int64_t CycleSeconds = 600;

// A slot placed on the clock: its instant and how the slot= line and the
// status name it.
struct PlacedSlot {
  std::int64_t UtcSeconds = 0;
  std::string CycleTime() const {
    return vorel::timetable::CycleTimeText(static_cast<std::int32_t>(UtcSeconds % CycleSeconds));
  }
  std::string Utc() const {
    const std::int64_t s = UtcSeconds % 86'400;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
  }
};

// A slot this many seconds from now, on a whole second.
PlacedSlot InSeconds(std::int64_t seconds) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return {std::chrono::ceil<std::chrono::seconds>(now).count() + seconds};
}

class RunTimetable : public vorel::testing_support::RunServiceFixture {
 protected:
  void SetUp() override {
    RunServiceFixture::SetUp();
    FPort = ReadFile(FDir / "vorel.ini");
  }
  // vorel.ini: the pty as COM1, no sound card (four lines), and what the test adds.
  void WriteIni(const std::string& more) const { std::ofstream(FDir / "vorel.ini") << FPort << more; }
  static std::string TimetableOf(const std::vector<std::string>& slots) {
    std::string text = "[timetable]\ncycle=10\n";
    for (const std::string& slot : slots) text += "slot=" + slot + "\n";
    return text;
  }
  // The settings' texts: 1 and 2 short, 3 empty.
  std::vector<std::string> Run(std::vector<std::string> more) const {
    std::vector<std::string> args{"--settings", SettingsPath().string(), "--set", "Texts1=E", "--set", "Texts2=T",
                                  "--set",      "Texts3=",            "run"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // The log's "slot" events, as "detail".
  std::vector<std::string> LoggedSlots() const {
    std::vector<std::string> slots;
    for (const std::string& line : Lines(ReadFile(FDir / "log.csv"))) {
      const std::vector<std::string> f = Fields(line);
      if (f.size() == 4 && f[1] == "slot") slots.push_back(f[3]);
    }
    return slots;
  }
  std::vector<std::string> LoggedTextStarts() const {
    std::vector<std::string> starts;
    for (const std::string& line : Lines(ReadFile(FDir / "log.csv"))) {
      const std::vector<std::string> f = Fields(line);
      if (f.size() == 4 && f[1] == "text start") starts.push_back(f[2] + ": " + f[3]);
    }
    return starts;
  }

  // Polls until done, or the limit, reading what systemd is told meanwhile
  // (a socket nobody reads drops what comes after its queue is full).
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      for (std::string& m : Received()) FTold.push_back(std::move(m));
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  std::size_t TimesTold(const std::string& message) {
    for (std::string& m : Received()) FTold.push_back(std::move(m));
    return static_cast<std::size_t>(std::count(FTold.begin(), FTold.end(), message));
  }

  // A signal for the run; none once it has ended (its handlers are gone then).
  void Signal(const std::atomic<bool>& running, int signal) const {
    if (running) kill(getpid(), signal);
  }

  std::string FPort;
  std::vector<std::string> FTold;  // the notify socket's messages, read by the operator's thread
};

// Every refusal ends the run with exit status 2, which a service is not
// restarted on, each naming its slot, before the port is even opened.
TEST_F(RunTimetable, ARefusedTimetableKeysNothingAndNamesItsSlot) {
  const std::string digital = "[digital]\ncall=G4ABC\ngrid=IO91\ndbm=37\n";
  struct Case {
    const char* Name;
    std::string Ini;
    std::vector<std::string> Options;
    std::string Err;
  };
  const Case cases[] = {
      {"an empty text", TimetableOf({"00:00 qrss dot=300 text=3"}) + "enabled=1\n", {},
       "vorel-cli: vorel.ini line 7 slot=00:00 qrss dot=300 text=3: "},
      {"a slot running into the next", TimetableOf({"00:00 qrss dot=3000 text=1", "00:05 qrss text=2"}) + "enabled=1\n",
       {}, "vorel-cli: vorel.ini line 7 slot=00:00 qrss dot=3000 text=1: "},
      {"a digital slot without a sound card",
       TimetableOf({"00:00 qrss dot=300 text=1", "02:00 wspr-2"}) + "enabled=1\n" + digital, {},
       "vorel-cli: vorel.ini line 8 slot=02:00 wspr-2: a digital slot sounds from the sound card, and [audio] "
       "output=none in vorel.ini; name the card there"},
      {"a choice that is not known", TimetableOf({"00:00 qrss dot=300 text=1"}) + "enabled=yes\n", {},
       "vorel-cli: vorel.ini line 8 [timetable] enabled=yes: use 1"},
      {"--later", TimetableOf({"00:00 qrss dot=300 text=1"}) + "enabled=1\n", {"--later", "120000"},
       "--later starts the settings' one text; a timetable's slots start at their own instants"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteIni(c.Ini);
    vorel::testing::WatchedModemLines().Calls.clear();
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
    EXPECT_EQ(vorel::cli::RunCli(commands, Run(c.Options), out, err), vorel::cli::ExitUsage);
    EXPECT_THAT(err.str(), HasSubstr(c.Err));
    EXPECT_TRUE(vorel::testing::WatchedModemLines().Calls.empty()) << "the port was opened";
    EXPECT_EQ(TimesTold("READY=1"), 0u);
  }
}

// vorel.ini's enabled timetable: one slot after the other, the run going on
// after each; the status file and `status` name the slot set up and the
// next; a reload that would end the timetable is refused; SIGTERM ends it
// with every line off.
TEST_F(RunTimetable, ARunFollowsTheEnabledTimetableSlotAfterSlot) {
  const PlacedSlot first = InSeconds(5);
  const PlacedSlot second{first.UtcSeconds + 10};
  const std::string table = TimetableOf({first.CycleTime() + " qrss dot=300 text=1",
                                         second.CycleTime() + " qrss ratio=2 dot=200 text=2"}) +
                            "enabled=1\n";
  WriteIni(table);

  std::atomic<bool> running{true};
  std::vector<Look> looks;
  std::string statusOut;
  std::thread operatorThread([&] {
    const auto look = [&](const std::function<bool(const vorel::service::RunStatus&)>& wanted) {
      return WaitFor(
          [&] {
            const Look l = LookAtStatus();
            if (l.Parsed) looks.push_back(l);
            return !running || (l.Parsed && wanted(l.Record.Status));
          },
          20s);
    };
    // The first slot set up: another shell asks what runs.
    look([](const vorel::service::RunStatus& s) { return !s.Slot.empty(); });
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<vorel::cli::Command> status{vorel::cli::StatusCommand()};
    const std::vector<std::string> args{"--settings", SettingsPath().string(), "status"};
    vorel::cli::RunCli(status, args, out, err);
    statusOut = out.str();
    // A reload that would send the settings' one text instead.
    WriteIni(TimetableOf({first.CycleTime() + " qrss dot=300 text=1"}));
    Signal(running, SIGHUP);
    // Past the first slot: the second is set up, then sent.
    look([&](const vorel::service::RunStatus& s) {
      return s.SlotStart && s.SlotStart->time_since_epoch().count() == second.UtcSeconds * 1000;
    });
    WaitFor([&] { return !running || LoggedTextStarts().size() >= 2; }, 15s);
    look([](const vorel::service::RunStatus& s) { return s.Slot.empty(); });
    Signal(running, SIGTERM);
  });

  std::ostringstream out;
  std::ostringstream err;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const int status = vorel::cli::RunCli(commands, Run({"--log", (FDir / "log.csv").string()}), out, err);
  running = false;
  operatorThread.join();
  ASSERT_EQ(status, 128 + SIGTERM) << err.str();

  {
    SCOPED_TRACE("the status");
    const auto firstSetUp =
        std::find_if(looks.begin(), looks.end(), [](const Look& l) { return !l.Record.Status.Slot.empty(); });
    ASSERT_NE(firstSetUp, looks.end()) << err.str();
    const vorel::service::RunStatus& setUp = firstSetUp->Record.Status;
    EXPECT_EQ(setUp.Timetable, "vorel.ini");
    EXPECT_THAT(setUp.Slot, ContainsRegex("^QRSS[0-9.]* \\(" + first.CycleTime() + "\\)$"));
    ASSERT_TRUE(setUp.SlotStart);
    EXPECT_EQ(setUp.SlotStart->time_since_epoch().count(), first.UtcSeconds * 1000);
    EXPECT_THAT(setUp.NextSlot, ContainsRegex("^QRSS"));
    ASSERT_TRUE(setUp.NextSlotStart);
    EXPECT_EQ(setUp.NextSlotStart->time_since_epoch().count(), second.UtcSeconds * 1000);
    EXPECT_THAT(setUp.StatusLine, HasSubstr("slot " + setUp.Slot + ", next: " + setUp.NextSlot + " at " +
                                            second.Utc() + " UTC"));
    EXPECT_THAT(setUp.StatusLine, ::testing::Not(HasSubstr("waiting for the next slot")));
    EXPECT_FALSE(setUp.TimeLeftMs) << "a timetable runs until it is stopped";
    EXPECT_THAT(statusOut, HasSubstr("  timetable     vorel.ini\n  slot          " + setUp.Slot + " at "));
    EXPECT_THAT(statusOut, HasSubstr("  next slot     " + setUp.NextSlot + " at "));
    // Between the slots the next is named, and it is the next start.
    const vorel::service::RunStatus& last = looks.back().Record.Status;
    EXPECT_EQ(last.Slot, "");
    ASSERT_TRUE(last.NextSlotStart);
    EXPECT_EQ(last.NextSlotStart->time_since_epoch().count(), (first.UtcSeconds + CycleSeconds) * 1000)
        << "the first slot of the next cycle";
    EXPECT_EQ(last.NextStart, last.NextSlotStart);
    EXPECT_FALSE(last.KeyOn);
    EXPECT_FALSE(last.PttOn);
  }
  {
    SCOPED_TRACE("the log and the journal");
    const std::vector<std::string> slots = LoggedSlots();
    ASSERT_EQ(slots.size(), 2u) << ReadFile(FDir / "log.csv");
    EXPECT_THAT(slots[0], ContainsRegex("^QRSS[0-9.]* \\(" + first.CycleTime() + "\\), next: QRSS[0-9.]* at " +
                                        second.Utc() + " UTC$"));
    EXPECT_THAT(slots[1], ContainsRegex("^QRSS[0-9.]* \\(" + second.CycleTime() + "\\), next: "));
    const std::vector<std::string> starts = LoggedTextStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_THAT(starts[0], HasSubstr("E: text 1, QRSS ratio 3, dot 300 ms"));
    EXPECT_THAT(starts[1], HasSubstr("T: text 2, QRSS ratio 2, dot 200 ms"));
    EXPECT_THAT(err.str(), HasSubstr("\nslot: " + slots[0] + "\n"));
    EXPECT_THAT(err.str(), HasSubstr("vorel-cli: SIGHUP: the settings read again are refused, the old ones stay: "
                                     "vorel.ini no longer says [timetable] enabled=1"));
    EXPECT_THAT(err.str(), HasSubstr("restart the service"));
  }
  {
    SCOPED_TRACE("the lines");
    const auto changes = ShimChanges();
    ASSERT_GE(changes.size(), 8u) << "two slots: ptt on, a key down, ptt off each";
    EXPECT_EQ(vorel::testing::WatchedModemLines().Bits & (TIOCM_RTS | TIOCM_DTR), 0) << "a line left on";
    // Each slot's first edge on its second, a tick late at most; one key-down each.
    std::vector<std::int64_t> pttOns;
    std::size_t keyDowns = 0;
    for (const auto& change : changes) {
      if (change.Line == "ptt" && change.On) pttOns.push_back(change.AtUs);
      keyDowns += change.Line == "key" && change.On ? 1 : 0;
    }
    EXPECT_EQ(keyDowns, 2u);
    ASSERT_EQ(pttOns.size(), 2u);
    EXPECT_NEAR(static_cast<double>(pttOns[0]), static_cast<double>(first.UtcSeconds) * 1e6, 250'000.0);
    EXPECT_NEAR(static_cast<double>(pttOns[1]), static_cast<double>(second.UtcSeconds) * 1e6, 250'000.0);
  }
  EXPECT_FALSE(fs::exists(StatusPath())) << "a run stopped cleanly leaves no status";
}

// The service's beacon, run --endless --timetable FILE: SIGHUP with a
// refused timetable leaves the old one going, with why; a changed one is
// taken at the next slot, never in the slot that sends; one as it was is
// not taken again.
TEST_F(RunTimetable, SighupTakesAChangedTimetableAtTheNextSlot) {
  const PlacedSlot first = InSeconds(5);
  const PlacedSlot second{first.UtcSeconds + 10};
  const fs::path file = FDir / "tt.ini";
  const std::string firstLine = first.CycleTime() + " qrss dot=300 text=1";
  std::ofstream(file) << TimetableOf({firstLine, second.CycleTime() + " qrss dot=300 text=2"});
  std::atomic<bool> running{true};
  std::thread operatorThread([&] {
    // While the first slot sends.
    if (!WaitFor([&] { return !running || !LoggedTextStarts().empty(); }, 15s)) return;
    // Two slots at one instant: refused, the old plan stays.
    std::ofstream(file) << TimetableOf({firstLine, firstLine});
    Signal(running, SIGHUP);
    WaitFor([] { return false; }, 300ms);
    // The first slot again, the second slower: taken from the second on.
    std::ofstream(file) << TimetableOf({firstLine, second.CycleTime() + " qrss dot=200 text=2"});
    Signal(running, SIGHUP);
    WaitFor([] { return false; }, 300ms);
    // Nothing changed since: nothing is taken again.
    Signal(running, SIGHUP);
    WaitFor([&] { return !running || LoggedTextStarts().size() >= 2; }, 15s);
    WaitFor([&] { return !running || LookAtStatus().Record.Status.Slot == ""; }, 10s);
    Signal(running, SIGTERM);
  });
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const int status = vorel::cli::RunCli(
      commands, Run({"--endless", "--timetable", file.string(), "--log", (FDir / "log.csv").string()}), out, err);
  running = false;
  operatorThread.join();
  ASSERT_EQ(status, 128 + SIGTERM) << err.str();
  EXPECT_THAT(err.str(), ContainsRegex("vorel-cli: SIGHUP: the settings read again are refused, the old ones "
                                       "stay: " + file.string() + " line [34] slot=" + firstLine));
  EXPECT_THAT(err.str(), HasSubstr("vorel-cli: SIGHUP: VOREL.SET, vorel.ini and the timetable read again; they "
                                   "apply from the next slot"));
  EXPECT_THAT(err.str(), HasSubstr("vorel-cli: SIGHUP: VOREL.SET, vorel.ini and the timetable are as they were; the "
                                   "timetable goes on"));
  const std::vector<std::string> starts = LoggedTextStarts();
  ASSERT_EQ(starts.size(), 2u) << ReadFile(FDir / "log.csv");
  EXPECT_THAT(starts[0], HasSubstr("E: text 1, QRSS ratio 3, dot 300 ms")) << "the slot set up kept its settings";
  EXPECT_THAT(starts[1], HasSubstr("T: text 2, QRSS ratio 3, dot 200 ms")) << "the next took the new ones";
  EXPECT_EQ(vorel::testing::WatchedModemLines().Bits & (TIOCM_RTS | TIOCM_DTR), 0) << "a line left on";
  // RELOADING=1, then READY=1 again for each SIGHUP.
  EXPECT_EQ(TimesTold("RELOADING=1"), 3u);
  EXPECT_EQ(TimesTold("READY=1"), 4u);
  EXPECT_THAT(err.str(), ::testing::Not(HasSubstr("cannot notify systemd")));
}

// A line lost during a slot ends that slot with everything off, is told, and
// the run goes on: the next slot is let pass with why while the port is not
// back, and only a signal ends the run.
TEST_F(RunTimetable, ALostLineEndsTheSlotNotTheRun) {
  const PlacedSlot first = InSeconds(5);
  const PlacedSlot second{first.UtcSeconds + 16};
  WriteIni(TimetableOf({first.CycleTime() + " qrss dot=300 text=1", second.CycleTime() + " qrss dot=300 text=2"}) +
           "enabled=1\n");
  std::atomic<bool> running{true};
  vorel::service::RunStatus afterSecond;
  std::thread operatorThread([&] {
    // A second into the first text the adapter is pulled: the pty hangs up.
    WaitFor([&] { return !running || !LoggedTextStarts().empty(); }, 15s);
    std::this_thread::sleep_for(1s);
    close(FMaster);
    FMaster = -1;
    const auto pastSecond = std::chrono::system_clock::time_point(std::chrono::seconds(second.UtcSeconds)) + 2s;
    WaitFor([&] { return !running || std::chrono::system_clock::now() > pastSecond; }, 20s);
    afterSecond = LookAtStatus().Record.Status;
    Signal(running, SIGTERM);
  });
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const int status = vorel::cli::RunCli(
      commands, Run({"--set", "Texts1=EEEEE", "--log", (FDir / "log.csv").string()}), out, err);
  running = false;
  operatorThread.join();
  EXPECT_EQ(status, 128 + SIGTERM) << "the run ended before the signal: " << err.str();
  EXPECT_THAT(err.str(), HasSubstr("vorel-cli: COM1 lost at "));
  std::vector<std::string> skipped;
  for (const std::string& line : Lines(ReadFile(FDir / "log.csv"))) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() == 4 && f[1] == "slot skipped") skipped.push_back(f[3]);
  }
  ASSERT_EQ(skipped.size(), 1u) << ReadFile(FDir / "log.csv");
  EXPECT_THAT(skipped[0], HasSubstr(second.Utc() + " UTC")) << "the second slot named";
  EXPECT_THAT(skipped[0], HasSubstr("COM1")) << "with why";
  EXPECT_EQ(afterSecond.LastFailure, skipped[0]);
  EXPECT_EQ(LoggedTextStarts().size(), 1u) << "nothing sent without the port";
  EXPECT_THAT(err.str(), HasSubstr("\nslot skipped: " + skipped[0] + "\n"));
}

// A beacon of the settings' one text goes on as it is when a reload finds
// the timetable switched on: a restart begins the timetable.
TEST_F(RunTimetable, AReloadDoesNotSwitchABeaconToTheTimetable) {
  std::atomic<bool> running{true};
  std::thread operatorThread([&] {
    WaitFor([&] { return !running || TimesTold("READY=1") == 1; }, 10s);
    WriteIni(TimetableOf({"00:00 qrss dot=300 text=1"}) + "enabled=1\n");
    Signal(running, SIGHUP);
    WaitFor([&] { return !running || TimesTold("READY=1") == 2; }, 10s);
    Signal(running, SIGTERM);
  });
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<vorel::cli::Command> commands{vorel::cli::RunCommand()};
  const std::vector<std::string> args{"--settings", SettingsPath().string(), "run", "--endless"};
  const int status = vorel::cli::RunCli(commands, args, out, err);
  running = false;
  operatorThread.join();
  ASSERT_EQ(status, 128 + SIGTERM) << err.str();
  EXPECT_THAT(err.str(), HasSubstr("vorel-cli: SIGHUP: the settings read again are refused, the old ones stay: "
                                   "vorel.ini says [timetable] enabled=1 now, and a reload does not start a "
                                   "timetable: restart the service (systemctl restart) to send it\n"));
  EXPECT_THAT(err.str(), HasSubstr(", endless, keying thread")) << "a beacon of one text";
  EXPECT_THAT(err.str(), ::testing::Not(HasSubstr("slot")));
}

}  // namespace
