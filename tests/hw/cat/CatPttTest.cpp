/*
 * Checks that CatPtt switches a rig's PTT through Hamlib from the right line, drops it on every
 * way out and reports failures in words. Hamlib's dummy rig is used either inside the process,
 * where CatPtt itself is asked for the PTT, or behind a real rigctld, where a second client is
 * asked so that the answer does not come from the object under test. A rig has to be opened before
 * its switches reach anything; without that they succeed and do nothing. Failed switches come back
 * as a LineResult with a device and an error, a failed Open as FailureReason. The last test covers
 * the step before, from vorel.ini entries to an output or none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "engine/Simulator.h"
#include "hw/cat/CatPtt.h"
#include "hw/cat/Rigctld.h"

namespace vorel::hw::cat {
namespace {

using Clock = std::chrono::steady_clock;

// A config without a problem and with SpeedBaud 0; tests that need another speed or a Problem set
// it afterwards. Model 1 is Hamlib's dummy rig, which needs no device.
settings::CatConfig Rig(int model, std::string device = {},
                        settings::CatPttMode ptt = settings::CatPttMode::Cat) {
  return {.RigModel = model, .Device = std::move(device), .SpeedBaud = 0, .Ptt = ptt, .Problem = {}};
}

// A QRSS text's PTT as the engine switches it, with key switchings between
// that must leave the rig's PTT alone.
struct Switch {
  bool Ptt;  // true: the PTT/DFCW line, false: the key line
  bool On;
};
// The seventh entry switches PTT on when it is on already, and the key goes both on and off while
// PTT is on, so neither a repeat nor a key switching may drop it.
constexpr Switch Text[] = {{true, true},  {false, true}, {false, false}, {true, false}, {true, true},
                           {false, true}, {true, true},  {false, false}, {true, false}};

// Plays Text and, after each switch, compares the rig's PTT with the last PTT switching.
template <typename ReadPtt>
void ExpectPttFollows(CatPtt& rig, ReadPtt readPtt) {
  // The rig must come here freshly opened, with PTT off. An empty optional from readPtt equals
  // neither state, so a PTT that cannot be read fails the comparison too.
  bool ptt = false;
  for (std::size_t i = 0; i < std::size(Text); ++i) {
    const LineResult result = Text[i].Ptt ? rig.SetPttLine(Text[i].On) : rig.SetKeyLine(Text[i].On);
    EXPECT_TRUE(result.Ok()) << i << ": " << result.Device << ": " << result.Error;
    if (Text[i].Ptt) ptt = Text[i].On;
    EXPECT_EQ(readPtt(), std::optional<bool>(ptt)) << "after switch " << i;
  }
}

TEST(CatPttDummyRig, PttFollowsThePttSwitchingsOnly) {
  CatPtt rig(Rig(1));
  ASSERT_TRUE(rig.Open()) << rig.FailureReason();
  EXPECT_EQ(rig.PttOn(), std::optional<bool>(false)) << "opened with PTT off";
  ExpectPttFollows(rig, [&] { return rig.PttOn(); });
  EXPECT_EQ(rig.Name(), "rig");
}

// In DFCW the PTT/DFCW line is the frequency: the rig's PTT follows the key
// line, and a change of mode starts from PTT off.
TEST(CatPttDummyRig, InDfcwPttFollowsTheKeyLine) {
  CatPtt rig(Rig(1));
  ASSERT_TRUE(rig.Open()) << rig.FailureReason();
  settings::KeyerSettings s;
  s.DfcwMode = true;
  rig.TakeRunSettings(s);
  struct Step {
    bool Ptt;  // true: the PTT/DFCW line, false: the key line
    bool On;
    bool RigPtt;
  };
  // Each line is switched with the other both off and on. The third step, for example, turns the
  // PTT/DFCW line off under a held key, and the rig must go on transmitting.
  const Step steps[] = {{true, true, false}, {false, true, true},   {true, false, true},
                        {true, true, true},  {false, false, false}, {true, false, false}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    EXPECT_TRUE((step.Ptt ? rig.SetPttLine(step.On) : rig.SetKeyLine(step.On)).Ok()) << i;
    EXPECT_EQ(rig.PttOn(), std::optional<bool>(step.RigPtt)) << "after step " << i;
  }
  // The key is put down first so that PTT is on when the mode changes; otherwise finding it off
  // afterwards would prove nothing.
  ASSERT_TRUE(rig.SetKeyLine(true).Ok());
  s.DfcwMode = false;
  rig.TakeRunSettings(s);
  EXPECT_EQ(rig.PttOn(), std::optional<bool>(false)) << "QRSS begins with PTT off";
  ASSERT_TRUE(rig.SetKeyLine(true).Ok());
  EXPECT_EQ(rig.PttOn(), std::optional<bool>(false)) << "in QRSS the key is not the rig's";
  ASSERT_TRUE(rig.SetPttLine(true).Ok());
  EXPECT_EQ(rig.PttOn(), std::optional<bool>(true));
}

// Each test gets its own daemon. As a member of the fixture it outlives the CatPtt objects local
// to a test, so their destructors still have a rigctld to send PTT off to.
class CatPttRigctld : public ::testing::Test {
 protected:
  testing::Rigctld Daemon;
};

// The engine's own switchings of a QRSS text with QSK, as the simulator
// records them, replayed in their order on the rig.
TEST_F(CatPttRigctld, PttFollowsTheEnginesSwitchingsOfAText) {
  settings::KeyerSettings s;
  s.Texts[0] = "E T";
  s.QskMode = 1;
  s.PortNumber = 1;
  engine::Simulator sim(s, 12 * 3600 * 1000);
  sim.OpenTransmit(true);
  // The simulation must have closed by itself, not stopped at the time limit, before its log is
  // replayed.
  ASSERT_EQ(sim.RunUntil(3600 * 1000), engine::SimEnd::Closed);

  CatPtt rig(Rig(settings::RigctldModel, Daemon.Address()));
  ASSERT_TRUE(rig.Open()) << rig.FailureReason();
  // After every switch, key ones too, another client sees the last PTT switching.
  std::vector<std::optional<bool>> pttSeen;
  std::vector<std::optional<bool>> pttSent;
  bool lastPtt = false;
  for (const engine::SimEvent& event : sim.Log().Events()) {
    // The log also holds other events; those starting with "ptt " or "key " are the switchings,
    // and " on" at the end tells the state.
    const bool ptt = event.Text.starts_with("ptt ");
    if (!ptt && !event.Text.starts_with("key ")) continue;
    const bool on = event.Text.ends_with(" on");
    const LineResult result = ptt ? rig.SetPttLine(on) : rig.SetKeyLine(on);
    ASSERT_TRUE(result.Ok()) << event.Text << ": " << result.Error;
    if (ptt) lastPtt = on;
    // One entry for each switching, key ones included, with the PTT expected after it. A key event
    // repeats the previous value, so a rig that followed the key would differ at that index.
    pttSent.push_back(lastPtt);
    pttSeen.push_back(Daemon.PttOn());
  }
  // Without this the comparison would also pass for a log in which PTT never went off.
  EXPECT_GE(std::count(pttSent.begin(), pttSent.end(), std::optional<bool>(false)), 2)
      << "QSK drops PTT between the words";
  EXPECT_EQ(pttSeen, pttSent);
}

// The optional lets the destructor run at a chosen moment, by reset, while the test goes on to ask
// the daemon. PTT is seen on before each way out, so the off seen after it must come from leaving.
TEST_F(CatPttRigctld, EveryWayOutSendsPttOff) {
  struct Case {
    const char* Name;
    void (*Leave)(std::optional<CatPtt>&);
  };
  const Case cases[] = {
      {"Close", [](std::optional<CatPtt>& r) { EXPECT_TRUE(r->Close().Ok()); }},
      {"destructor", [](std::optional<CatPtt>& r) { r.reset(); }},
      {"Open again", [](std::optional<CatPtt>& r) { ASSERT_TRUE(r->Open()) << r->FailureReason(); }},
  };
  for (const Case& c : cases) {
    std::optional<CatPtt> rig(std::in_place, Rig(settings::RigctldModel, Daemon.Address()));
    ASSERT_TRUE(rig->Open()) << rig->FailureReason();
    ASSERT_TRUE(rig->SetPttLine(true).Ok());
    ASSERT_EQ(Daemon.PttOn(), std::optional<bool>(true)) << c.Name;
    c.Leave(rig);
    EXPECT_EQ(Daemon.PttOn(), std::optional<bool>(false)) << c.Name;
  }
}

TEST_F(CatPttRigctld, PttNoneLeavesTheRigAlone) {
  // The temporary opens and is destroyed within this statement. It shows that the address works
  // with CAT PTT, so the next rig differs from it in the PTT mode alone.
  ASSERT_TRUE(CatPtt(Rig(settings::RigctldModel, Daemon.Address())).Open());
  CatPtt rig(Rig(settings::RigctldModel, Daemon.Address(), settings::CatPttMode::None));
  ASSERT_TRUE(rig.Open()) << rig.FailureReason();
  // With PTT mode None the switching counts as a success although nothing is sent.
  EXPECT_TRUE(rig.SetPttLine(true).Ok());
  EXPECT_EQ(Daemon.PttOn(), std::optional<bool>(false));
}

// A rigctld lost in the middle of a text: the next switch fails with
// Hamlib's words and the device, within a bound, and so does every later one.
TEST_F(CatPttRigctld, ALostRigctldIsAFailedSwitchNotAHang) {
  struct Case {
    const char* Name;
    void (*Lose)(testing::Rigctld&);
  };
  const Case cases[] = {
      {"killed", [](testing::Rigctld& d) { d.Kill(); }},
      {"hung", [](testing::Rigctld& d) { d.Stop(); }},
  };
  // Each call waits for at most one read timeout; a second is the bound with room.
  const auto bound = std::chrono::milliseconds(2 * CatPtt::TimeoutMs + 500);
  for (const Case& c : cases) {
    // Each case loses its daemon for good, so it starts one of its own and leaves the fixture's
    // alone. A killed daemon breaks the connection, while a stopped one keeps it and never
    // answers, so that there the timeout has to end the wait.
    testing::Rigctld daemon;
    CatPtt rig(Rig(settings::RigctldModel, daemon.Address()));
    ASSERT_TRUE(rig.Open()) << rig.FailureReason();
    ASSERT_TRUE(rig.SetPttLine(true).Ok());
    c.Lose(daemon);
    // The second switch shows that a failure is not forgotten: the calls after it must fail too,
    // and within the same bound.
    for (const bool on : {false, true}) {
      const auto start = Clock::now();
      const LineResult result = rig.SetPttLine(on);
      EXPECT_LT(Clock::now() - start, bound) << c.Name;
      EXPECT_FALSE(result.Ok()) << c.Name;
      EXPECT_EQ(result.Device, "rig " + daemon.Address()) << c.Name;
      EXPECT_FALSE(result.Error.empty()) << c.Name;
    }
    const auto start = Clock::now();
    const LineResult closed = rig.Close();
    // Close sends PTT off before it closes, so it may take the time of two calls.
    EXPECT_LT(Clock::now() - start, 2 * bound) << c.Name << ": PTT off and close";
    EXPECT_FALSE(closed.Ok()) << c.Name << ": the refused PTT off is told";
    EXPECT_EQ(closed.Device, "rig " + daemon.Address()) << c.Name;
  }
}

TEST(CatPttOpen, ARefusalGivesHamlibsReason) {
  // FreePort closes its probing socket again, so a connection to this port is refused at once
  // instead of timing out.
  const int port = testing::Rigctld::FreePort();  // nobody listens there
  const std::string address = "127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* Name;
    settings::CatConfig Config;
    std::vector<std::string> ReasonHas;
  };
  settings::CatConfig garbage = Rig(0);
  garbage.Problem = "vorel.ini [cat] rig=IC-7300: not a Hamlib model number (rigctl --list shows them)";
  settings::CatConfig fastRig = Rig(1035, "/nonexistent/ttyUSB9");
  fastRig.SpeedBaud = 1234567;
  const Case cases[] = {
      {"rigctld not running",
       Rig(settings::RigctldModel, address),
       {"rig model 2", address, "IO error", "Connection refused", "rigctld"}},
      {"unknown model", Rig(999999), {"rig model 999999", "not known to Hamlib"}},
      {"serial rig without a device", Rig(1035), {"rig model 1035", "device="}},
      {"serial device missing",
       Rig(1035, "/nonexistent/ttyUSB9"),
       {"rig model 1035", "/nonexistent/ttyUSB9", "No such file or directory"}},
      {"speed the rig cannot take", fastRig, {"speed=1234567", "baud"}},
      {"unusable vorel.ini", garbage, {"rig=IC-7300"}},
  };
  for (const Case& c : cases) {
    CatPtt rig(c.Config);
    const auto start = Clock::now();
    EXPECT_FALSE(rig.Open()) << c.Name;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << c.Name;
    for (const std::string& part : c.ReasonHas)
      EXPECT_NE(rig.FailureReason().find(part), std::string::npos) << c.Name << ": " << rig.FailureReason();
    EXPECT_TRUE(rig.SetPttLine(true).Ok()) << "nothing held, nothing switched";
    EXPECT_TRUE(rig.Close().Ok()) << c.Name;
  }
}

}  // namespace
}  // namespace vorel::hw::cat

namespace vorel::hw::cat {
namespace {

TEST(CatPttFromConfigTest, OnlyARigWithCatPttIsAnOutput) {
  struct Case {
    const char* Ini;  // [cat] lines
    bool Output;
  };
  // An unusable rig value still yields an output, so that its Open can tell the user what is
  // wrong; with no rig, or with ptt=none, there is no output at all.
  const Case cases[] = {{"", false}, {"rig=2\n", true}, {"rig=2\nptt=none\n", false}, {"rig=x\n", true}};
  for (const Case& c : cases) {
    settings::SideConfig config;
    // Splits "rig=2\nptt=none\n" into ("rig", "2") and ("ptt", "none"). Every entry must end in a
    // newline, because the loop moves on by stepping one past it.
    for (std::string_view line = c.Ini; !line.empty();) {
      const auto end = line.find('\n');
      const std::string_view entry = line.substr(0, end);
      const auto equals = entry.find('=');
      config.SetValue("cat", std::string(entry.substr(0, equals)), std::string(entry.substr(equals + 1)));
      line.remove_prefix(end + 1);
    }
    const std::unique_ptr<IOutput> output = CatPttFromConfig(config);
    EXPECT_EQ(output != nullptr, c.Output) << c.Ini;
    if (output && std::string_view(c.Ini) == "rig=x\n") {
      EXPECT_FALSE(output->Open());
      EXPECT_NE(output->FailureReason().find("rig=x"), std::string::npos) << output->FailureReason();
    }
  }
}

}  // namespace
}  // namespace vorel::hw::cat
