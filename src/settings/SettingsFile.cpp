#include "settings/SettingsFile.h"

#include <algorithm>

#include "settings/AtomicFile.h"
#include "settings/OutputConfig.h"
#include "settings/RegularFile.h"

namespace vorel::settings {

// The record, little-endian throughout:
//
//   offset size  encoding              field
//        0    1  boolean               DfcwMode
//        1    1  boolean               DfcwTones
//        2    1  boolean               FskNormal
//        3    2  u16, low byte loaded  PortNumber
//        5    4  i32                   DotLengthMs
//        9    1  byte                  SelectedText
//       10    4  u32, low byte loaded  RepeatCount
//       14    4  u32, low byte loaded  RepeatInterval
//       18    4  i32                   QskTxDelayMs
//       22    4  i32                   QskRxDelayMs
//       26    1  byte                  QskMode
//       27    1  byte                  ModeVariant
//       28    2  u16                   AlarmSeconds
//       30    2  u16                   SidetoneHz
//       32    2  u16                   DotToneHz
//       34    2  u16                   DashToneHz
//       36    4  i32                   KeyGapMs
//       40  852  12 text slots of 71   Texts 1..12: a length byte, then 70 characters;
//                                      slot 11 (750) is the start ID, slot 12 (821) the stop ID
//      892    1  boolean               StartId.Enabled
//      893    1  boolean               StopId.Enabled
//      894    1  byte                  ID speed in WPM, one value for both IDs
//      895    1  byte                  SyncPeriod
//      896    2  reserved              kept as read
//      898    1  boolean               SwapLines
//      899    1  boolean               OmitGaps
//
// Booleans read as true when not 0 and are written as 0 or 1.

namespace {

using Image = SettingsFile::Image;

constexpr std::size_t TextsOffset = 40;
constexpr std::size_t TextSlotSize = 71;

std::uint32_t GetLE(const Image& image, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | image[offset + i];
  return value;
}

void PutLE(Image& image, std::size_t offset, std::size_t size, std::uint32_t value) {
  for (std::size_t i = 0; i < size; ++i, value >>= 8) image[offset + i] = static_cast<std::uint8_t>(value);
}

bool GetBool(const Image& image, std::size_t offset) { return image[offset] != 0; }
std::uint8_t GetByte(const Image& image, std::size_t offset) { return image[offset]; }
std::uint16_t GetU16(const Image& image, std::size_t offset) {
  return static_cast<std::uint16_t>(GetLE(image, offset, 2));
}
std::int32_t GetI32(const Image& image, std::size_t offset) {
  return static_cast<std::int32_t>(GetLE(image, offset, 4));
}

// Slot n (1 to 12); a length byte above 70 reads as 70.
core::Text70 GetText(const Image& image, int n) {
  const std::size_t slot = TextsOffset + TextSlotSize * static_cast<std::size_t>(n - 1);
  const std::size_t length = image[slot];
  const auto* chars = reinterpret_cast<const char*>(image.data() + slot + 1);
  return core::Text70(std::string_view(chars, length < 70 ? length : 70));
}

// Writes the length and the characters; the slot's tail keeps its bytes.
void PutText(Image& image, int n, const core::Text70& text) {
  const std::size_t slot = TextsOffset + TextSlotSize * static_cast<std::size_t>(n - 1);
  image[slot] = static_cast<std::uint8_t>(text.Length());
  for (std::size_t i = 0; i < text.Length(); ++i) image[slot + 1 + i] = static_cast<std::uint8_t>(text.View()[i]);
}

}  // namespace

void SettingsFile::Decode(const Image& image, KeyerSettings& s) {
  s.DfcwMode = GetBool(image, 0);
  s.DfcwTones = GetBool(image, 1);
  s.FskNormal = GetBool(image, 2);
  s.PortNumber = GetByte(image, 3);
  s.DotLengthMs = GetI32(image, 5);
  s.SelectedText = GetByte(image, 9);
  s.RepeatCount = GetByte(image, 10);
  s.RepeatInterval = GetByte(image, 14);
  s.QskTxDelayMs = GetI32(image, 18);
  s.QskRxDelayMs = GetI32(image, 22);
  s.QskMode = GetByte(image, 26);
  s.ModeVariant = GetByte(image, 27);
  s.AlarmSeconds = GetU16(image, 28);
  s.SidetoneHz = GetU16(image, 30);
  s.DotToneHz = GetU16(image, 32);
  s.DashToneHz = GetU16(image, 34);
  s.KeyGapMs = GetI32(image, 36);
  for (int n = 1; n <= 12; ++n) s.SetText(n, GetText(image, n).View());
  s.StartId.Enabled = GetBool(image, 892);
  s.StopId.Enabled = GetBool(image, 893);
  s.StartId.Wpm = s.StopId.Wpm = GetByte(image, 894);
  s.SyncPeriod = GetByte(image, 895);
  s.SwapLines = GetBool(image, 898);
  s.OmitGaps = GetBool(image, 899);
}

void SettingsFile::Encode(const KeyerSettings& s, Image& image) {
  PutLE(image, 0, 1, s.DfcwMode);
  PutLE(image, 1, 1, s.DfcwTones);
  PutLE(image, 2, 1, s.FskNormal);
  PutLE(image, 3, 2, FilePortNumber(s.PortNumber));  // GPIO is chosen in vorel.ini
  PutLE(image, 5, 4, static_cast<std::uint32_t>(s.DotLengthMs));
  PutLE(image, 9, 1, s.SelectedText);
  PutLE(image, 10, 4, s.RepeatCount);
  PutLE(image, 14, 4, s.RepeatInterval);
  PutLE(image, 18, 4, static_cast<std::uint32_t>(s.QskTxDelayMs));
  PutLE(image, 22, 4, static_cast<std::uint32_t>(s.QskRxDelayMs));
  PutLE(image, 26, 1, s.QskMode);
  PutLE(image, 27, 1, s.ModeVariant);
  PutLE(image, 28, 2, s.AlarmSeconds);
  PutLE(image, 30, 2, s.SidetoneHz);
  PutLE(image, 32, 2, s.DotToneHz);
  PutLE(image, 34, 2, s.DashToneHz);
  PutLE(image, 36, 4, static_cast<std::uint32_t>(s.KeyGapMs));
  for (int n = 1; n <= 10; ++n) PutText(image, n, s.Text(n));
  // The identification texts are held twice; the IdMessage is the one the
  // identifications are sent from.
  PutText(image, 11, s.StartId.Text);
  PutText(image, 12, s.StopId.Text);
  PutLE(image, 892, 1, s.StartId.Enabled);
  PutLE(image, 893, 1, s.StopId.Enabled);
  PutLE(image, 894, 1, s.StopId.Wpm);
  PutLE(image, 895, 1, s.SyncPeriod);
  PutLE(image, 898, 1, s.SwapLines);
  PutLE(image, 899, 1, s.OmitGaps);
}

bool SettingsFile::Load(const std::filesystem::path& path, KeyerSettings& s) {
  // Reading needs read access only: a write-protected file still loads. One
  // byte more than the record tells a longer file.
  FileRead read = ReadRegularFile(path, SettingsFileSize + 1, false);
  FProblem.clear();
  FKeptPath.clear();
  FReplaceable = false;
  if (read.State == FileState::Read && read.Bytes.size() != SettingsFileSize) {
    // A cut copy, or another program's file: saving over it would lose the texts it holds.
    read.State = FileState::Refused;
    read.Reason = path.string() + (read.Bytes.size() < SettingsFileSize
                                       ? " is " + std::to_string(read.Bytes.size()) + " bytes long"
                                       : std::string(" is longer than ") + std::to_string(SettingsFileSize) + " bytes") +
                  ", not the " + std::to_string(SettingsFileSize) + " bytes of a settings file";
    FReplaceable = true;
  }
  if (read.State == FileState::Refused) {
    FProblem = read.Reason + "; the defaults are used for this run and the file is left as it is";
    FKeptPath = path;
  }
  if (read.State != FileState::Read) return false;
  std::copy(read.Bytes.begin(), read.Bytes.end(), FImage.begin());
  Decode(FImage, s);
  return true;
}

void SettingsFile::ReplaceRefused() {
  FKeptPath.clear();
  FProblem.clear();
  FReplaceable = false;
}

bool SettingsFile::Save(const std::filesystem::path& path, const KeyerSettings& s, std::error_code& error) {
  if (!FKeptPath.empty() && path == FKeptPath) {
    error = FileError::KeptUnread;
    return false;
  }
  Encode(s, FImage);
  return WriteFileAtomically(path, FImage, error);
}

bool SettingsFile::Save(const std::filesystem::path& path, const KeyerSettings& s) {
  std::error_code ignored;
  return Save(path, s, ignored);
}

}  // namespace vorel::settings
