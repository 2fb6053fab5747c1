#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

  // Reads the file into the image and the settings. A missing, unreadable or
  // short file leaves every setting as it was and the image untouched.
  bool Load(const std::filesystem::path& path, KeyerSettings& s);
  // Copies the settings into the image and replaces the file atomically
  // (see WriteFileAtomically); false when the file could not be replaced.
  bool Save(const std::filesystem::path& path, const KeyerSettings& s);
  // The same, leaving the reason of a failure in error.
  bool Save(const std::filesystem::path& path, const KeyerSettings& s, std::error_code& error);

  // The record conversions alone, for the file and its tests.
  static void Decode(const Image& image, KeyerSettings& s);
  static void Encode(const KeyerSettings& s, Image& image);
  const Image& RecordImage() const { return FImage; }

 private:
  Image FImage{};
};

}  // namespace vorel::settings
