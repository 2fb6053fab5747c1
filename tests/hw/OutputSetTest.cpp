// The composite's check of the lines held on: every output is asked, and the
// first failure is what the caller sees, named after its output.

#include <gtest/gtest.h>

#include <cerrno>

#include "hw/OutputSet.h"
#include "hw/audio/AudioPttLines.h"
#include "support/Recorders.h"

namespace vorel::hw {
namespace {

using testing::RecordingOutput;

struct HeldCase {
  const char* Name;
  std::vector<int> Errors;  // per output, 0 when its lines are as held
  int Reported;             // index of the output whose failure is seen; -1: none
};

class CheckOfWhatIsHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(CheckOfWhatIsHeld, KeepsTheFirstFailureNamedByItsOutput) {
  const HeldCase& c = GetParam();
  testing::SwitchLog log;
  testing::RecordingSpeaker tone(log);
  OutputSet set(tone);
  std::vector<std::unique_ptr<RecordingOutput>> outputs;
  for (std::size_t i = 0; i < c.Errors.size(); ++i) {
    outputs.push_back(std::make_unique<RecordingOutput>(log, "out" + std::to_string(i)));
    if (c.Errors[i] != 0)
      outputs.back()->HeldAnswer = [i, error = c.Errors[i]] {
        return LineFailure("/dev/dev" + std::to_string(i), error);
      };
    set.Add(*outputs.back());
  }
  const LineResult held = set.CheckHeld();
  if (c.Reported < 0) {
    EXPECT_TRUE(held.Ok()) << held.Device << ": " << held.Error;
  } else {
    EXPECT_EQ(held.Device, "/dev/dev" + std::to_string(c.Reported));
    EXPECT_EQ(held.Output, "out" + std::to_string(c.Reported));
  }
  EXPECT_TRUE(log.Records.empty()) << "a check switches nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, CheckOfWhatIsHeld,
                         ::testing::Values(HeldCase{"NoOutputs", {}, -1}, HeldCase{"AllWell", {0, 0, 0}, -1},
                                           HeldCase{"OneLost", {0, EIO, 0}, 1},
                                           HeldCase{"TheFirstOfTwoLost", {0, EIO, ENODEV}, 1},
                                           HeldCase{"TheFirstLost", {EIO, 0, ENODEV}, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The port beside the sound card is checked as the port itself.
TEST(CheckOfWhatIsHeld, ThePortBesideTheSoundCardIsChecked) {
  testing::SwitchLog log;
  auto port = std::make_unique<RecordingOutput>(log, "COM1");
  RecordingOutput& recorded = *port;
  audio::AudioPttLines lines(std::move(port), settings::AudioPtt::PttLine);
  EXPECT_TRUE(lines.CheckHeld().Ok());
  recorded.HeldAnswer = [] { return LineFailure("/dev/ttyUSB0", EIO); };
  EXPECT_EQ(lines.CheckHeld().Device, "/dev/ttyUSB0");
}

}  // namespace
}  // namespace vorel::hw
