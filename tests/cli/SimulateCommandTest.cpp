// simulate and preview over long times and odd QSO lines: memory that stays
// small, a picture of bounded size, and a line checked as the QSO box takes it.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/CliRunner.h"
#include "support/Sanitizers.h"

namespace {

namespace fs = std::filesystem;
using vorel::testing_support::Result;
using VorelCli = vorel::testing_support::VorelCli;

// The QSO line as the edit box takes it: capitals, the characters it
// accepts, at most 70; never a character dropped in silence.
TEST_F(VorelCli, SimulateQsoChecksTheLineAsTheQsoBoxDoes) {
  const Result upper = Cli({"simulate", "--qso", "E"});
  ASSERT_EQ(upper.Status, 0) << upper.Err;
  const Result lower = Cli({"simulate", "--qso", "e"});
  EXPECT_EQ(lower.Status, 0) << lower.Err;
  EXPECT_EQ(lower.Out, upper.Out) << "typed lower case is sent as capitals";

  struct Case {
    std::string Line;
    std::string Says;
  };
  const Case refused[] = {
      {"CQ ~ DE G3XYZ", "'~' is an invalid CW character"},
      {"CQ \xE2\x82\xAC", "'\xE2\x82\xAC' is an invalid CW character"},
      {std::string(71, 'E'), "at most 70 characters"},
      {std::string(100'000, 'E'), "at most 70 characters"},
  };
  for (const Case& c : refused) {
    const Result r = Cli({"simulate", "--qso", c.Line});
    EXPECT_EQ(r.Status, 2) << c.Line.substr(0, 20);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "vorel-cli: invalid value '" + c.Line + "' for --qso (" + c.Says + ")\n")
        << c.Line.substr(0, 20);
  }
}

// Five simulated days of a fast endless beacon are two million lines, which
// held took over 200 MB; written as they come they need a few.
TEST_F(VorelCli, SimulateStreamsALongTimelineInLittleMemory) {
  if (vorel::testing_support::UnderSanitizer) GTEST_SKIP() << "a sanitizer's shadow memory exceeds the limit";
  constexpr rlim_t DataLimit = 96u << 20;
  const std::string text = "Texts1=" + std::string(70, 'H');
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit{DataLimit, DataLimit};
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (setrlimit(RLIMIT_DATA, &limit) != 0 || chdir(FDir.Path().c_str()) != 0 || dup2(devNull, 1) < 0)
      _exit(126);
    setenv("HOME", (FDir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FDir / "config").c_str(), 1);
    alarm(120);
    execl(VOREL_CLI_PATH, VOREL_CLI_PATH, "simulate", "--set", text.c_str(), "--set", "DotLengthMs=100",
          "--set", "RepeatCount=0", "--for", "432000", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A picture stacks its frames: a year of them would be gigabytes, so the
// time drawn is cut to 1000 frames and at most 7 days, and the cut is said.
TEST_F(VorelCli, PreviewCutsAYearToWhatAPictureHolds) {
  const fs::path png = FDir / "year.png";
  struct Case {
    const char* Frame;
    const char* Cut;  // seconds
  };
  for (const Case& c : {Case{"1", "60000"}, Case{"1440", "604800"}}) {
    const Result r =
        Cli({"preview", "--png", png.string(), "--frame", c.Frame, "--for", "31622400", "--set", "Texts1=E"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, std::string("vorel-cli: --for 31622400 is cut to ") + c.Cut +
                         " s: a picture holds at most 1000 frames and 7 days\n");
    EXPECT_TRUE(fs::exists(png));
  }
  const Result day = Cli({"preview", "--png", png.string(), "--set", "Texts1=E"});
  EXPECT_EQ(day.Err, "") << "the default day is drawn whole";
}

}  // namespace
