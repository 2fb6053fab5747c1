// The digital beacon through a real sound server, as the decoders hear it:
// played by AudioOutput into a private PulseAudio's null sink, recorded from
// its monitor, written as the period's 12 kHz file and decoded by Debian's
// wsprd and jt9.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "digital/ReferenceTools.h"
#include "hw/audio/AudioOutput.h"
#include "hw/audio/PrivatePulse.h"

namespace vorel::hw::audio {
namespace {

using testing_support::Child;
using testing_support::PrivatePulse;

constexpr std::int32_t Rate = 48'000;
constexpr std::int32_t FileRate = 12'000;
constexpr double Level = 0.5;
constexpr double MarkerHz = 1000;  // outside both decoders' search around 1500 Hz
constexpr std::int64_t MarkerMs = 200;
const digital::BeaconMessage Message{"G4ABC", "IO91", 37};

struct Case {
  const char* Name;
  digital::DigitalMode Mode;
  std::int64_t AudioCentiHz;  // 0.3 Hz off a whole hertz: read as it only within 0.2 Hz one way
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

// The first sample of the recording where the envelope passes half the level:
// the rise of a ramp centred on its edge, within a quarter period of the tone.
std::optional<std::int64_t> FirstRise(const std::vector<float>& x) {
  const auto period = static_cast<std::int64_t>(Rate / MarkerHz);
  for (std::int64_t n = 0; n + period < std::ssize(x); ++n) {
    float peak = 0;
    for (std::int64_t k = n; k < n + period; ++k) peak = std::max(peak, std::abs(x[static_cast<std::size_t>(k)]));
    if (peak > Level / 2) return n + period / 2 - period / 4;
  }
  return std::nullopt;
}

// The period's 12 kHz file from the 48 kHz recording, its sample 0 the
// recording's `from`: each sample the mean of four (a low-pass far above the
// tones), silence where the recording ends.
bool WritePeriod(const std::filesystem::path& path, const std::vector<float>& x, std::int64_t from,
                 std::int64_t samples) {
  std::vector<float> file(static_cast<std::size_t>(samples));
  constexpr std::int64_t Ratio = Rate / FileRate;
  for (std::int64_t k = 0; k < samples; ++k) {
    float sum = 0;
    for (std::int64_t i = 0; i < Ratio; ++i) {
      const std::int64_t n = from + k * Ratio + i;
      if (n >= 0 && n < std::ssize(x)) sum += x[static_cast<std::size_t>(n)];
    }
    file[static_cast<std::size_t>(k)] = sum / Ratio;
  }
  SF_INFO info{};
  info.samplerate = FileRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  if (out == nullptr) return false;
  const bool written = sf_writef_float(out, file.data(), samples) == samples;
  return sf_close(out) == 0 && written;
}

class PulseDigital : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!FPulse.Ready())
      GTEST_SKIP() << "pulseaudio cannot start here, so the sound-card path is not tried. It said:\n"
                   << FPulse.LogText();
  }
  PrivatePulse FPulse;
};

// The key-on placed on an instant a few seconds ahead, PTT a second before
// it; a QRSS marker placed the same way shortly before gives the recording's
// time, so the file begins one second before the instant, where the period's
// boundary would be. The decoders then report the message, the audio
// frequency and a time offset of 0 within 0.1 s.
TEST_P(PulseDigital, ARecordedTransmissionDecodesOnItsInstantAndFrequency) {
  const Case& c = GetParam();
  Child recorder;
  ASSERT_TRUE(FPulse.Record(recorder, FPulse / "monitor.raw"));
  const settings::AudioConfig audio{.Output = "default", .ToneCentiHz = static_cast<std::int64_t>(MarkerHz * 100),
                                    .ShiftCentiHz = 0, .RampMs = 10, .Level = Level};
  AudioOutput output(audio);
  ASSERT_TRUE(output.Open()) << output.FailureReason();
  ASSERT_TRUE(output.Stream().WaitSteady(std::chrono::seconds(5)));

  const std::int64_t start = MonotonicNowNs() + 4'000'000'000;
  const std::int64_t marker = start - 2'500'000'000;
  settings::KeyerSettings morse;
  output.TakeRunSettings(morse);
  EXPECT_TRUE(output.ScheduleLines(marker, true, false).Ok());
  EXPECT_TRUE(output.ScheduleLines(marker + MarkerMs * 1'000'000, false, false).Ok());

  settings::KeyerSettings beacon;
  settings::DigitalConfig digital;
  digital.Chosen = true;
  digital.Mode = c.Mode;
  digital.Call = Message.Call;
  digital.Grid = Message.Grid;
  digital.Dbm = Message.Dbm;
  digital.AudioCentiHz = c.AudioCentiHz;
  beacon.Digital = digital;
  output.TakeRunSettings(beacon);
  ASSERT_TRUE(output.CheckHeld().Ok()) << output.CheckHeld().Error;
  EXPECT_TRUE(output.SchedulePttLine(start - 1'000'000'000, true).Ok());
  EXPECT_TRUE(output.ScheduleKeyLine(start, true).Ok());
  const std::int64_t end = start + digital::TransmissionNs(c.Mode);
  EXPECT_TRUE(output.ScheduleKeyLine(end, false).Ok());
  EXPECT_TRUE(output.SchedulePttLine(end + 100'000'000, false).Ok());
  std::this_thread::sleep_for(std::chrono::nanoseconds(end + 500'000'000 - MonotonicNowNs()));
  const AudioStream::Counters counters = output.Stats();
  EXPECT_TRUE(output.Close().Ok());
  recorder.Stop(SIGINT);
  EXPECT_EQ(counters.Late, 0);
  EXPECT_EQ(counters.Underruns, 0);

  const std::vector<float> recording = testing_support::ReadRawFloats(FPulse / "monitor.raw");
  const std::optional<std::int64_t> heard = FirstRise(recording);
  ASSERT_TRUE(heard) << "the marker is not in the " << recording.size() << " samples recorded";
  const std::int64_t periodStart = *heard + (start - digital::StartDelayNs - marker) * Rate / 1'000'000'000;
  const auto wav = FPulse / "period.wav";
  ASSERT_TRUE(WritePeriod(wav, recording, periodStart, std::int64_t{digital::PeriodSeconds(c.Mode)} * FileRate));

  const bool wspr = digital::IsWspr(c.Mode);
  const std::filesystem::path folder = FPulse / "";
  const auto run = wspr ? testing_support::RunTool({"wsprd", wav.string()}, folder, 240)
                        : testing_support::RunTool({"jt9", "-W", "-p", std::to_string(digital::PeriodSeconds(c.Mode)),
                                                    "-f", "1500", "-F", "100", wav.string()},
                                                   folder, 240);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const auto decode = testing_support::FindDecode(run.Out, digital::MessageText(Message), wspr);
  ASSERT_TRUE(decode) << run.Out;
  EXPECT_EQ(decode->Hz, std::round(static_cast<double>(c.AudioCentiHz) / 100)) << run.Out;
  EXPECT_NEAR(decode->DtSeconds, 0.0, 0.1) << run.Out;
}

const Case Cases[] = {
    {"Wspr2", digital::DigitalMode::Wspr2, 150'030},
    {"Fst4w120", digital::DigitalMode::Fst4w120, 150'070},
};
INSTANTIATE_TEST_SUITE_P(Modes, PulseDigital, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vorel::hw::audio
