/*
 * Renders line changes through a ToneGenerator into a mono 16-bit sound file written by
 * libsndfile, at a path or through the caller's virtual I/O. The RenderWav overloads differ only
 * in how they open the file, feed the generator and choose the range; the shared Render does the
 * rest. The generator gets its changes, in sample order, before it renders anything, so its
 * position is still 0 when they are placed. An empty string means success, otherwise the text
 * names the file and the failure.
 */
#include "hw/audio/WavRenderer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace vorel::hw::audio {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// A WAV header counts the bytes of its data and of the whole file in 32 bits.
constexpr std::int64_t WavMaxDataBytes = (std::int64_t{1} << 32) - (std::int64_t{1} << 16);

// One mono sample takes two bytes, so plain WAV reaches 2,147,450,880 samples, about 12.4 hours at
// 48 kHz.
SF_INFO FileInfo(const SignalSettings& settings, std::int64_t samples) {
  SF_INFO info{};
  info.samplerate = settings.SampleRate;
  info.channels = 1;
  // A plain PCM WAV whenever it can be one: every reader takes it, some (Python's wave) no RF64.
  info.format = (samples * 2 > WavMaxDataBytes ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  return info;
}

// Sets a generator's changes, and those of its shapes, before it renders.
using Feed = std::function<void(ToneGenerator&)>;

std::string Render(const std::function<SNDFILE*(SF_INFO&)>& open, const std::string& name,
                   const SignalSettings& settings, const Feed& feed, std::int64_t firstSample,
                   std::int64_t endSample) {
  SF_INFO info = FileInfo(settings, endSample - firstSample);
  std::unique_ptr<SNDFILE, SndfileCloser> file(open(info));
  // Without a handle, libsndfile reports the error of the last failed open.
  if (!file) return name + ": " + sf_strerror(nullptr);

  ToneGenerator generator(settings);
  feed(generator);
  std::vector<float> block(static_cast<std::size_t>(settings.SampleRate));
  for (std::int64_t done = 0; done < endSample;) {
    // Blocks before firstSample stop there: they are made only to reach it.
    const std::int64_t stop = done < firstSample ? firstSample : endSample;
    // With firstSample 100,000 at 48 kHz, blocks of 48,000, 48,000 and 4,000 are dropped and
    // writing starts exactly at 100,000.
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(stop - done, std::ssize(block)));
    generator.Render(std::span(block).first(n));
    const bool kept = done >= firstSample;
    done += static_cast<std::int64_t>(n);
    if (!kept) continue;
    if (sf_writef_float(file.get(), block.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
      return name + ": " + sf_strerror(file.get());
  }
  // Released first so the deleter cannot close it again; closed here because the deleter would
  // lose the result.
  if (sf_close(file.release()) != 0) return name + ": cannot finish the file";
  return {};
}

// The closure holds only the span, so the changes must outlive it.
Feed ChangesOf(std::span<const LineChange> changes) {
  return [changes](ToneGenerator& generator) {
    for (const LineChange& change : changes) generator.Change(change);
  };
}

}  // namespace

// Nothing is rendered: a fall at 48,000 with a 960-sample ramp ends at 48,480, which outlasts a
// total of 48,000.
std::int64_t RenderedLength(const SignalSettings& settings, std::span<const LineChange> changes,
                            std::int64_t totalSamples) {
  ToneGenerator generator(settings);
  for (const LineChange& change : changes) generator.Change(change);
  return std::max(totalSamples, generator.SoundEnd());
}

std::string RenderWav(const std::filesystem::path& path, const SignalSettings& settings,
                      std::span<const LineChange> changes, std::int64_t totalSamples) {
  return Render([&path](SF_INFO& info) { return sf_open(path.c_str(), SFM_WRITE, &info); }, path.string(), settings,
                ChangesOf(changes), 0, RenderedLength(settings, changes, totalSamples));
}

std::string RenderWav(SF_VIRTUAL_IO& io, void* user, const std::string& name, const SignalSettings& settings,
                      std::span<const LineChange> changes, std::int64_t totalSamples) {
  return Render([&io, user](SF_INFO& info) { return sf_open_virtual(&io, SFM_WRITE, &info, user); }, name, settings,
                ChangesOf(changes), 0, RenderedLength(settings, changes, totalSamples));
}

std::string RenderWav(const std::filesystem::path& path, const SignalSettings& settings,
                      std::span<const ShapedChanges> transmissions, std::int64_t firstSample,
                      std::int64_t endSample) {
  const Feed feed = [transmissions](ToneGenerator& generator) {
    for (const ShapedChanges& t : transmissions) {
      // Set before its changes, since a shape governs only those given after it.
      generator.SetShape(t.Shape);
      for (const LineChange& change : t.Changes) generator.Change(change);
    }
  };
  return Render([&path](SF_INFO& info) { return sf_open(path.c_str(), SFM_WRITE, &info); }, path.string(), settings,
                feed, firstSample, endSample);
}

}  // namespace vorel::hw::audio
