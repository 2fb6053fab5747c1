/*
 * Checks how long a text takes to key and the element tables behind that figure. A positive dot
 * length selects the QRSS or DFCW timing of the given mode; otherwise the speed in words per
 * minute selects the identification timing. Durations are summed over the elements and then
 * rounded to whole seconds, and the table tests pin the relations between dot, dash, character
 * space and key gap.
 */
#include "core/Timing.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace vorel::core {
namespace {

// The fields are the DFCW switch, the variant and the omission of some key gaps. The variant is
// the dash length in dots for QRSS; for DFCW it is the character space in dots, with 0 for half a
// dot.
constexpr TimingMode Qrss3{false, 3, false};
constexpr TimingMode Qrss2{false, 2, false};
constexpr TimingMode DfcwSingle{true, 1, false};
constexpr TimingMode DfcwSingleOmit{true, 1, true};
constexpr TimingMode DfcwDouble{true, 2, false};
constexpr TimingMode DfcwHalf{true, 0, false};

struct DurationCase {
  const char* Name;
  std::string_view Text;
  std::int32_t DotMs;
  std::int32_t GapMs;
  std::uint8_t Wpm;
  TimingMode Mode;
  std::int32_t Seconds;
};

// A QRSS dot or dash includes the one-dot pause after it, so T at 1 s dots is 3 + 1, plus 2 for
// the character space, 6 s. In DFCW the key gap is added per element: A at 2 s dots and 1 s gaps
// is 3 + 3 + 2 = 8 s, and 6 s with both gaps omitted. Exact halves round to the even second.
const DurationCase DurationCases[] = {
    {"qrss3 E", "E", 1000, 0, 0, Qrss3, 4},
    {"qrss3 T", "T", 1000, 0, 0, Qrss3, 6},
    {"qrss3 word gap", "E E", 1000, 0, 0, Qrss3, 10},
    {"qrss ignores the key gap", "E", 1000, 5000, 0, Qrss3, 4},
    {"qrss2 T", "T", 1000, 0, 0, Qrss2, 5},
    {"dfcw single A", "A", 2000, 0, 0, DfcwSingle, 6},
    {"dfcw single A with gaps", "A", 2000, 1000, 0, DfcwSingle, 8},
    {"dfcw omit: dot-dash change and last element", "A", 2000, 1000, 0, DfcwSingleOmit, 6},
    {"dfcw omit: only the first of two dots", "I", 2000, 1000, 0, DfcwSingleOmit, 7},
    {"dfcw double space", "E", 1000, 0, 0, DfcwDouble, 3},
    {"dfcw half E, 1.5 s ties to 2", "E", 1000, 0, 0, DfcwHalf, 2},
    {"dfcw half I, 2.5 s ties to 2", "I", 1000, 0, 0, DfcwHalf, 2},
    {"dfcw half S, 3.5 s ties to 4", "S", 1000, 0, 0, DfcwHalf, 4},
    {"dfcw half E at 333 ms, 0.4995 s", "E", 333, 0, 0, DfcwHalf, 0},
    {"id 12 wpm E is 0.4 s", "E", 0, 0, 12, Qrss3, 0},
    {"id 6 wpm TTTTT", "TTTTT", 0, 0, 6, Qrss3, 6},
    {"id ignores the DFCW mode and gap", "TTTTT", 0, 1000, 6, DfcwHalf, 6},
    {"id speed with a negative dot length", "EEEEE", -5, 0, 12, Qrss3, 2},
    {"id at 0 wpm has no duration", "PARIS", 0, 0, 0, Qrss3, 0},
    {"no dot length and no speed", "PARIS", -1000, 0, 0, DfcwSingle, 0},
    {"empty text", "", 1000, 0, 0, Qrss3, 0},
    {"characters outside the alphabet take no time", "e,E#", 1000, 0, 0, Qrss3, 4},
    {"general rule: mode variant 200 in QRSS", "T", 1000, 0, 0, TimingMode{false, 200, false}, 203},
    {"general rule: mode variant 200 in DFCW", "E", 1000, 0, 0, TimingMode{true, 200, false}, 201},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.Name; }

class TextDurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(TextDurationTest, Seconds) {
  const DurationCase& c = GetParam();
  EXPECT_EQ(TextDuration(c.Text, c.DotMs, c.GapMs, c.Wpm, c.Mode), c.Seconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextDurationTest, testing::ValuesIn(DurationCases));

TEST(TextDuration, SaturatesInsteadOfOverflowing) {
  const std::string zeros(255, '0');
  constexpr auto maxMs = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(TextDuration(zeros, maxMs, 0, 0, TimingMode{false, 255, false}),
            std::numeric_limits<std::int32_t>::max());
  // Each zero has five elements, so 1275 gaps of about -2147484 s add up to some -2.7 thousand
  // million seconds, below the 32-bit range.
  EXPECT_EQ(TextDuration(zeros, 1, std::numeric_limits<std::int32_t>::min(), 0, DfcwSingle),
            std::numeric_limits<std::int32_t>::min());
}

TEST(ElementTables, RelationsHoldAtEveryLength) {
  // The odd step makes the length alternate between odd and even, so the half-dot space is also
  // checked where it ends in .5.
  for (std::int32_t d = 1; d <= 3'600'000; d += 997) {
    const ElementTable q3 = TextElementTable(Qrss3, d, 0);
    const ElementTable q2 = TextElementTable(Qrss2, d, 0);
    ASSERT_EQ(q3.DotMs, 2.0 * d);
    ASSERT_EQ(q3.DashMs, 4.0 * d);
    ASSERT_EQ(q2.DashMs, 3.0 * d);
    ASSERT_EQ(q3.CharSpaceMs, q3.DotMs);
    ASSERT_EQ(q3.KeyGapMs, 0.0);
    for (const TimingMode& dfcw : {DfcwSingle, DfcwDouble, DfcwHalf}) {
      const ElementTable t = TextElementTable(dfcw, d, 700);
      ASSERT_EQ(t.DotMs, d);
      ASSERT_EQ(t.DashMs, d);
      ASSERT_EQ(t.KeyGapMs, 700.0);
    }
    ASSERT_EQ(TextElementTable(DfcwSingle, d, 0).CharSpaceMs, d);
    ASSERT_EQ(TextElementTable(DfcwDouble, d, 0).CharSpaceMs, 2.0 * d);
    ASSERT_EQ(TextElementTable(DfcwHalf, d, 0).CharSpaceMs, d / 2.0);
  }
}

TEST(ElementTables, IdentificationIsQrss3WithAUnitOf1200OverWpm) {
  // An int counter, since an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int wpm = 1; wpm <= 255; ++wpm) {
    const ElementTable t = IdElementTable(static_cast<std::uint8_t>(wpm));
    // The dot is two units with its pause, 200 ms at 12 wpm. Quotients such as 2400 / 7 are
    // inexact, hence the tolerant comparison; the doubling below is exact.
    ASSERT_DOUBLE_EQ(t.DotMs * wpm, 2400.0);
    ASSERT_EQ(t.DashMs, 2 * t.DotMs);
    ASSERT_EQ(t.CharSpaceMs, t.DotMs);
    ASSERT_EQ(t.KeyGapMs, 0.0);
  }
  // Speed 0 must give a table of zeros, not a division by zero.
  const ElementTable none = IdElementTable(0);
  EXPECT_EQ(none.DotMs + none.DashMs + none.CharSpaceMs, 0.0);
}

}  // namespace
}  // namespace vorel::core
