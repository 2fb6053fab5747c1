#pragma once

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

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

// One transmission of several in one file: its line changes (samples of the
// whole timeline, in order) and how they become the tone.
struct ShapedChanges {
  SignalShape Shape{};
  std::vector<LineChange> Changes{};
};
// Writes samples [firstSample, endSample) of the timeline the transmissions
// make, one after the other in the order given, as a mono 16-bit WAV (RF64
// past 4 GiB) at settings.SampleRate; settings' ramp and glide are the
// longest a shape takes. The timeline is made from its sample 0, the
// samples before firstSample made and dropped, so a transmission under way
// at firstSample sounds there as it would have.
[[nodiscard]] std::string RenderWav(const std::filesystem::path& path, const SignalSettings& settings,
                                    std::span<const ShapedChanges> transmissions, std::int64_t firstSample,
                                    std::int64_t endSample);

}  // namespace vorel::hw::audio
