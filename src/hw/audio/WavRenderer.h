#pragma once

#include <sndfile.h>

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
// settings.SampleRate, RenderedLength samples long. A file whose data passes
// 4 GiB (12 h 25 min at 48 kHz), which a WAV header cannot count, is written
// as RF64 (EBU Tech 3306, with 64-bit sizes), any shorter one as a plain WAV. Returns "" when it worked, else the file and libsndfile's words.
[[nodiscard]] std::string RenderWav(const std::filesystem::path& path, const SignalSettings& settings,
                                    std::span<const LineChange> changes, std::int64_t totalSamples);
// The same through libsndfile's virtual I/O, named `name` in a failure.
[[nodiscard]] std::string RenderWav(SF_VIRTUAL_IO& io, void* user, const std::string& name,
                                    const SignalSettings& settings, std::span<const LineChange> changes,
                                    std::int64_t totalSamples);

}  // namespace vorel::hw::audio
