#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/Simulator.h"
#include "hw/OutputSet.h"
#include "hw/cat/CatPtt.h"
#include "hw/cat/RigProbe.h"
#include "hw/cat/RigProxy.h"
#include "hw/cat/Rigctld.h"
#include "support/Recorders.h"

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
  ASSERT_EQ(sim.RunUntil(3600 * 1000), engine::SimEnd::Closed);

  CatPtt rig(Rig(settings::RigctldModel, Daemon.Address()));
  ASSERT_TRUE(rig.Open()) << rig.FailureReason();
  // After every switch, key ones too, another client sees the last PTT switching.
  std::vector<std::optional<bool>> pttSeen;
  std::vector<std::optional<bool>> pttSent;
  bool lastPtt = false;
  for (const engine::SimEvent& event : sim.Log().Events()) {
    const bool ptt = event.Text.starts_with("ptt ");
    if (!ptt && !event.Text.starts_with("key ")) continue;
    const bool on = event.Text.ends_with(" on");
    const LineResult result = ptt ? rig.SetPttLine(on) : rig.SetKeyLine(on);
    ASSERT_TRUE(result.Ok()) << event.Text << ": " << result.Error;
    ASSERT_TRUE(rig.Settle()) << event.Text;
    if (ptt) lastPtt = on;
    pttSent.push_back(lastPtt);
    pttSeen.push_back(Daemon.PttOn());
  }
  EXPECT_GE(std::count(pttSent.begin(), pttSent.end(), std::optional<bool>(false)), 2)
      << "QSK drops PTT between the words";
  EXPECT_EQ(pttSeen, pttSent);
}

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
    ASSERT_TRUE(rig->Settle()) << c.Name;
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

// The rig's PTT commands through a proxy, as a QRSS text with QSK or a DFCW
// text switches the lines, left half-way with the PTT on by every way out.
struct TrafficCase {
  const char* Name;
  bool Dfcw;
  bool ByDestructor;  // else Close()
};

class CatTraffic : public CatPttRigctld, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(CatTraffic, TheRigGetsACommandOnlyWhenItsPttMustChangeAndOneOffAtTheWayOut) {
  const TrafficCase& c = GetParam();
  settings::KeyerSettings s;
  s.Texts[0] = "TE TE";
  s.QskMode = 1;
  s.DfcwMode = c.Dfcw;
  s.PortNumber = 1;
  engine::Simulator sim(s, 12 * 3600 * 1000);
  sim.OpenTransmit(true);
  ASSERT_EQ(sim.RunUntil(3600 * 1000), engine::SimEnd::Closed);
  std::vector<std::pair<bool, bool>> switches;  // the PTT/DFCW line?, on
  for (const engine::SimEvent& event : sim.Log().Events()) {
    const bool ptt = event.Text.starts_with("ptt ");
    if (ptt || event.Text.starts_with("key ")) switches.emplace_back(ptt, event.Text.ends_with(" on"));
  }

  testing::RigProxy proxy(Daemon.Port());
  std::optional<CatPtt> rig(std::in_place, Rig(settings::RigctldModel, proxy.Address()));
  ASSERT_TRUE(rig->Open()) << rig->FailureReason();
  rig->TakeRunSettings(s);
  ASSERT_TRUE(rig->Settle());
  proxy.Forget();

  // In DFCW the rig follows the key line, in QRSS the PTT/DFCW line: a
  // command for each change of that line, none for a repeat of its state.
  std::vector<std::string> expected;
  bool followed = false;
  std::size_t i = 0;
  for (; i < switches.size() / 2 || !followed; ++i) {
    ASSERT_LT(i, switches.size());
    const auto [ptt, on] = switches[i];
    ASSERT_TRUE((ptt ? rig->SetPttLine(on) : rig->SetKeyLine(on)).Ok());
    ASSERT_TRUE(rig->Settle());
    if (ptt != c.Dfcw && on != followed) expected.push_back(on ? "T 1" : "T 0");
    if (ptt != c.Dfcw) followed = on;
  }
  ASSERT_GE(expected.size(), 3u) << "the text switches the rig on, off and on again";

  // The switch-off of every way out, twice over (a signal, then the release), and the close.
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_TRUE(rig->SetKeyLine(false).Ok());
    EXPECT_TRUE(rig->SetPttLine(false).Ok());
  }
  if (c.ByDestructor) {
    rig.reset();
  } else {
    EXPECT_TRUE(rig->Close().Ok());
  }
  expected.push_back("T 0");
  std::vector<std::string> sent;
  for (std::string line : proxy.Lines("T")) {
    // Hamlib names the VFO when the rig is in VFO mode: "T currVFO 1".
    if (const auto vfo = line.find(" currVFO"); vfo != std::string::npos) line.erase(vfo, 8);
    sent.push_back(line);
  }
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(Daemon.PttOn(), std::optional<bool>(false));
}

INSTANTIATE_TEST_SUITE_P(Table, CatTraffic,
                         ::testing::Values(TrafficCase{"QrssClose", false, false},
                                           TrafficCase{"QrssDestructor", false, true},
                                           TrafficCase{"DfcwClose", true, false},
                                           TrafficCase{"DfcwDestructor", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A rigctld lost in the middle of a text with the PTT on: no switch waits
// for it, the PTT check finds it without any switch (killed: within 1.5 s;
// hung: one read timeout later, as no answer is told apart from a late one), every
// later switch says so, and the close is bounded and tells of the PTT not
// known to be off.
struct LossCase {
  const char* Name;
  void (*Lose)(testing::Rigctld&);
  std::chrono::milliseconds FoundWithin;
};

class LostRig : public ::testing::TestWithParam<LossCase> {};

TEST_P(LostRig, HoldsUpNoLineAndIsFoundByTheCheckOfWhatIsHeld) {
  const LossCase& c = GetParam();
  testing::Rigctld daemon;
  CatPtt rig(Rig(settings::RigctldModel, daemon.Address()));
  ASSERT_TRUE(rig.Open()) << rig.FailureReason();
  ASSERT_TRUE(rig.SetPttLine(true).Ok());
  ASSERT_TRUE(rig.Settle());
  ASSERT_TRUE(rig.CheckHeld().Ok());

  const auto lost = Clock::now();
  c.Lose(daemon);
  LineResult held;
  while (held.Ok() && Clock::now() - lost < std::chrono::seconds(3)) {
    held = rig.CheckHeld();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LT(Clock::now() - lost, c.FoundWithin);
  EXPECT_FALSE(held.Ok());
  EXPECT_EQ(held.Device, "rig " + daemon.Address());
  EXPECT_EQ(held.Output, "rig");
  EXPECT_NE(held.Error.find("PTT check"), std::string::npos) << held.Error;

  // The key and PTT/DFCW lines of the other outputs switch beside this one: no call waits for the rig.
  for (const bool on : {false, true, false}) {
    const auto start = Clock::now();
    const LineResult result = rig.SetPttLine(on);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(result.Error, held.Error) << "the first failure stays";
  }
  const auto start = Clock::now();
  const LineResult closed = rig.Close();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4 * CatPtt::TimeoutMs)) << "PTT off and close";
  EXPECT_FALSE(closed.Ok()) << "the PTT off the rig did not confirm is told";
  EXPECT_EQ(closed.Device, "rig " + daemon.Address());
}

INSTANTIATE_TEST_SUITE_P(Table, LostRig,
                         ::testing::Values(LossCase{"Killed", [](testing::Rigctld& d) { d.Kill(); },
                                                    std::chrono::milliseconds(1500)},
                                           LossCase{"Hung", [](testing::Rigctld& d) { d.Stop(); },
                                                    RigWorker::CheckEvery +
                                                        std::chrono::milliseconds(CatPtt::TimeoutMs + 300)}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The one switch-off of every way out, with a rig that hangs beside the
// port: the port's key, the tone and its PTT/DFCW line fall at once, one
// after the other, none waiting for the rig's round trip (a read timeout,
// 500 ms, when the switch-off waited for it; the bounds leave room for a
// loaded machine).
TEST(CatPttBesideThePort, TheSwitchOffDoesNotWaitForAHungRig) {
  for (const bool dfcw : {false, true}) {
    testing::Rigctld daemon;
    CatPtt rig(Rig(settings::RigctldModel, daemon.Address()));
    ASSERT_TRUE(rig.Open()) << rig.FailureReason();
    settings::KeyerSettings s;
    s.DfcwMode = dfcw;
    rig.TakeRunSettings(s);
    vorel::testing::SwitchLog log;
    const auto start = Clock::now();
    log.Clock = [start] {
      return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    };
    vorel::testing::RecordingSpeaker tone(log);
    vorel::testing::RecordingOutput port(log, "COM1");
    OutputSet outputs(tone);
    outputs.Add(port);
    outputs.Add(rig);
    ASSERT_TRUE(outputs.SetPttLine(true).Ok());
    ASSERT_TRUE(outputs.SetKeyLine(true).Ok());
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(daemon.PttOn(), std::optional<bool>(true));

    daemon.Stop();
    log.Records.clear();
    const auto off = Clock::now();
    EXPECT_TRUE(outputs.SwitchOffAll().Ok()) << "the rig's answer is not waited for";
    EXPECT_LT(Clock::now() - off, std::chrono::milliseconds(100)) << (dfcw ? "DFCW" : "QRSS");
    ASSERT_EQ(log.Calls(), (std::vector<std::string>{"key off", "off", "ptt off"}));
    EXPECT_LT(log.Records.back().AtMs - log.Records.front().AtMs, 50'000)
        << "us from the key to the PTT/DFCW line";
  }
}

// Another program sharing rigctld drops the PTT the beacon holds: the check finds it.
TEST_F(CatPttRigctld, APttDroppedByAnotherClientIsFound) {
  CatPtt rig(Rig(settings::RigctldModel, Daemon.Address()));
  ASSERT_TRUE(rig.Open()) << rig.FailureReason();
  ASSERT_TRUE(rig.SetPttLine(true).Ok());
  ASSERT_TRUE(rig.Settle());
  ASSERT_TRUE(Daemon.SetPtt(false));
  const auto start = Clock::now();
  LineResult held;
  while (held.Ok() && Clock::now() - start < std::chrono::seconds(3)) {
    held = rig.CheckHeld();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(held.Error, "PTT found off while held on");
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

// Threads of this process, as the kernel lists them.
std::size_t ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A rigctld host that takes no connection: a listener whose queue is full,
// so the kernel drops every further SYN, as from a host that is down.
class Unanswering {
 public:
  Unanswering() {
    const testing::LoopbackListener listener = testing::ListenOnLoopback(0);
    FListen = listener.Fd;
    FPort = listener.Port;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(FPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int& filler : FFillers) {  // never accepted
      filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the handshakes of the fillers
  }
  Unanswering(const Unanswering&) = delete;
  Unanswering& operator=(const Unanswering&) = delete;
  ~Unanswering() { LetGo(); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }
  // Refuses from now on: a connect still trying ends at its next SYN.
  void LetGo() {
    for (int& filler : FFillers)
      if (filler >= 0) close(std::exchange(filler, -1));
    if (FListen >= 0) close(std::exchange(FListen, -1));
  }

 private:
  int FListen = -1;
  int FPort = 0;
  std::array<int, 4> FFillers{-1, -1, -1, -1};
};

TEST(CatPttOpen, ARigThatIsNotReachedIsRefusedWithinTheOpeningsBoundAndLeavesNoThread) {
  std::async(std::launch::async, [] {}).wait();  // a sanitizer starts a thread of its own with the first one
  const std::size_t threads = ThreadCount();
  Unanswering host;
  CatPtt rig(Rig(settings::RigctldModel, host.Address()));
  const auto start = Clock::now();
  EXPECT_FALSE(rig.Open());
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(CatPtt::OpenWaitMs + 500));
  EXPECT_EQ(rig.FailureReason(), "rig " + host.Address() + ": no answer within " +
                                     std::to_string(CatPtt::OpenWaitMs / 1000) +
                                     " s; is rigctld running there?");
  EXPECT_TRUE(rig.SetPttLine(true).Ok()) << "nothing held, nothing switched";

  host.LetGo();
  for (int wait = 0; wait < 1000 && ThreadCount() > threads; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ThreadCount(), threads) << "the opening's helper ends once the host refuses";
}

// vorel-cli probe asks rigctld its frequency: a host that is down is told within the same bound.
TEST(RigProbeTest, AHostThatDoesNotAnswerIsToldWithinTheOpeningsBound) {
  Unanswering host;
  const auto start = Clock::now();
  const RigProbe probe = ProbeRig(Rig(settings::RigctldModel, host.Address()));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(CatPtt::OpenWaitMs + 500));
  EXPECT_TRUE(probe.Asked);
  EXPECT_FALSE(probe.Answered);
  EXPECT_EQ(probe.Answer, "nothing within " + std::to_string(CatPtt::OpenWaitMs / 1000) + " s");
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
