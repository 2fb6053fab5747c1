// Records as a damaged, hand-edited or foreign VOREL.SET may hold them: every
// value is loaded as it is, and every operation on it must still give a sound
// result, never a crash, a hang, a division by zero or a read outside a table.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/TextConv.h"
#include "settings/Cycle.h"
#include "settings/SettingsFile.h"

namespace vorel::settings {
namespace {

using Image = SettingsFile::Image;
constexpr auto Int32Max = std::numeric_limits<std::int32_t>::max();

struct OddRecord {
  std::string Name;
  Image Record;
  // The reading that this record's odd value must give; empty for random records.
  std::function<void(const KeyerSettings&)> Reading;
};

void PrintTo(const OddRecord& r, std::ostream* os) { *os << r.Name; }

Image Encoded(const KeyerSettings& s) {
  Image image{};
  SettingsFile::Encode(s, image);
  return image;
}

void PutI32(Image& image, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) image[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Defaults with text 1 "PARIS", so a reading that falls back to another text shows.
KeyerSettings Base() {
  KeyerSettings s;
  s.SetText(1, "PARIS");
  s.SetText(11, "DE TEST");
  s.SetText(12, "SK");
  return s;
}

Image Mutated(std::function<void(Image&)> change) {
  Image image = Encoded(Base());
  change(image);
  return image;
}

// The record as saving writes it back: booleans as 0 or 1, the high bytes of
// the wide fields as zero, text lengths cut to 70; every other byte unchanged.
Image Canonical(Image image) {
  for (std::size_t offset : {0u, 1u, 2u, 892u, 893u, 898u, 899u}) image[offset] = image[offset] != 0;
  for (std::size_t offset : {4u, 11u, 12u, 13u, 15u, 16u, 17u}) image[offset] = 0;
  for (std::size_t slot = 40; slot < 892; slot += 71) image[slot] = std::min<std::uint8_t>(image[slot], 70);
  return image;
}

std::vector<OddRecord> OddRecords() {
  std::vector<OddRecord> records = {
      {"SelectedText 0 reads as an empty text", Mutated([](Image& i) { i[9] = 0; }),
       [](const KeyerSettings& s) {
         EXPECT_TRUE(s.SelectedTextRef().Empty());
         EXPECT_EQ(CycleSeconds(s), 5);
       }},
      {"SelectedText 11 is not the start identification", Mutated([](Image& i) { i[9] = 11; }),
       [](const KeyerSettings& s) {
         EXPECT_TRUE(s.SelectedTextRef().Empty());
         EXPECT_EQ(CycleSeconds(s), 5);
       }},
      {"SelectedText 255 reads as an empty text", Mutated([](Image& i) { i[9] = 255; }),
       [](const KeyerSettings& s) { EXPECT_TRUE(s.SelectedTextRef().Empty()); }},
      {"SyncPeriod 7 reads as no synchronisation", Mutated([](Image& i) { i[895] = 7; }),
       [](const KeyerSettings& s) {
         EXPECT_EQ(s.SyncPeriod, 7);
         EXPECT_EQ(SyncPeriodMinutes(s.SyncPeriod), 0);
       }},
      {"SyncPeriod 255 reads as no synchronisation", Mutated([](Image& i) { i[895] = 255; }),
       [](const KeyerSettings& s) { EXPECT_EQ(SyncPeriodMinutes(s.SyncPeriod), 0); }},
      {"ModeVariant 200 follows the general rule", Mutated([](Image& i) { i[27] = 200; }),
       [](const KeyerSettings& s) {
         EXPECT_EQ(core::TextDuration("T", 1000, 0, 0, s.Timing()), 203);  // 201 D dash + 2 D space
       }},
      {"DotLengthMs 0: the text takes no time", Mutated([](Image& i) { PutI32(i, 5, 0); }),
       [](const KeyerSettings& s) { EXPECT_EQ(CycleSeconds(s), 5); }},
      {"DotLengthMs negative: the text takes no time", Mutated([](Image& i) { PutI32(i, 5, -1000); }),
       [](const KeyerSettings& s) { EXPECT_EQ(CycleSeconds(s), 5); }},
      {"DotLengthMs at its limit saturates the cycle",
       Mutated([](Image& i) {
         PutI32(i, 5, Int32Max);
         i[40] = 70;  // seventy zeros: 70 x 22 dot lengths
         for (std::size_t k = 41; k < 111; ++k) i[k] = '0';
         i[14] = 1;  // repeat every minute,
         i[10] = 0;  // endlessly
       }),
       [](const KeyerSettings& s) {
         EXPECT_EQ(CycleSeconds(s), Int32Max);
         EXPECT_TRUE(RepeatTimeExceeded(s));
       }},
      {"Wpm 0: identifications take only their allowance",
       Mutated([](Image& i) {
         i[894] = 0;
         i[892] = i[893] = 1;
       }),
       [](const KeyerSettings& s) {
         EXPECT_EQ(s.StartId.Wpm, 0);
         EXPECT_EQ(CycleSeconds(s), core::TextDuration("PARIS", 1000, 0, 0, s.Timing()) + 5 + 3 + 3);
       }},
      {"text length byte 200 reads as the first 70 characters",
       Mutated([](Image& i) {
         i[40] = 200;
         for (std::size_t k = 41; k < 111; ++k) i[k] = 'E';
       }),
       [](const KeyerSettings& s) {
         EXPECT_EQ(s.Text(1).View(), std::string(70, 'E'));
         EXPECT_EQ(CycleSeconds(s), 70 * 4 + 5);
       }},
      {"identification length byte 255", Mutated([](Image& i) { i[750] = 255; }),
       [](const KeyerSettings& s) {
         EXPECT_EQ(s.StartId.Text.Length(), 70u);
         EXPECT_EQ(s.Text(11), s.StartId.Text);
       }},
      {"every byte 0xFF", Mutated([](Image& i) { i.fill(0xFF); }),
       [](const KeyerSettings& s) {
         EXPECT_EQ(s.DotLengthMs, -1);
         EXPECT_TRUE(s.SelectedTextRef().Empty());
       }},
  };

  std::mt19937 random(20020404);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int n = 0; n < 100; ++n) {
    Image image;
    for (auto& b : image) b = static_cast<std::uint8_t>(byte(random));
    records.push_back({"random record " + std::to_string(n), image, {}});
  }
  std::uniform_int_distribution<std::size_t> offset(0, Image{}.size() - 1);
  for (int n = 0; n < 100; ++n) {
    Image image = Encoded(Base());
    for (int k = 0; k <= n % 16; ++k) image[offset(random)] = static_cast<std::uint8_t>(byte(random));
    records.push_back({"mutated record " + std::to_string(n), image, {}});
  }
  return records;
}

class OddValues : public testing::TestWithParam<OddRecord> {};

TEST_P(OddValues, AreLoadedAsTheyAreAndReadSoundly) {
  const OddRecord& record = GetParam();
  KeyerSettings s;
  SettingsFile::Decode(record.Record, s);
  if (record.Reading) record.Reading(s);

  // Every operation of the model on every text, at the text's and the identifications' speeds.
  for (int n = 1; n <= 12; ++n) {
    ASSERT_LE(s.Text(n).Length(), 70u);
    const std::int32_t seconds = core::TextDuration(s.Text(n).View(), s.DotLengthMs, s.KeyGapMs, 0, s.Timing());
    if (s.KeyGapMs >= 0) {
      EXPECT_GE(seconds, 0) << "text " << n;
    }
    EXPECT_GE(core::TextDuration(s.Text(n).View(), 0, 0, s.StopId.Wpm, s.Timing()), 0) << "text " << n;
  }
  EXPECT_EQ(s.Text(11), s.StartId.Text);
  EXPECT_EQ(s.Text(12), s.StopId.Text);
  EXPECT_EQ(s.StartId.Wpm, s.StopId.Wpm);
  const std::int32_t cycle = CycleSeconds(s);
  const bool exceeded = RepeatTimeExceeded(s);
  if (s.RepeatInterval == 0 || s.RepeatCount == 1) {
    EXPECT_FALSE(exceeded);
  }
  const std::int32_t minutes = SyncPeriodMinutes(s.SyncPeriod);
  EXPECT_TRUE(minutes == 0 || minutes == 1 || minutes == 2 || minutes == 5 || minutes == 10 || minutes == 30 ||
              minutes == 60);
  EXPECT_TRUE(std::regex_match(core::FormatDuration(cycle), std::regex("-?[0-9]+'[0-5][0-9]\"")))
      << core::FormatDuration(cycle);

  // Odd values survive a save unchanged, apart from the normalised bytes.
  Image saved = record.Record;
  SettingsFile::Encode(s, saved);
  EXPECT_EQ(saved, Canonical(record.Record));
}

INSTANTIATE_TEST_SUITE_P(Records, OddValues, testing::ValuesIn(OddRecords()));

}  // namespace
}  // namespace vorel::settings
