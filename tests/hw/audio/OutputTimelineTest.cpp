// The reckoning of which sample leaves the card when, fed readings made from
// a known card: its true output times, a drift, the jitter of the reports,
// a sound server's start-up, its wandering delay and a restart.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "hw/audio/OutputTimeline.h"

namespace vorel::hw::audio {
namespace {

constexpr std::int32_t Rate = 48'000;
constexpr std::int64_t Frames = 1'800;  // PulseAudio's 37.5 ms periods
constexpr double NominalNs = 1e9 / Rate;

// A card whose sample x leaves at Origin + x * NominalNs * (1 + Drift), asked
// for a buffer LatencyNs before its first sample leaves.
struct Card {
  double OriginNs = 5e9;
  double Drift = 50e-6;
  double LatencyNs = 150e6;
  double TrueTime(std::int64_t sample) const {
    return OriginNs + static_cast<double>(sample) * NominalNs * (1 + Drift);
  }
};

class Feed {
 public:
  explicit Feed(const Card& card) : FCard(card) {}
  // The next buffer, its reported output time off by `errorNs`.
  void Next(OutputTimeline& timeline, double errorNs = 0) {
    const double first = FCard.TrueTime(FSample);
    timeline.Add(std::llround(first - FCard.LatencyNs), FSample, std::llround(first + errorNs), Frames);
    FSample += Frames;
  }
  std::int64_t Sample() const { return FSample; }

 private:
  const Card& FCard;
  std::int64_t FSample = 0;
};

TEST(OutputTimeline, FollowsADriftingCardThroughTheJitterOfItsReports) {
  const Card card;
  OutputTimeline timeline(Rate);
  Feed feed(card);
  std::mt19937 random(7);
  std::normal_distribution<double> jitter(0, 20e3);                    // 20 us
  for (int n = 0; n < 1600; ++n) feed.Next(timeline, jitter(random));  // a minute

  EXPECT_TRUE(timeline.Steady());
  EXPECT_EQ(timeline.OffLine(), 0);
  // Over the next ten seconds, the lead time and more, every sample within 50 us of its true instant.
  for (std::int64_t x = feed.Sample(); x < feed.Sample() + 10 * Rate; x += 997) {
    EXPECT_NEAR(timeline.TimeOfSample(x), card.TrueTime(x), 50e3) << x;
    EXPECT_EQ(timeline.SampleAt(std::llround(timeline.TimeOfSample(x))), x) << "round trip at " << x;
  }
}

TEST(OutputTimeline, AServersStartUpIsNotSteadyUntilTheDevicePacesTheBuffers) {
  const Card card;
  // Prebuffering: the server takes the first buffers as fast as they come.
  // Their readings agree, but they are not the device's pace.
  OutputTimeline timeline(Rate);
  for (std::int64_t n = 0; n < 40; ++n)
    timeline.Add(1'000 + n, n * Frames, std::llround(card.TrueTime(n * Frames)), Frames);
  EXPECT_TRUE(timeline.Measured());
  EXPECT_FALSE(timeline.Steady());

  // Then the device paces them: a few readings that agree make it steady.
  int readings = 0;
  for (std::int64_t n = 40; !timeline.Steady() && readings < 100; ++n, ++readings) {
    const double first = card.TrueTime(n * Frames);
    timeline.Add(std::llround(first - card.LatencyNs), n * Frames, std::llround(first), Frames);
  }
  EXPECT_TRUE(timeline.Steady());
  EXPECT_LE(readings, OutputTimeline::SteadyCount + 1);
}

TEST(OutputTimeline, AWanderingReportedDelayDoesNotMoveTheEstimate) {
  const Card card;
  OutputTimeline timeline(Rate);
  Feed feed(card);
  for (int n = 0; n < 8000; ++n) feed.Next(timeline);  // five minutes
  // PulseAudio's delay steps by 2 ms and stays off for six seconds (160 buffers).
  double worst = 0;
  for (int n = 0; n < 160; ++n) {
    feed.Next(timeline, 2e6);
    worst = std::max(worst, std::abs(timeline.TimeOfSample(feed.Sample()) - card.TrueTime(feed.Sample())));
  }
  for (int n = 0; n < 40; ++n) feed.Next(timeline);
  EXPECT_LT(worst, 0.2e6);
  EXPECT_GE(timeline.OffLine(), 150) << "the stretch is counted as off the line";
  EXPECT_NEAR(timeline.TimeOfSample(feed.Sample()), card.TrueTime(feed.Sample()), 50e3);
}

TEST(OutputTimeline, ARestartedDeviceIsANewTimelineAtOnce) {
  const Card card;
  OutputTimeline timeline(Rate);
  Feed feed(card);
  for (int n = 0; n < 800; ++n) feed.Next(timeline);
  // An underrun: the samples leave 80 ms later from here on.
  Card restarted = card;
  restarted.OriginNs += 80e6;
  const std::int64_t x = feed.Sample();
  const double first = restarted.TrueTime(x);
  timeline.Add(std::llround(first - restarted.LatencyNs), x, std::llround(first), Frames);
  // Within what the drift moves a buffer on (2 us): the trend starts anew with the timeline.
  EXPECT_NEAR(timeline.TimeOfSample(x + Frames), restarted.TrueTime(x + Frames), 10e3)
      << "one reading is enough";
  EXPECT_EQ(timeline.OffLine(), 0) << "a restart is not a reading off the line";
}

}  // namespace
}  // namespace vorel::hw::audio
