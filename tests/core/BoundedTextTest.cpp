/*
 * Exercises the fixed-capacity text types: input past the capacity is cut rather than refused, and
 * reading or dropping beyond the ends is harmless.
 */
#include "core/BoundedText.h"

#include <gtest/gtest.h>

#include <string>

namespace vorel::core {
namespace {

TEST(BoundedText, AssignKeepsAtMostTheCapacity) {
  const std::string seventyOne(71, 'A');
  Text70 text{seventyOne};
  EXPECT_EQ(text.Length(), 70u);
  EXPECT_EQ(text.View(), seventyOne.substr(0, 70));

  text = "CQ";
  EXPECT_EQ(text, "CQ");
  EXPECT_EQ(Text6("1234567"), "123456");
  EXPECT_TRUE(Text6("").Empty());
}

TEST(BoundedText, AppendCutsAtTheCapacity) {
  Text10 pattern{".-"};
  pattern.Append("-.");
  EXPECT_EQ(pattern, ".--.");
  // Four characters are in place, so only six of these ten dots fit.
  pattern.Append("..........");
  EXPECT_EQ(pattern, ".--.......");
  EXPECT_EQ(pattern.Length(), 10u);
}

TEST(BoundedText, OneBasedAccessAndDropFirst) {
  Text70 text{"AB"};
  EXPECT_EQ(text.At(1), 'A');
  EXPECT_EQ(text.At(2), 'B');
  EXPECT_EQ(text.At(0), '\0');
  EXPECT_EQ(text.At(3), '\0');
  text.DropFirst();
  EXPECT_EQ(text, "B");
  text.DropFirst();
  // The text is already empty here, and this drop must leave it so.
  text.DropFirst();
  EXPECT_TRUE(text.Empty());
}

}  // namespace
}  // namespace vorel::core
