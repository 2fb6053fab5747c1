#include "hw/audio/WavRenderer.h"

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vorel::hw::audio {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

std::int64_t RenderedLength(const SignalSettings& settings, std::span<const LineChange> changes,
                            std::int64_t totalSamples) {
  ToneGenerator generator(settings);
  for (const LineChange& change : changes) generator.Change(change);
  return std::max(totalSamples, generator.SoundEnd());
}

std::string RenderWav(const std::filesystem::path& path, const SignalSettings& settings,
                      std::span<const LineChange> changes, std::int64_t totalSamples) {
  SF_INFO info{};
  info.samplerate = settings.SampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file) return path.string() + ": " + sf_strerror(nullptr);

  ToneGenerator generator(settings);
  for (const LineChange& change : changes) generator.Change(change);
  const std::int64_t length = RenderedLength(settings, changes, totalSamples);
  std::vector<float> block(static_cast<std::size_t>(settings.SampleRate));
  for (std::int64_t done = 0; done < length;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length - done, std::ssize(block)));
    generator.Render(std::span(block).first(n));
    if (sf_writef_float(file.get(), block.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
      return path.string() + ": " + sf_strerror(file.get());
    done += static_cast<std::int64_t>(n);
  }
  if (sf_close(file.release()) != 0) return path.string() + ": cannot finish the file";
  return {};
}

}  // namespace vorel::hw::audio
