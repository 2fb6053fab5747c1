/*
 * Checks how GpioLines drives its key and PTT lines, by comparing the calls it makes on a fake
 * chip with the exact sequence expected. Each fixture test builds the lines over a shared bench,
 * which records calls in order, holds the logical levels and returns injected errno values. Tests
 * usually open the lines, clear the log and then act, so that only the calls under test remain.
 * Two further tests leave the fake aside: one asks the real libgpiod for a chip that does not
 * exist, the other lists chip nodes from a temporary directory.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "hw/lines/FakeGpioChip.h"
#include "hw/lines/GpioLines.h"

namespace vorel::hw::lines {
namespace {

using Log = std::vector<std::string>;

// Key is offset 17 and PTT offset 27. They are requested in that order, so in the log and in
// Levels the key is index 0 and PTT index 1. An empty Problem marks the config as usable.
settings::GpioConfig PiLines(bool activeLow = false) {
  return {.Chip = "gpiochip0", .KeyLine = 17, .PttLine = 27, .ActiveLow = activeLow, .Problem = {}};
}

class GpioLinesTest : public ::testing::Test {
 protected:
  // The fake keeps a reference to Bench, so the lines must go before the fixture does. Tests hold
  // them in locals, and in loops they are destroyed at the end of each pass, before Bench is reset
  // for the next.
  std::unique_ptr<GpioLines> Make(settings::GpioConfig config) {
    return std::make_unique<GpioLines>(std::move(config), std::make_unique<testing::FakeGpioChip>(Bench));
  }
  testing::GpioBench Bench;
};

TEST_F(GpioLinesTest, RequestsBothLinesInactiveInOneRequest) {
  for (const bool activeLow : {false, true}) {
    Bench = {};
    auto lines = Make(PiLines(activeLow));
    ASSERT_TRUE(lines->Open()) << lines->FailureReason();
    // No set before or after: the request itself puts both lines at their
    // inactive level (logical 0, which active-low drives high).
    EXPECT_EQ(Bench.Log, (Log{"open gpiochip0", std::string("request 17=0 27=0 ") +
                                                    (activeLow ? "active-low" : "active-high") + " vorel"}));
    EXPECT_EQ(lines->Name(), "GPIO");
  }
}

TEST_F(GpioLinesTest, TrueIsOnWhateverThePolarity) {
  for (const bool activeLow : {false, true}) {
    Bench = {};
    auto lines = Make(PiLines(activeLow));
    ASSERT_TRUE(lines->Open());
    // Drops the open and request entries, leaving only the switching calls to compare.
    Bench.Log.clear();
    EXPECT_TRUE(lines->SetKeyLine(true).Ok());
    EXPECT_EQ(Bench.Levels, (std::vector<int>{1, 0}));
    EXPECT_TRUE(lines->SetPttLine(true).Ok());
    EXPECT_TRUE(lines->SetKeyLine(false).Ok());
    // PTT was switched on in between and stays on while the key goes off: each call changes its
    // own line only.
    EXPECT_EQ(Bench.Levels, (std::vector<int>{0, 1}));
    EXPECT_TRUE(lines->SetPttLine(false).Ok());
    // The polarity is the kernel's, given in the request: the values asked for are logical.
    EXPECT_EQ(Bench.Log, (Log{"set 0=1", "set 1=1", "set 0=0", "set 1=0"})) << activeLow;
  }
}

TEST_F(GpioLinesTest, EveryWayOutDrivesBothInactiveThenReleases) {
  // Both lines are driven to 0 while still held; after the release they could no longer be set.
  const Log wayOut = {"set 0=0", "set 1=0", "release"};
  struct Case {
    const char* Name;
    // A plain function pointer is enough because the lambdas capture nothing. It takes the
    // unique_ptr by reference so that a case can destroy the lines.
    void (*Leave)(std::unique_ptr<GpioLines>&);
  };
  const Case cases[] = {
      {"Close", [](std::unique_ptr<GpioLines>& l) { EXPECT_TRUE(l->Close().Ok()); }},
      {"destructor", [](std::unique_ptr<GpioLines>& l) { l.reset(); }},
      {"Close, then the destructor",
       [](std::unique_ptr<GpioLines>& l) {
         EXPECT_TRUE(l->Close().Ok());
         l.reset();
       }},
      {"Open again", [](std::unique_ptr<GpioLines>& l) { ASSERT_TRUE(l->Open()); }},
  };
  for (const Case& c : cases) {
    Bench = {};
    auto lines = Make(PiLines(true));
    ASSERT_TRUE(lines->Open());
    ASSERT_TRUE(lines->SetKeyLine(true).Ok());
    ASSERT_TRUE(lines->SetPttLine(true).Ok());
    Bench.Log.clear();
    c.Leave(lines);
    // Guards the next check, which reads three entries from the start of the log.
    ASSERT_GE(Bench.Log.size(), wayOut.size()) << c.Name;
    EXPECT_EQ(Log(Bench.Log.begin(), Bench.Log.begin() + 3), wayOut) << c.Name;
    EXPECT_EQ(Bench.Levels, (std::vector<int>{0, 0})) << c.Name;
    // Nothing more, unless the lines are held again.
    if (lines) {
      EXPECT_TRUE(lines->Close().Ok()) << c.Name;
    }
    // "Open again" adds five entries after the way out: open and request, then set, set and
    // release from the Close above. In the other cases that Close finds nothing held, or the lines
    // are already destroyed, so nothing is added.
    const std::size_t more = Bench.Log.size() - 3;
    EXPECT_EQ(more, std::string(c.Name) == "Open again" ? 2u + 3u : 0u) << c.Name;
  }
}

TEST_F(GpioLinesTest, ALineFailureNamesChipLineAndError) {
  auto lines = Make(PiLines());
  ASSERT_TRUE(lines->Open());
  // Set after Open, so the request succeeds and only the later set calls fail. The fake logs a
  // failing set but leaves Levels unchanged.
  Bench.SetError = EIO;
  const LineResult key = lines->SetKeyLine(true);
  EXPECT_FALSE(key.Ok());
  EXPECT_EQ(key.Device, "gpiochip0 line 17");
  EXPECT_EQ(key.Error, "Input/output error");
  // Switching off reports a failure too, not just switching on.
  const LineResult ptt = lines->SetPttLine(false);
  EXPECT_EQ(ptt.Device, "gpiochip0 line 27");
  // The way out still lets go of the lines when they cannot be set.
  Bench.Log.clear();
  const LineResult closed = lines->Close();
  EXPECT_EQ(Bench.Log, (Log{"set 0=0", "set 1=0", "release"}));
  // The first failed drive is told, the key line's.
  EXPECT_EQ(closed.Device, "gpiochip0 line 17");
  EXPECT_EQ(closed.Error, "Input/output error");
}

// The lines held on are read back at every check, and only those: a chip
// that went away, or a line another program drove low, fails.
TEST_F(GpioLinesTest, TheCheckReadsBackTheLinesHeldOn) {
  struct Case {
    const char* Name;
    bool Key;
    bool Ptt;
    int GetError;
    // Written straight into Levels after the key is set, so GpioLines still believes its own
    // value.
    int ForcedKeyLevel;  // -1: as set
    // The reads expected, in order. With the key driven low only "get 0" appears although PTT is
    // on too: the check ends at the first failure.
    Log Reads;
    const char* Error;  // "" when the check passes
    const char* Device;
  };
  const Case cases[] = {
      {"nothing on", false, false, 0, -1, {}, "", ""},
      {"key on", true, false, 0, -1, {"get 0"}, "", ""},
      {"both on", true, true, 0, -1, {"get 0", "get 1"}, "", ""},
      {"chip gone", false, true, ENODEV, -1, {"get 1"}, "No such device", "gpiochip0 line 27"},
      {"key driven low", true, true, 0, 0, {"get 0"}, "fell while held on", "gpiochip0 line 17"},
  };
  for (const Case& c : cases) {
    Bench = {};
    auto lines = Make(PiLines());
    ASSERT_TRUE(lines->Open());
    ASSERT_TRUE(lines->SetKeyLine(c.Key).Ok());
    ASSERT_TRUE(lines->SetPttLine(c.Ptt).Ok());
    Bench.Log.clear();
    // Injected after the lines are set, so that only the read-back meets the error.
    Bench.GetError = c.GetError;
    if (c.ForcedKeyLevel >= 0) Bench.Levels[0] = c.ForcedKeyLevel;
    const LineResult held = lines->CheckHeld();
    EXPECT_EQ(Bench.Log, c.Reads) << c.Name;
    EXPECT_EQ(held.Error, c.Error) << c.Name;
    EXPECT_EQ(held.Device, c.Device) << c.Name;
  }
  Bench = {};
  // Never opened, unlike the cases above, where even "nothing on" holds the lines.
  auto lines = Make(PiLines());
  EXPECT_TRUE(lines->CheckHeld().Ok()) << "nothing held, nothing read";
  EXPECT_TRUE(Bench.Log.empty());
}

TEST_F(GpioLinesTest, NothingHeldNothingSwitched) {
  auto lines = Make(PiLines());
  // Switching before Open reports success without a call to the chip, and so does closing.
  EXPECT_TRUE(lines->SetKeyLine(true).Ok());
  EXPECT_TRUE(lines->Close().Ok());
  EXPECT_TRUE(Bench.Log.empty());
  ASSERT_TRUE(lines->Open());
  EXPECT_TRUE(lines->Close().Ok());
  Bench.Log.clear();
  EXPECT_TRUE(lines->SetPttLine(true).Ok());
  EXPECT_TRUE(Bench.Log.empty()) << "a released line is not touched";
}

TEST_F(GpioLinesTest, AFailedOpenSaysWhyAndHoldsNothing) {
  struct Case {
    const char* Name;
    int OpenError;
    int RequestError;
    // The whole log up to destruction. A chip that fails to open gets no release, while a refused
    // request is followed by exactly one, since the chip was already open.
    Log Calls;
    const char* Reason;
  };
  const Case cases[] = {
      {"no such chip",
       ENOENT,
       0,
       {"open gpiochip0"},
       "GPIO chip gpiochip0: No such file or directory (gpiodetect"},
      {"not allowed",
       EACCES,
       0,
       {"open gpiochip0"},
       "GPIO chip gpiochip0: Permission denied (join group gpio"},
      {"line held elsewhere",
       0,
       EBUSY,
       {"open gpiochip0", "request 17=0 27=0 active-high vorel", "release"},
       "GPIO gpiochip0 lines 17 (key) and 27 (PTT/DFCW): Device or resource busy (another program"},
      {"no such line",
       0,
       EINVAL,
       {"open gpiochip0", "request 17=0 27=0 active-high vorel", "release"},
       "GPIO gpiochip0 lines 17 (key) and 27 (PTT/DFCW): Invalid argument (the chip has no such line"},
  };
  for (const Case& c : cases) {
    Bench = {};
    Bench.OpenError = c.OpenError;
    Bench.RequestError = c.RequestError;
    auto lines = Make(PiLines());
    EXPECT_FALSE(lines->Open()) << c.Name;
    // Only the start is compared, because the reason goes on with a hint after the error text.
    EXPECT_TRUE(lines->FailureReason().starts_with(c.Reason)) << c.Name << ": " << lines->FailureReason();
    EXPECT_TRUE(lines->SetKeyLine(true).Ok());
    // Destroyed before the log is compared, so that a stray set or release from the destructor
    // would show.
    lines.reset();
    EXPECT_EQ(Bench.Log, c.Calls) << c.Name << ": no set and no second release after a failed open";
  }
}

TEST_F(GpioLinesTest, AnUnusableConfigIsTheReasonAndTouchesNoChip) {
  settings::GpioConfig config = PiLines();
  config.Problem = "vorel.ini [gpio] key=GPIO17: not a line offset (gpioinfo lists them)";
  // Make takes its own copy, which leaves config.Problem here to compare with the reason.
  auto lines = Make(config);
  EXPECT_FALSE(lines->Open());
  EXPECT_EQ(lines->FailureReason(), config.Problem);
  EXPECT_TRUE(Bench.Log.empty());
}

}  // namespace
}  // namespace vorel::hw::lines

namespace vorel::hw::lines {
namespace {

// The real libgpiod behind the interface, on a chip no machine has: the
// lookup fails with an errno that reaches the reason.
TEST(LibgpiodChipTest, AMissingChipGivesItsErrno) {
  GpioLines lines(
      {.Chip = "vorel-no-such-chip", .KeyLine = 0, .PttLine = 1, .ActiveLow = false, .Problem = {}},
      MakeLibgpiodChip());
  EXPECT_FALSE(lines.Open());
  // Only the prefix is checked; the error text after it comes from the system.
  EXPECT_TRUE(lines.FailureReason().starts_with("GPIO chip vorel-no-such-chip: ")) << lines.FailureReason();
  EXPECT_TRUE(lines.SetKeyLine(true).Ok());
  EXPECT_TRUE(lines.Close().Ok()) << "nothing held, nothing to fail";
}

}  // namespace
}  // namespace vorel::hw::lines

#include <fstream>

#include "hw/lines/GpioChipList.h"
#include "support/TempDir.h"

namespace vorel::hw::lines {
namespace {

// Sorted as text, gpiochip10 would come before gpiochip2. Names with no number after "gpiochip",
// or with another prefix, are left out. Empty ordinary files are enough to stand for the nodes.
TEST(GpioChipCandidatesTest, ChipNodesInNumericOrderOnly) {
  testing_support::TempDir dev;
  for (const char* name :
       {"gpiochip10", "gpiochip2", "gpiochip0", "gpiochipx", "gpiochip", "ttyS0", "gpiomem"})
    std::ofstream(dev / name) << "";
  EXPECT_EQ(GpioChipCandidates(dev.Path()),
            (std::vector<std::string>{"gpiochip0", "gpiochip2", "gpiochip10"}));
  // A directory that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(GpioChipCandidates(dev / "missing").empty());
}

}  // namespace
}  // namespace vorel::hw::lines
