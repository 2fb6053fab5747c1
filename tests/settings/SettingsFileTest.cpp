#include "settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "settings/RegularFile.h"
#include "support/TempDir.h"

namespace vorel::settings {
namespace {

namespace fs = std::filesystem;
using Image = SettingsFile::Image;

// A file that cannot be opened gives an empty vector, so a missing file shows up as a size or
// content mismatch.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream truncates what was there and is closed on return, so a Load that follows sees exactly
// these bytes.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Bytes(const Image& image) { return {image.begin(), image.end()}; }

// Settings with a different value in every field, so a swapped offset shows.
KeyerSettings Distinct() {
  KeyerSettings s;
  s.DfcwMode = true;
  s.FskNormal = false;
  s.DfcwTones = true;
  s.SwapLines = true;
  s.OmitGaps = true;
  s.SelectedText = 7;
  s.RepeatCount = 9;
  s.PortNumber = 21;
  s.RepeatInterval = 45;
  s.ModeVariant = 2;
  s.QskMode = 3;
  s.SyncPeriod = 5;
  s.AlarmSeconds = 0x1234;
  s.SidetoneHz = 800;
  s.DotToneHz = 0xA1B2;
  s.DashToneHz = 3000;
  s.KeyGapMs = -2;
  s.DotLengthMs = 0x01020304;
  s.QskTxDelayMs = 300;
  s.QskRxDelayMs = 1000;
  // Texts 1 to 10 are the ordinary ones; 11 and 12 fill the slots of the start and stop
  // identification.
  for (int n = 1; n <= 12; ++n) s.SetText(n, std::string("T").append(std::to_string(n)));
  s.StartId.Enabled = false;
  s.StopId.Enabled = true;
  // The record has a single speed byte for both identifications, so different values could not
  // survive a round trip.
  s.StartId.Wpm = s.StopId.Wpm = 15;
  return s;
}

TEST(SettingsFileLayout, EveryFieldAtItsOffset) {
  Image image{};
  SettingsFile::Encode(Distinct(), image);
  struct Field {
    std::size_t Offset;
    std::vector<std::uint8_t> Bytes;
  };
  // A text slot is 71 bytes: a length byte and room for 70 characters. Text 10 therefore begins at
  // 40 + 71 * 9 = 679, the start identification at 750, the stop identification at 821, and the
  // twelve slots end at 892, where the next fields follow.
  const Field fields[] = {
      {0, {1, 1, 0}},                 // DfcwMode, DfcwTones, FskNormal
      {3, {21, 0}},                   // PortNumber
      {5, {0x04, 0x03, 0x02, 0x01}},  // DotLengthMs, little-endian
      {9, {7}},                       // SelectedText
      {10, {9, 0, 0, 0}},             // RepeatCount
      {14, {45, 0, 0, 0}},            // RepeatInterval
      {18, {0x2C, 0x01, 0, 0}},       // QskTxDelayMs 300
      {22, {0xE8, 0x03, 0, 0}},       // QskRxDelayMs 1000
      {26, {3, 2}},                   // QskMode, ModeVariant
      {28, {0x34, 0x12}},             // AlarmSeconds
      {30, {0x20, 0x03}},             // SidetoneHz 800
      {32, {0xB2, 0xA1}},             // DotToneHz
      {34, {0xB8, 0x0B}},             // DashToneHz 3000
      {36, {0xFE, 0xFF, 0xFF, 0xFF}}, // KeyGapMs -2
      {40, {2, 'T', '1'}},            // text 1
      {40 + 71 * 9, {3, 'T', '1', '0'}},
      {750, {3, 'T', '1', '1'}},      // start identification
      {821, {3, 'T', '1', '2'}},      // stop identification
      {892, {0, 1, 15, 5}},           // StartId.Enabled, StopId.Enabled, WPM, SyncPeriod
      {896, {0, 0, 1, 1}},            // reserved, SwapLines, OmitGaps
  };
  for (const Field& f : fields) {
    for (std::size_t i = 0; i < f.Bytes.size(); ++i) {
      EXPECT_EQ(image[f.Offset + i], f.Bytes[i]) << "offset " << f.Offset + i;
    }
  }
  // The round trip checks Decode without naming each field: a value read from the wrong place
  // would be encoded differently the second time.
  KeyerSettings back;
  SettingsFile::Decode(image, back);
  Image again{};
  SettingsFile::Encode(back, again);
  EXPECT_EQ(again, image);
}

class SettingsFileTest : public testing::Test {
 protected:
  testing_support::TempDir FDir;
  // FDir must be declared before FPath, since members are initialised in order of declaration and
  // this path is built from it.
  fs::path FPath = FDir / SettingsFileName;
};

TEST_F(SettingsFileTest, FirstStartSavesTheDefaultsWithZeroTails) {
  KeyerSettings s;
  SettingsFile file;
  EXPECT_FALSE(file.Load(FPath, s));
  ASSERT_TRUE(file.Save(FPath, s));
  const auto bytes = ReadBytes(FPath);
  ASSERT_EQ(bytes.size(), SettingsFileSize);
  Image expected{};
  SettingsFile::Encode(KeyerSettings{}, expected);
  EXPECT_EQ(bytes, Bytes(expected));
  EXPECT_EQ(bytes[2], 1);                       // FskNormal
  EXPECT_EQ(bytes[5] | bytes[6] << 8, 1000);    // DotLengthMs
  EXPECT_EQ(bytes[27], 3);                      // ModeVariant
  EXPECT_EQ(bytes[896] | bytes[897], 0);        // reserved
  for (std::size_t i = 40; i < 892; ++i) EXPECT_EQ(bytes[i], 0) << i;  // empty texts, zero tails
}

// A cut copy or a file of another program holds texts that saving defaults
// over it would lose: it is refused, named with its size, and kept.
TEST_F(SettingsFileTest, AFileOfAnotherSizeIsRefusedAndKeptByteForByte) {
  Image image{};
  SettingsFile::Encode(Distinct(), image);
  const std::vector<std::uint8_t> record = Bytes(image);
  struct Case {
    std::size_t Size;
    const char* Says;
  };
  const Case cases[] = {{0, " is 0 bytes long"},
                        {1, " is 1 bytes long"},
                        {SettingsFileSize - 1, " is 899 bytes long"},
                        {SettingsFileSize + 1, " is longer than 900 bytes"},
                        {SettingsFileSize * 5, " is longer than 900 bytes"}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = record;
    bytes.resize(c.Size, 0x5A);
    WriteBytes(FPath, bytes);
    KeyerSettings s;
    SettingsFile file;
    EXPECT_FALSE(file.Load(FPath, s)) << c.Size;
    EXPECT_EQ(s.DotLengthMs, 1000) << c.Size << ": nothing taken from a record of another size";
    EXPECT_TRUE(s.Text(1).Empty()) << c.Size;
    EXPECT_EQ(file.Problem(), FPath.string() + c.Says +
                                  ", not the 900 bytes of a settings file; the defaults are used for this run and "
                                  "the file is left as it is");
    EXPECT_TRUE(file.Replaceable()) << c.Size;
    std::error_code error;
    EXPECT_FALSE(file.Save(FPath, s, error)) << c.Size;
    EXPECT_EQ(error, FileError::KeptUnread) << c.Size;
    EXPECT_EQ(ReadBytes(FPath), bytes) << c.Size << ": kept byte for byte";

    file.ReplaceRefused();
    ASSERT_TRUE(file.Save(FPath, s)) << c.Size << ": once the user chose to replace it";
    EXPECT_EQ(ReadBytes(FPath).size(), SettingsFileSize) << c.Size;
  }
}

TEST_F(SettingsFileTest, ARecordOfItsOwnSizeRoundTrips) {
  Image image{};
  SettingsFile::Encode(Distinct(), image);
  WriteBytes(FPath, Bytes(image));
  KeyerSettings s;
  SettingsFile file;
  ASSERT_TRUE(file.Load(FPath, s));
  EXPECT_TRUE(file.Problem().empty());
  EXPECT_FALSE(file.Replaceable());
  EXPECT_EQ(s.DotLengthMs, 0x01020304);
  EXPECT_EQ(s.Text(10), "T10");
  EXPECT_EQ(file.RecordImage(), image);
  ASSERT_TRUE(file.Save(FPath, s));
  EXPECT_EQ(ReadBytes(FPath), Bytes(image));
}

TEST_F(SettingsFileTest, LoadReadsLowBytesAndOneSpeedForBothIdentifications) {
  Image image{};
  SettingsFile::Encode(KeyerSettings{}, image);
  // Only the low byte counts: port bytes 4 and 0x77 would make 30468 as a 16-bit number, but 4 is
  // expected. Likewise the interval stays 10 and does not become 266.
  image[3] = 4;
  image[4] = 0x77;             // PortNumber high byte
  image[10] = 2;
  image[13] = 0x80;            // RepeatCount high byte
  image[14] = 10;
  image[15] = 0x01;            // RepeatInterval second byte
  image[894] = 12;
  image[0] = 0x5A;             // any non-zero boolean is true
  WriteBytes(FPath, Bytes(image));
  KeyerSettings s;
  SettingsFile file;
  ASSERT_TRUE(file.Load(FPath, s));
  EXPECT_EQ(s.PortNumber, 4);
  EXPECT_EQ(s.RepeatCount, 2);
  EXPECT_EQ(s.RepeatInterval, 10);
  EXPECT_EQ(s.StartId.Wpm, 12);
  EXPECT_EQ(s.StopId.Wpm, 12);
  EXPECT_TRUE(s.DfcwMode);
}

TEST_F(SettingsFileTest, UnsetBytesGoBackAsReadAndResavingIsIdentical) {
  Image image{};
  SettingsFile::Encode(Distinct(), image);
  image[896] = 0xDE;  // reserved
  image[897] = 0xAD;
  // Text 1 is "T1" in bytes 40 to 42. Each tail byte from 44 to 110 gets its own index as value,
  // so a lost or shifted byte can be told from its neighbours.
  for (std::size_t i = 44; i < 40 + 71; ++i) image[i] = static_cast<std::uint8_t>(i);  // text 1 tail
  WriteBytes(FPath, Bytes(image));

  KeyerSettings s;
  SettingsFile file;
  ASSERT_TRUE(file.Load(FPath, s));
  // A changed start time must not reach the file, so the save below still has to give the same
  // bytes.
  s.StartTime = "123456";
  ASSERT_TRUE(file.Save(FPath, s));
  const auto first = ReadBytes(FPath);
  EXPECT_EQ(first, Bytes(image));

  KeyerSettings again;
  SettingsFile reloaded;
  ASSERT_TRUE(reloaded.Load(FPath, again));
  EXPECT_EQ(again.StartTime, "000000") << "the start time is not stored";
  ASSERT_TRUE(reloaded.Save(FPath, again));
  EXPECT_EQ(ReadBytes(FPath), first);

  // A shorter text keeps the old characters behind its length.
  again.SetText(1, "E");
  // The new length 1 and 'E' overwrite bytes 40 and 41 only. Byte 42 keeps the '1' of "T1", and
  // byte 50 keeps the 50 put there above.
  ASSERT_TRUE(reloaded.Save(FPath, again));
  const auto shorter = ReadBytes(FPath);
  EXPECT_EQ(shorter[40], 1);
  EXPECT_EQ(shorter[41], 'E');
  EXPECT_EQ(shorter[42], '1');
  EXPECT_EQ(shorter[50], 50);
}

TEST_F(SettingsFileTest, WriteProtectedFileStillLoads) {
  SettingsFile file;
  ASSERT_TRUE(file.Save(FPath, Distinct()));
  fs::permissions(FPath, fs::perms::owner_read);
  KeyerSettings s;
  EXPECT_TRUE(SettingsFile{}.Load(FPath, s));
  EXPECT_EQ(s.DotLengthMs, 0x01020304);
}

// The file is replaced whole or not at all: a failed save leaves the old file
// and no temporary file behind.
TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFile) {
  SettingsFile file;
  ASSERT_TRUE(file.Save(FPath, Distinct()));
  const auto before = ReadBytes(FPath);
  const auto entries = [this] {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(FDir.Path())) names.push_back(e.path().filename());
    return names;
  };
  const auto namesBefore = entries();

  std::error_code error;
  // Replacing a file by rename needs write permission on the folder, not on the file, so a
  // read-only file has to be refused on account of its own mode.
  fs::permissions(FPath, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(file.Save(FPath, KeyerSettings{}, error));
  EXPECT_EQ(error, std::errc::permission_denied);
  EXPECT_EQ(ReadBytes(FPath), before) << "a write-protected file stays as it is";
  fs::permissions(FPath, fs::perms::owner_read | fs::perms::owner_write);

  const fs::path folderInTheWay = FDir / "AS-FOLDER";
  fs::create_directory(folderInTheWay);
  EXPECT_FALSE(file.Save(folderInTheWay, KeyerSettings{}, error));
  EXPECT_TRUE(error);
  EXPECT_FALSE(file.Save(FDir / "missing" / SettingsFileName, KeyerSettings{}, error));
  EXPECT_TRUE(error);

  // The folder was made after the first listing, so it must go before the two listings can be
  // compared.
  fs::remove(folderInTheWay);
  EXPECT_EQ(entries(), namesBefore) << "no temporary file is left behind";
  EXPECT_EQ(ReadBytes(FPath), before);
}

TEST_F(SettingsFileTest, SaveReplacesTheFileWholeInsteadOfRewritingIt) {
  SettingsFile file;
  ASSERT_TRUE(file.Save(FPath, KeyerSettings{}));
  const auto before = ReadBytes(FPath);
  // An open stream stays with the old file after a rename puts a new one under the name. It reads
  // nothing until after the save, so a rewrite in place would show the new bytes here.
  std::ifstream reader(FPath, std::ios::binary);  // a reader of the old file, as during a crash

  ASSERT_TRUE(file.Save(FPath, Distinct()));
  const std::vector<std::uint8_t> seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
  EXPECT_EQ(seen, before) << "the old file was changed in place";
  Image expected{};
  SettingsFile::Encode(Distinct(), expected);
  EXPECT_EQ(ReadBytes(FPath), Bytes(expected));
}

TEST_F(SettingsFileTest, SaveKeepsPermissionsAndSymbolicLinks) {
  SettingsFile file;
  ASSERT_TRUE(file.Save(FPath, KeyerSettings{}));
  // Read permission for others but not for the group is an unusual mode, so a new file created
  // with default permissions would be noticed.
  fs::permissions(FPath, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const fs::path link = FDir / "link.SET";
  fs::create_symlink(FPath, link);

  // The save must reach the target through the link; a rename onto the link's own name would turn
  // it into a regular file.
  ASSERT_TRUE(file.Save(link, Distinct()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(FPath).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  KeyerSettings s;
  ASSERT_TRUE(SettingsFile{}.Load(FPath, s));
  EXPECT_EQ(s.DotLengthMs, 0x01020304);
}

}  // namespace
}  // namespace vorel::settings
