// The stream through a real sound server: PortAudio -> ALSA -> the pulse
// plugin -> a private PulseAudio's null sink, recorded from its monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "digital/ChannelSymbols.h"

#include "hw/audio/AudioOutput.h"
#include "hw/audio/PrivatePulse.h"
#include "hw/audio/SignalAnalysis.h"
#include "runtime/SystemFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/AudioConfig.h"
#include "support/Recorders.h"

namespace vorel::hw::audio {
namespace {

using testing_support::Child;
using testing_support::PrivatePulse;

constexpr double Level = 0.5;
constexpr std::int64_t PerMs = 48;

// Stretches where the envelope is above half the level: the edges of a
// centred ramp. A sample above half the level comes within half a period
// after the envelope crossed it on a rise (before, on a fall), so the first
// and the last such sample, a quarter period inward and outward, place each
// crossing within a quarter period.
struct Burst {
  std::int64_t Begin;
  std::int64_t End;
};
std::vector<Burst> Bursts(const testing_support::Sound& s, std::int64_t period) {
  std::vector<Burst> bursts;
  bool on = false;
  for (std::int64_t n = period; n + period < std::ssize(s.Samples); ++n) {
    double peak = 0;
    for (std::int64_t k = n - period / 2; k <= n + period / 2; ++k)
      peak = std::max(peak, std::abs(s.Samples[static_cast<std::size_t>(k)]));
    if (peak > Level / 2 && !on) bursts.push_back({n + period / 2 - period / 4, n});
    if (peak > Level / 2) bursts.back().End = n - period / 2 + period / 4;
    on = peak > Level / 2;
  }
  return bursts;
}

class PulseStream : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FPulse.Ready())
      GTEST_SKIP() << "pulseaudio cannot start here, so the sound-card path is not tried. It said:\n"
                   << FPulse.LogText();
  }
  settings::AudioConfig Audio() const {
    return {.Output = "default", .ToneCentiHz = 100'000, .ShiftCentiHz = 500, .RampMs = 10, .Level = Level};
  }

  PrivatePulse FPulse;
};

TEST_F(PulseStream, AQrssTextLeavesTheCardOnItsToneWithItsElements) {
  Child recorder;
  ASSERT_TRUE(FPulse.Record(recorder, FPulse / "monitor.raw"));
  AudioOutput output(Audio());
  ASSERT_TRUE(output.Open()) << output.FailureReason();
  ASSERT_TRUE(output.Stream().WaitSteady(std::chrono::seconds(5)));

  // As a transmission starts: the lines settle for a second before the first element.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // "EA" at 150 ms a dot: dot, the character space, dot, dash.
  struct Switch {
    std::int64_t Ms;
    bool On;
  };
  const Switch text[] = {{0, true}, {150, false}, {600, true}, {750, false}, {900, true}, {1350, false}};
  const std::int64_t start = MonotonicNowNs() + AudioOutput::LeadTimeNs + 100'000'000;
  for (const Switch& s : text) EXPECT_TRUE(output.ScheduleKeyLine(start + s.Ms * 1'000'000, s.On).Ok());
  std::this_thread::sleep_for(std::chrono::nanoseconds(start + 1'600'000'000 - MonotonicNowNs()));
  const AudioStream::Counters counters = output.Stats();
  EXPECT_TRUE(output.Close().Ok());
  recorder.Stop(SIGINT);

  EXPECT_EQ(counters.Late, 0);
  EXPECT_GT(counters.Buffers, 0);
  testing_support::Sound sound{48'000, {}};
  for (const float x : testing_support::ReadRawFloats(FPulse / "monitor.raw")) sound.Samples.push_back(x);
  const std::vector<Burst> bursts = Bursts(sound, 48);
  ASSERT_EQ(bursts.size(), 3u) << "recorded " << sound.Samples.size() << " samples";

  // The pattern in the recording, measured from the first rise: every edge within a millisecond.
  const std::int64_t origin = bursts[0].Begin;
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(bursts[i].Begin - origin), static_cast<double>(text[2 * i].Ms * PerMs), 48)
        << "rise " << i;
    EXPECT_NEAR(static_cast<double>(bursts[i].End - origin), static_cast<double>(text[2 * i + 1].Ms * PerMs), 48)
        << "fall " << i;
    const auto hz = testing_support::ZeroCrossingHz(sound, bursts[i].Begin + 10 * PerMs, bursts[i].End - 10 * PerMs);
    ASSERT_TRUE(hz);
    EXPECT_NEAR(*hz, 1000.0, 0.05) << "burst " << i;
  }
  // Silence between the bursts, away from the ramps.
  for (std::size_t i = 1; i < bursts.size(); ++i) {
    double peak = 0;
    for (std::int64_t n = bursts[i - 1].End + 10 * PerMs; n < bursts[i].Begin - 10 * PerMs; ++n)
      peak = std::max(peak, std::abs(sound.Samples[static_cast<std::size_t>(n)]));
    EXPECT_LT(peak, 1e-4) << "gap " << i;
  }
}

TEST_F(PulseStream, LinesSwitchedNowRampInAndCloseRampsOut) {
  Child recorder;
  ASSERT_TRUE(FPulse.Record(recorder, FPulse / "monitor.raw"));
  AudioOutput output(Audio());
  ASSERT_TRUE(output.Open()) << output.FailureReason();
  ASSERT_TRUE(output.Stream().WaitSteady(std::chrono::seconds(5)));
  EXPECT_TRUE(output.SetPttLine(true).Ok());
  EXPECT_TRUE(output.SetKeyLine(true).Ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(output.Close().Ok());  // with the key still down
  EXPECT_FALSE(output.SetKeyLine(false).Ok());
  recorder.Stop(SIGINT);

  testing_support::Sound sound{48'000, {}};
  for (const float x : testing_support::ReadRawFloats(FPulse / "monitor.raw")) sound.Samples.push_back(x);
  const std::vector<Burst> bursts = Bursts(sound, 48);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NEAR(static_cast<double>(bursts[0].End - bursts[0].Begin), 600.0 * PerMs, 150.0 * PerMs);
  // No sample jumps: the fall of Close is a ramp like any other.
  double step = 0;
  for (std::size_t n = 1; n < sound.Samples.size(); ++n)
    step = std::max(step, static_cast<double>(std::abs(sound.Samples[n] - sound.Samples[n - 1])));
  EXPECT_LT(step, Level * (2 * std::sin(std::numbers::pi * 1000 / 48'000) + 0.01));
}

// The opening does not wait for the server's start-up: the lines switched
// meanwhile are taken, and the tone follows them once the card's output
// times are steady, late but in full; the check of what is held finds
// nothing wrong all the while.
TEST_F(PulseStream, TheOpeningReturnsBeforeTheStreamIsSteadyAndTheLinesSwitchedMeanwhilePlay) {
  Child recorder;
  ASSERT_TRUE(FPulse.Record(recorder, FPulse / "monitor.raw"));
  AudioOutput output(Audio());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(output.Open()) << output.FailureReason();
  const auto opened = std::chrono::steady_clock::now() - start;
  const bool steadyAtOnce = output.Stream().Steady();
  EXPECT_TRUE(output.SetPttLine(true).Ok());
  EXPECT_TRUE(output.SetKeyLine(true).Ok());
  EXPECT_TRUE(output.CheckHeld().Ok()) << output.CheckHeld().Error;
  ASSERT_TRUE(output.Stream().WaitSteady(std::chrono::seconds(5)));
  const auto steady = std::chrono::steady_clock::now() - start;
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(output.CheckHeld().Ok()) << output.CheckHeld().Error;
  EXPECT_TRUE(output.Close().Ok());
  recorder.Stop(SIGINT);

  EXPECT_FALSE(steadyAtOnce) << "the server's start-up is not waited for";
  EXPECT_LT(opened, steady);
  testing_support::Sound sound{48'000, {}};
  for (const float x : testing_support::ReadRawFloats(FPulse / "monitor.raw")) sound.Samples.push_back(x);
  const std::vector<Burst> bursts = Bursts(sound, 48);
  ASSERT_EQ(bursts.size(), 1u) << "the key switched before the stream was steady is played";
  EXPECT_GT(bursts[0].End - bursts[0].Begin, 500 * PerMs);
}

// The callback must never free a digital signal (that would be its last
// reference going, an allocator's call on the real-time thread): the one the
// transmission played is let go on the thread that tells the stream, once the
// callback is done with it, even when the caller dropped its own at once.
TEST_F(PulseStream, ADigitalSignalIsFreedByTheCallersThreadOnceTheCallbackIsDoneWithIt) {
  const digital::BeaconMessage message{"G4ABC", "IO91", 37};
  std::atomic<bool> freed{false};
  std::thread::id freedOn;
  const auto mode = digital::DigitalMode::Wspr2;
  auto owned = std::make_unique<const digital::DigitalSignal>(mode, digital::ChannelSymbols(mode, message),
                                                              digital::DigitalSignalSettings{48'000, 1500.0, Level});
  SharedDigitalSignal signal(owned.release(), [&](const digital::DigitalSignal* s) {
    freedOn = std::this_thread::get_id();
    freed = true;
    std::default_delete<const digital::DigitalSignal>()(s);
  });
  const std::weak_ptr<const digital::DigitalSignal> watched = signal;
  AudioStream stream({.SampleRate = 48'000, .ToneHz = 1000, .ShiftHz = 0, .RampMs = 10, .Level = Level});
  ASSERT_EQ(stream.Start("default"), "");
  ASSERT_TRUE(stream.WaitSteady(std::chrono::seconds(5)));
  stream.SetShape({SignalMode::Digital, 10, 0, std::move(signal)});
  const std::int64_t start = MonotonicNowNs() + AudioStream::LeadTimeNs + 100'000'000;
  EXPECT_TRUE(stream.Schedule(start, true, true));
  EXPECT_TRUE(stream.Schedule(start + 300'000'000, false, false));
  stream.SetShape({SignalMode::Qrss, 10, 0, nullptr});  // the next transmission's, before this one has played
  EXPECT_FALSE(watched.expired()) << "still to be played";
  std::this_thread::sleep_for(std::chrono::nanoseconds(start + 600'000'000 - MonotonicNowNs()));
  EXPECT_FALSE(freed) << "only the callers' side lets go";
  stream.SetShape({SignalMode::Qrss, 10, 0, nullptr});
  EXPECT_TRUE(freed) << "let go once played";
  EXPECT_EQ(freedOn, std::this_thread::get_id());
  EXPECT_TRUE(stream.Stop());
}

// Cancel in the middle of a digital transmission (the transmit line off):
// the card falls silent within its latency and a short fall, the key-off
// planned for the end brings nothing back, and no sample jumps.
TEST_F(PulseStream, CancelSilencesADigitalTransmissionAtOnce) {
  Child recorder;
  ASSERT_TRUE(FPulse.Record(recorder, FPulse / "monitor.raw"));
  AudioOutput output(Audio());
  ASSERT_TRUE(output.Open()) << output.FailureReason();
  ASSERT_TRUE(output.Stream().WaitSteady(std::chrono::seconds(5)));
  settings::DigitalConfig digital;
  digital.Chosen = true;
  digital.Call = "G4ABC";
  digital.Grid = "IO91";
  digital.Dbm = 37;
  settings::KeyerSettings beacon;
  beacon.Digital = digital;
  output.TakeRunSettings(beacon);
  ASSERT_TRUE(output.CheckHeld().Ok()) << output.CheckHeld().Error;
  const std::int64_t start = MonotonicNowNs() + AudioOutput::LeadTimeNs + 100'000'000;
  EXPECT_TRUE(output.ScheduleLines(start, true, true).Ok());
  EXPECT_TRUE(output.ScheduleLines(start + 2'000'000'000, false, false).Ok());
  std::this_thread::sleep_for(std::chrono::nanoseconds(start + 1'000'000'000 - MonotonicNowNs()));
  EXPECT_TRUE(output.SetTransmitLine(false).Ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(output.Close().Ok());
  recorder.Stop(SIGINT);

  const std::vector<float> x = testing_support::ReadRawFloats(FPulse / "monitor.raw");
  const auto heard = [&x](float above) {
    std::vector<std::size_t> at;
    for (std::size_t n = 0; n < x.size(); ++n)
      if (std::abs(x[n]) > above) at.push_back(n);
    return at;
  };
  const std::vector<std::size_t> sound = heard(1e-4f);
  ASSERT_FALSE(sound.empty());
  const double seconds = static_cast<double>(sound.back() - sound.front()) / 48'000;
  EXPECT_GT(seconds, 1.0);
  EXPECT_LT(seconds, 1.0 + static_cast<double>(AudioOutput::LeadTimeNs) / 1e9) << "silent within the card's latency";
  EXPECT_GT(x.size() - sound.back(), std::size_t{48'000}) << "the recording runs on past the planned end";
  float step = 0;
  for (std::size_t n = 1; n < x.size(); ++n) step = std::max(step, std::abs(x[n] - x[n - 1]));
  EXPECT_LT(step, static_cast<float>(Level * 2 * std::sin(std::numbers::pi * 1505 / 48'000)) * 1.05f);
}

TEST_F(PulseStream, ADeviceThatIsNotThereIsNamedInTheReason) {
  settings::AudioConfig audio = Audio();
  audio.Output = "Studio Card 7";
  AudioOutput output(audio);
  EXPECT_EQ(output.Name(), "audio");
  EXPECT_FALSE(output.Open());
  EXPECT_EQ(output.FailureReason(), "audio device 'Studio Card 7': no such output device (vorel-cli probe lists them)");
  const LineResult r = output.SetKeyLine(true);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Device, "audio Studio Card 7");

  audio.Output = "none";
  AudioOutput off(audio);
  EXPECT_FALSE(off.Open());
  EXPECT_NE(off.FailureReason().find("output=none"), std::string::npos);
}

// The sound card as the program has it: the system's outputs from [audio],
// opened by the runtime after the port and let go with it, in the mode of
// the transmission. The transmitter test keys the carrier; the PTT/DFCW line
// then shifts it in DFCW and leaves it alone in QRSS.
struct RuntimeCase {
  const char* Name;
  bool Dfcw;
  double HzAfterPtt;
};
void PrintTo(const RuntimeCase& c, std::ostream* out) { *out << c.Name; }
class PulseRuntime : public PulseStream, public ::testing::WithParamInterface<RuntimeCase> {};

TEST_P(PulseRuntime, TheTransmitterTestKeysTheCardInTheTransmissionsMode) {
  settings::SideConfig side;
  settings::AudioConfig audio = Audio();
  audio.ShiftCentiHz = 10'000;  // 100 Hz
  settings::WriteAudioConfig(side, audio);
  runtime::SystemFactory system;
  ASSERT_EQ(system.NewOutputs(side).size(), 1u);

  Child recorder;
  ASSERT_TRUE(FPulse.Record(recorder, FPulse / "monitor.raw"));
  vorel::testing::RecordingFactory factory;
  AudioOutput* card = nullptr;
  factory.Extra.push_back([&] {
    std::unique_ptr<IOutput> output = std::move(system.NewOutputs(side).front());
    card = dynamic_cast<AudioOutput*>(output.get());
    return output;
  });
  settings::RunState run;
  runtime::TransmitterRuntime transmitter(factory, run, side);
  ASSERT_TRUE(transmitter.OpenPort(settings::PortRef::Of(1))) << transmitter.PortFailureReason();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->Stream().WaitSteady(std::chrono::seconds(5))) << "an operator tunes once the card plays";
  settings::KeyerSettings settings;
  settings.DfcwMode = GetParam().Dfcw;
  transmitter.Activate(settings);
  transmitter.SetupTest();
  transmitter.PushTestKey();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  transmitter.SetPttLine(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  transmitter.ReleaseTestKey();
  EXPECT_TRUE(transmitter.ReleasePort());  // the card's close, its fall played out, is in the result
  recorder.Stop(SIGINT);

  testing_support::Sound sound{48'000, {}};
  for (const float x : testing_support::ReadRawFloats(FPulse / "monitor.raw")) sound.Samples.push_back(x);
  const std::vector<Burst> bursts = Bursts(sound, 48);
  ASSERT_EQ(bursts.size(), 1u);
  const std::int64_t middle = (bursts[0].Begin + bursts[0].End) / 2;
  const auto before = testing_support::ZeroCrossingHz(sound, bursts[0].Begin + 50 * PerMs, middle - 100 * PerMs);
  const auto after = testing_support::ZeroCrossingHz(sound, middle + 100 * PerMs, bursts[0].End - 50 * PerMs);
  ASSERT_TRUE(before && after);
  EXPECT_NEAR(*before, 1000.0, 0.1);
  EXPECT_NEAR(*after, GetParam().HzAfterPtt, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Modes, PulseRuntime,
                         ::testing::Values(RuntimeCase{"Qrss", false, 1000.0}, RuntimeCase{"Dfcw", true, 1100.0}),
                         [](const ::testing::TestParamInfo<RuntimeCase>& info) { return std::string(info.param.Name); });

TEST(SystemOutputs, TheSoundCardOnlyWhenAudioNamesAnOutput) {
  runtime::SystemFactory system;
  settings::SideConfig side;
  EXPECT_TRUE(system.NewOutputs(side).empty());  // [audio] output defaults to none
  settings::AudioConfig audio;
  audio.Output = "default";
  settings::WriteAudioConfig(side, audio);
  const auto outputs = system.NewOutputs(side);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0]->Name(), "audio");
  audio.Output = "none";
  settings::WriteAudioConfig(side, audio);
  EXPECT_TRUE(system.NewOutputs(side).empty());
}

}  // namespace
}  // namespace vorel::hw::audio
