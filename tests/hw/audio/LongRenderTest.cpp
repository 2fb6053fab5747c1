// A render longer than a WAV header can count, read back with its true length.
// The file is kept sparse in memory: its header and its last stretch, with
// zeros between, so 4 GiB of samples are rendered but never stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hw/audio/WavRenderer.h"

namespace vorel::hw::audio {
namespace {

constexpr std::int32_t Rate = 48'000;
constexpr sf_count_t FourGiB = sf_count_t{1} << 32;

struct SparseFile {
  static constexpr sf_count_t HeadBytes = sf_count_t{1} << 24;  // a short file whole
  std::vector<char> Head = std::vector<char>(static_cast<std::size_t>(HeadBytes));
  std::vector<char> Tail;  // from FourGiB on
  sf_count_t Length = 0;
  sf_count_t Position = 0;

  char* At(sf_count_t offset) {
    if (offset < HeadBytes) return &Head[static_cast<std::size_t>(offset)];
    if (offset < FourGiB) return nullptr;
    const auto index = static_cast<std::size_t>(offset - FourGiB);
    if (index >= Tail.size()) Tail.resize(index + 1);
    return &Tail[index];
  }
};

SparseFile& Of(void* user) { return *static_cast<SparseFile*>(user); }

SF_VIRTUAL_IO SparseIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) { return Of(user).Length; };
  io.seek = [](sf_count_t offset, int whence, void* user) {
    SparseFile& f = Of(user);
    f.Position = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f.Position + offset : f.Length + offset;
    return f.Position;
  };
  io.read = [](void* ptr, sf_count_t count, void* user) {
    SparseFile& f = Of(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, f.Length - f.Position));
    auto* out = static_cast<char*>(ptr);
    for (sf_count_t i = 0; i < n; ++i) {
      const char* byte = f.At(f.Position + i);
      out[i] = byte != nullptr ? *byte : 0;
    }
    f.Position += n;
    return n;
  };
  io.write = [](const void* ptr, sf_count_t count, void* user) {
    SparseFile& f = Of(user);
    const auto* in = static_cast<const char*>(ptr);
    for (sf_count_t i = 0; i < count; ++i) {
      // The middle of the data is dropped unread: whole runs of it skip the loop.
      if (f.Position + i >= SparseFile::HeadBytes && f.Position + i < FourGiB) {
        i = std::min(count, FourGiB - f.Position) - 1;
        continue;
      }
      *f.At(f.Position + i) = in[i];
    }
    f.Position += count;
    f.Length = std::max(f.Length, f.Position);
    return count;
  };
  io.tell = [](void* user) { return Of(user).Position; };
  return io;
}

struct Case {
  const char* Name;
  std::int64_t Samples;
  const char* Magic;  // what every reader looks at first
};

TEST(LongRender, TheFileKeepsItsTrueLengthPastFourGiB) {
  const Case cases[] = {
      {"ten seconds, a plain WAV", 10 * Rate, "RIFF"},
      {"a minute past 4 GiB of data, RF64", (FourGiB / 2) + 60 * Rate, "RF64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // One burst two seconds before the end: where it is read back shows the samples are where they belong.
    const std::vector<LineChange> changes{{c.Samples - 3 * Rate, true, false}, {c.Samples - Rate, false, false}};
    const SignalSettings settings{.SampleRate = Rate, .ToneHz = 1500, .ShiftHz = 0, .RampMs = 20, .Level = 0.5};
    SparseFile file;
    SF_VIRTUAL_IO io = SparseIo();
    ASSERT_EQ(RenderWav(io, &file, "sparse.wav", settings, changes, c.Samples), "");

    file.Position = 0;
    SF_INFO info{};
    SNDFILE* back = sf_open_virtual(&io, SFM_READ, &info, &file);
    ASSERT_NE(back, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(std::string(file.Head.data(), 4), c.Magic);
    EXPECT_EQ(info.frames, c.Samples);
    EXPECT_EQ(info.samplerate, Rate);
    const auto peakFrom = [&](std::int64_t from) {
      std::vector<float> samples(Rate / 10);
      EXPECT_EQ(sf_seek(back, from, SEEK_SET), from);
      EXPECT_EQ(sf_readf_float(back, samples.data(), std::ssize(samples)), std::ssize(samples));
      float peak = 0;
      for (const float s : samples) peak = std::max(peak, std::abs(s));
      return peak;
    };
    EXPECT_NEAR(peakFrom(c.Samples - 2 * Rate), 0.5, 1e-3) << "the burst";
    EXPECT_EQ(peakFrom(c.Samples - Rate / 2), 0.0f) << "after it";
    sf_close(back);
  }
}

}  // namespace
}  // namespace vorel::hw::audio
