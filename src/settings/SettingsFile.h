#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "settings/KeyerSettings.h"

namespace vorel::settings {

inline constexpr std::size_t SettingsFileSize = 900;
inline constexpr const char* SettingsFileName = "VOREL.SET";

// The 900-byte settings record. One image is kept, so bytes that saving does
// not set (reserved bytes, text-slot tails) go back as they were read.
class SettingsFile {
 public:
  using Image = std::array<std::uint8_t, SettingsFileSize>;

  // Reads the file into the image and the settings. A missing or refused
  // file leaves every setting as it was and the image untouched. Only a
  // regular file of exactly SettingsFileSize bytes is read (see
  // ReadRegularFile); any other, a shorter or longer one, and a file that
  // cannot be read, is refused: Problem() says so, and it is not saved over
  // unless ReplaceRefused() is called.
  bool Load(const std::filesystem::path& path, KeyerSettings& s);
  // Copies the settings into the image and replaces the file atomically
  // (see WriteFileAtomically); false when the file could not be replaced, and
  // with FileError::KeptUnread for the file the last Load refused.
  bool Save(const std::filesystem::path& path, const KeyerSettings& s);
  // The same, leaving the reason of a failure in error.
  bool Save(const std::filesystem::path& path, const KeyerSettings& s, std::error_code& error);

  // The record conversions alone, for the file and its tests.
  static void Decode(const Image& image, KeyerSettings& s);
  static void Encode(const KeyerSettings& s, Image& image);
  const Image& RecordImage() const { return FImage; }
  // Why the last Load refused the file, in words that name it; empty when it did not.
  const std::string& Problem() const { return FProblem; }
  // True when the refused file is a regular file of another size, which the
  // user may choose to replace; a FIFO, folder or device never is.
  bool Replaceable() const { return FReplaceable; }
  // The user chose to write over the refused file: the next Save does.
  void ReplaceRefused();

 private:
  Image FImage{};
  std::string FProblem;
  std::filesystem::path FKeptPath;  // the file refused, which saving leaves alone
  bool FReplaceable = false;
};

}  // namespace vorel::settings
