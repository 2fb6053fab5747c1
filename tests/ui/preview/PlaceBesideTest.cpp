// Where the Preview goes beside the transmission window: a table of screens
// and windows; the relations that must hold for every one, and the side.
#include "ui/preview/PlaceBeside.h"

#include <gtest/gtest.h>

#include <string>

namespace vorel::ui {
namespace {

struct PlaceCase {
  const char* Name;
  QRect Anchor;
  QSize Wanted;
  QRect Screen;
  const char* Side;  // where it must end up: right, left, below, above
  bool Whole;        // the wanted size fits there
};

const char* SideOf(const QRect& placed, const QRect& anchor) {
  if (placed.left() > anchor.right()) return "right";
  if (placed.right() < anchor.left()) return "left";
  if (placed.top() > anchor.bottom()) return "below";
  if (placed.bottom() < anchor.top()) return "above";
  return "over";
}

class PlaceBesideTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBesideTest, NeverOverTheAnchorAndOnTheScreenWhenItFits) {
  const PlaceCase& c = GetParam();
  const QSize minimum(300, 200);
  const QRect placed = PlaceBeside(c.Anchor, c.Wanted, c.Screen, minimum);
  EXPECT_FALSE(placed.intersects(c.Anchor)) << c.Name;
  EXPECT_STREQ(SideOf(placed, c.Anchor), c.Side) << c.Name;
  EXPECT_GE(placed.width(), minimum.width()) << c.Name;
  EXPECT_GE(placed.height(), minimum.height()) << c.Name;
  if (c.Whole) {
    EXPECT_EQ(placed.size(), c.Wanted) << c.Name;
    EXPECT_TRUE(c.Screen.contains(placed)) << c.Name;
  } else {
    EXPECT_LE(placed.width(), c.Wanted.width()) << c.Name;
    EXPECT_LE(placed.height(), c.Wanted.height()) << c.Name;
  }
}

// The transmission window as it stands centred, 1000 x 330 with its frame.
const PlaceCase PlaceCases[] = {
    {"a wide screen: to the right", {20, 100, 1000, 330}, {1050, 600}, {0, 0, 2560, 1440}, "right", true},
    {"moved to the right: to the left", {1500, 100, 1000, 330}, {1050, 600}, {0, 0, 2560, 1440}, "left", true},
    {"full HD: below", {460, 100, 1000, 330}, {1050, 600}, {0, 0, 1920, 1080}, "below", true},
    {"full HD, window low: above", {460, 700, 1000, 330}, {1050, 600}, {0, 0, 1920, 1080}, "above", true},
    {"a second screen's origin", {2380, 100, 1000, 330}, {1050, 600}, {1920, 0, 1920, 1080}, "below", true},
    {"a small screen: shrunk below", {0, 100, 1000, 330}, {1050, 600}, {0, 0, 1024, 768}, "below", false},
    {"no room anywhere: beside, past the screen", {0, 0, 800, 600}, {1050, 600}, {0, 0, 800, 600}, "right", false},
};

INSTANTIATE_TEST_SUITE_P(Screens, PlaceBesideTest, ::testing::ValuesIn(PlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vorel::ui
