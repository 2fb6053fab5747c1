// vorel-cli preview --timetable read back from its PNG file: the grabber's
// frames of the cycle, each slot's label at its instant, and the carrier in
// the columns where simulate --timetable keys it, nowhere else.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/CliRunner.h"
#include "preview/PreviewPicture.h"
#include "preview/Raster.h"

namespace {

namespace fs = std::filesystem;
using vorel::preview::PreviewLayout;
using vorel::preview::Rgb;
using vorel::testing_support::Result;
using VorelCli = vorel::testing_support::VorelCli;

constexpr int PlotWidth = 600;  // a second a column in 10-minute frames
constexpr int Width = PlotWidth + PreviewLayout::PlotLeft + PreviewLayout::RightMargin;

const char* const Ini = "[digital]\nmode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=37\n";

struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
  Rgb At(int x, int y) const {
    const auto i = static_cast<std::size_t>((y * Width + x) * 3);
    return {Pixels[i], Pixels[i + 1], Pixels[i + 2]};
  }
};

Picture ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return p;
  image.format = PNG_FORMAT_RGB;
  p.Pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, p.Pixels.data(), 0, nullptr) == 0) return p;
  p.Width = static_cast<int>(image.width);
  p.Height = static_cast<int>(image.height);
  return p;
}

// The top rows of the frames: where the mark left of the first column begins.
std::vector<int> FrameTops(const Picture& p) {
  std::vector<int> tops;
  const int x = PreviewLayout::PlotLeft - 1;
  for (int y = 0; y + PreviewLayout::BandHeight <= p.Height; ++y) {
    if (p.At(x, y) != vorel::preview::FrameMark || (y > 0 && p.At(x, y - 1) == vorel::preview::FrameMark))
      continue;
    tops.push_back(y);
  }
  return tops;
}

// When the carrier is on, in ms of the day, from simulate's log: a Morse
// slot's key line, a digital slot's symbols.
std::vector<std::pair<std::int64_t, std::int64_t>> CarrierSpans(const std::string& log) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  std::istringstream in(log);
  bool digitalSlot = false;
  std::int64_t since = -1;
  for (std::string line; std::getline(in, line);) {
    const std::int64_t ms = ((std::stoll(line.substr(0, 2)) * 60 + std::stoll(line.substr(3, 2))) * 60 +
                             std::stoll(line.substr(6, 2))) *
                                1000 +
                            std::stoll(line.substr(9, 3));
    const std::string event = line.substr(13);
    if (event.starts_with("slot "))
      digitalSlot = event.find(" qrss") == std::string::npos && event.find(" dfcw") == std::string::npos &&
                    event.find(" fskcw") == std::string::npos;
    const bool on = digitalSlot ? event.starts_with("digital start") : event == "key on";
    const bool off = digitalSlot ? event == "digital end" : event == "key off";
    if (on) since = ms;
    if (off && since >= 0) spans.emplace_back(since, ms);
    if (off) since = -1;
  }
  return spans;
}

double OnShare(const std::vector<std::pair<std::int64_t, std::int64_t>>& spans, std::int64_t from,
               std::int64_t to) {
  std::int64_t on = 0;
  for (const auto& [start, end] : spans)
    on += std::max<std::int64_t>(0, std::min(end, to) - std::max(start, from));
  return static_cast<double>(on) / static_cast<double>(to - from);
}

// Whether the label, in the built-in font, and nothing more of that colour
// lies right of column x below top.
bool LabelBeside(const Picture& p, int x, int top, const std::string& label) {
  using vorel::preview::TextFont;
  constexpr int Margin = 3;
  vorel::preview::Raster alone(TextFont::Advance(label) + 2 * Margin, TextFont::Height() + 2 * Margin,
                               vorel::preview::Background);
  alone.DrawText(Margin, Margin, label, vorel::preview::SlotMark);
  for (int dx = 1 - Margin; dx <= 8 - Margin; ++dx) {
    for (int dy = -Margin; dy <= 6 - Margin; ++dy) {
      bool same = true;
      for (int y = 0; y < alone.Height() && same; ++y)
        for (int u = std::max(0, 1 - dx); u < alone.Width() && same; ++u)
          same = (alone.PixelColor(u, y) == vorel::preview::SlotMark) ==
                 (p.At(x + dx + u, top + dy + y) == vorel::preview::SlotMark);
      if (same) return true;
    }
  }
  return false;
}

struct SlotSeen {
  std::string Label;
  std::int64_t InstantMs;  // of the day; before the first frame: labelled at its start, unmarked
};

struct Case {
  const char* Name;
  std::string Table;
  // --at of the cycle drawn, then of every other cycle on the air in its frames.
  std::vector<std::string> Cycles;
  int FrameMinutes;
  std::vector<std::string> Part;  // --from, --to
  std::int64_t FirstFrameMs;      // frames are aligned to the clock
  int Frames;
  std::vector<SlotSeen> Slots;  // those the picture shows
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name;
}

constexpr std::int64_t At(int h, int m, int s = 0) {
  return ((h * 60 + m) * 60 + s) * 1000;
}

const Case Cases[] = {
    {"TenMinutesThreeModes",
     "[timetable]\ncycle=10\nslot=00:00 qrss dot=1000 text=1\nslot=04:00 wspr-2\nslot=06:00 fst4w-120\n",
     {"12:00:00"},
     10,
     {},
     At(12, 0),
     1,
     {{"QRSS1", At(12, 0)}, {"WSPR-2", At(12, 4)}, {"FST4W-120", At(12, 6)}}},
    {"HalfAnHourAFramePerSlot",
     "[timetable]\ncycle=30\nslot=20:00 fskcw dot=1500 text=1\nslot=00:00 dfcw dot=2000 text=1\n"
     "slot=10:00 fst4w-300\n",
     {"12:44:00"},
     10,
     {},
     At(12, 30),
     3,
     {{"DFCW2", At(12, 30)}, {"FST4W-300", At(12, 40)}, {"FSKCW1.5", At(12, 50)}}},
    // The first frame begins in the cycle before, whose last slot it shows.
    {"AQuarterHourAcrossFrames",
     "[timetable]\ncycle=15\nslot=00:00 qrss dot=1000 text=1\nslot=10:00 fst4w-300\n",
     {"12:20:00", "12:00:00"},
     10,
     {},
     At(12, 10),
     2,
     {{"FST4W-300", At(12, 10)}, {"QRSS1", At(12, 15)}, {"FST4W-300", At(12, 25)}}},
    // A frame longer than the cycle holds three of them.
    {"ThreeCyclesInAFrame",
     "[timetable]\ncycle=10\nslot=00:00 qrss dot=1000 text=1\nslot=04:00 wspr-2\n",
     {"12:00:00", "12:10:00", "12:20:00"},
     30,
     {},
     At(12, 0),
     1,
     {{"QRSS1", At(12, 0)},
      {"WSPR-2", At(12, 4)},
      {"QRSS1", At(12, 10)},
      {"WSPR-2", At(12, 14)},
      {"QRSS1", At(12, 20)},
      {"WSPR-2", At(12, 24)}}},
    // The band holds the DFCW slot's two tones and the WSPR slot's four far above them.
    {"SlotsFarApartInFrequency",
     "[timetable]\ncycle=10\nslot=00:00 dfcw dot=1000 gap=200 text=1\nslot=04:00 wspr-2 audio_hz=1540\n",
     {"12:00:00"},
     10,
     {},
     At(12, 0),
     1,
     {{"DFCW1", At(12, 0)}, {"WSPR-2", At(12, 4)}}},
    // A slot under way when the first frame begins is named there.
    {"ASlotBegunBeforeTheFrames",
     "[timetable]\ncycle=60\nslot=00:00 fst4w-1800\nslot=40:00 qrss dot=1000 text=1\n",
     {"12:00:00"},
     10,
     {"--from", "15:00", "--to", "45:00"},
     At(12, 10),
     4,
     {{"FST4W-1800", At(12, 0)}, {"QRSS1", At(12, 40)}}},
    {"PartOfAnHour",
     "[timetable]\ncycle=60\nslot=00:00 qrss dot=1000 text=1\nslot=10:00 wspr-2\nslot=30:00 dfcw dot=2000 "
     "text=1\n",
     {"12:00:00"},
     10,
     {"--from", "10:00", "--to", "30:00"},
     At(12, 10),
     2,
     {{"WSPR-2", At(12, 10)}}},
};

class TimetablePreview : public VorelCli, public testing::WithParamInterface<Case> {};

TEST_P(TimetablePreview, FramesLabelsAndCarrierWhereThePlanPutsThem) {
  const Case& c = GetParam();
  std::ofstream(SettingsFolder() / "vorel.ini") << Ini;
  std::ofstream(FDir / "tt.ini") << c.Table;
  std::vector<std::string> preview{"preview",
                                   "--timetable",
                                   "tt.ini",
                                   "--png",
                                   "tt.png",
                                   "--width",
                                   std::to_string(Width),
                                   "--frame",
                                   std::to_string(c.FrameMinutes),
                                   "--at",
                                   c.Cycles.front(),
                                   "--set",
                                   "Texts1=TEST"};
  preview.insert(preview.end(), c.Part.begin(), c.Part.end());
  const Result drawn = Cli(preview);
  ASSERT_EQ(drawn.Status, 0) << drawn.Err;
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (const std::string& at : c.Cycles) {
    const Result sim = Cli({"simulate", "--timetable", "tt.ini", "--set", "Texts1=TEST", "--at", at});
    ASSERT_EQ(sim.Status, 0) << sim.Err;
    for (const auto& span : CarrierSpans(sim.Out)) spans.push_back(span);
  }
  const std::int64_t frameMs = std::int64_t{c.FrameMinutes} * 60'000;
  const std::int64_t columnMs = frameMs / PlotWidth;

  const Picture p = ReadPng(FDir / "tt.png");
  ASSERT_EQ(p.Width, Width);
  const std::vector<int> tops = FrameTops(p);
  ASSERT_EQ(std::ssize(tops), c.Frames);
  EXPECT_EQ(p.Height,
            tops.back() + PreviewLayout::BandHeight + PreviewLayout::AxisHeight + PreviewLayout::RowGap);

  std::vector<std::pair<int, int>> marks;  // frame, column
  for (const SlotSeen& slot : c.Slots) {
    const bool begunBefore = slot.InstantMs < c.FirstFrameMs;
    const std::int64_t into = std::max(slot.InstantMs, c.FirstFrameMs) - c.FirstFrameMs;
    const int frame = static_cast<int>(into / frameMs);
    const int column = static_cast<int>(into % frameMs / columnMs);
    ASSERT_LT(frame, c.Frames) << slot.Label;
    marks.emplace_back(frame, column);
    const int x = PreviewLayout::PlotLeft + column;
    const int top = tops[static_cast<std::size_t>(frame)];
    EXPECT_EQ(p.At(x, top + PreviewLayout::BandHeight - 2) == vorel::preview::SlotMark, !begunBefore)
        << slot.Label;
    EXPECT_TRUE(LabelBeside(p, x, top, slot.Label)) << slot.Label;
  }
  // Every column the carrier fills is lit; one it leaves alone, with its
  // neighbours, shows only the ground below the labels' rows.
  for (int frame = 0; frame < c.Frames; ++frame) {
    const int top = tops[static_cast<std::size_t>(frame)];
    for (int column = 1; column + 1 < PlotWidth; ++column) {
      if (std::ranges::find(marks, std::pair{frame, column}) != marks.end()) continue;
      const std::int64_t from = c.FirstFrameMs + frame * frameMs + column * columnMs;
      int brightest = 0;
      bool ground = true;
      for (int y = top + PreviewLayout::LineHeight + 2; y < top + PreviewLayout::BandHeight - 1; ++y) {
        const Rgb pixel = p.At(PreviewLayout::PlotLeft + column, y);
        brightest = std::max<int>(brightest, pixel.R);
        ground = ground && pixel == vorel::preview::Background;
      }
      const std::string where = "frame " + std::to_string(frame) + " column " + std::to_string(column);
      if (OnShare(spans, from, from + columnMs) >= 0.9) {
        EXPECT_GE(brightest, 60) << where;
      }
      if (OnShare(spans, from - columnMs, from + 2 * columnMs) == 0) {
        EXPECT_TRUE(ground) << where;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Timetables, TimetablePreview, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
