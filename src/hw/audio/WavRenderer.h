#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "hw/audio/ToneGenerator.h"

namespace vorel::hw::audio {

// The samples a transmission of totalSamples takes: the whole of it, and the
// tail of a fall that runs past its end.
std::int64_t RenderedLength(const SignalSettings& settings, std::span<const LineChange> changes,
                            std::int64_t totalSamples);

// Writes the signal of the line changes as a mono 16-bit WAV file at
// settings.SampleRate, RenderedLength samples long. Returns "" when it worked,
// else the file and libsndfile's words.
[[nodiscard]] std::string RenderWav(const std::filesystem::path& path, const SignalSettings& settings,
                                    std::span<const LineChange> changes, std::int64_t totalSamples);

}  // namespace vorel::hw::audio
