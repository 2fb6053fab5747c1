/*
 * Checks the conversion between Latin-1 and UTF-8 in both directions, and the capitals of Latin-1
 * letters. The way back can fail in two ways, told apart by the offending character: it is filled
 * for valid UTF-8 outside Latin-1 and empty for bytes that are not UTF-8.
 */
#include "core/Latin1Text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorel::core {
namespace {

TEST(Latin1Text, EveryLatin1CharacterGoesToUtf8AndBack) {
  for (int code = 0; code < 256; ++code) {
    const std::string latin1(1, static_cast<char>(code));
    const std::string utf8 = Latin1ToUtf8(latin1);
    // Codes from 0x80 up take two bytes: 0xE9 becomes C3 A9.
    EXPECT_EQ(utf8.size(), code < 0x80 ? 1u : 2u) << code;
    const Latin1Conversion back = Utf8ToLatin1(utf8);
    // The next check dereferences the optional, so a failure has to stop the test here.
    ASSERT_TRUE(back.Text.has_value()) << code;
    EXPECT_EQ(*back.Text, latin1) << code;
  }
  EXPECT_EQ(Latin1ToUtf8("CQ \xC4\xE9"), "CQ \xC3\x84\xC3\xA9");
}

TEST(Latin1Text, WhatLatin1CannotHold) {
  struct Case {
    const char* Name;
    std::string Utf8;
    const char* Offending;  // nullptr: no UTF-8 at all
  };
  const Case cases[] = {
      {"euro sign", "CQ \xE2\x82\xAC DE", "\xE2\x82\xAC"},
      {"first of two", "\xC4\x80\xE2\x82\xAC", "\xC4\x80"},  // U+0100, the first code above Latin-1
      {"four bytes", "A\xF0\x9F\x93\xBB", "\xF0\x9F\x93\xBB"},
      {"Latin-1 byte", "CQ \xC4", nullptr},
      {"lone continuation", "\x80", nullptr},
      {"cut sequence", "\xE2\x82", nullptr},
      {"overlong NUL", "\xC0\x80", nullptr},
      {"overlong A", "\xE0\x81\x81", nullptr},
      {"surrogate", "\xED\xA0\x80", nullptr},
      {"above U+10FFFF", "\xF4\x90\x80\x80", nullptr},
      {"no lead byte", "\xF8\x88\x80\x80\x80", nullptr},
  };
  for (const Case& c : cases) {
    const Latin1Conversion result = Utf8ToLatin1(c.Utf8);
    EXPECT_FALSE(result.Text.has_value()) << c.Name;
    EXPECT_EQ(result.Offending, c.Offending == nullptr ? "" : c.Offending) << c.Name;
  }
}

TEST(Latin1Text, CapitalsOfTheLatin1Letters) {
  struct Case {
    char Small, Capital;
  };
  // Where a capital exists it lies 0x20 below the small letter, as 0xE0 to 0xC0. The same step
  // from 0xF7 would land on 0xD7, the multiplication sign, so that code must be left out of the
  // range.
  const Case cases[] = {
      {'a', 'A'},       {'z', 'Z'},       {'\xE0', '\xC0'}, {'\xE9', '\xC9'}, {'\xFE', '\xDE'},
      {'\xF7', '\xF7'},  // the division sign has no capital
      {'\xDF', '\xDF'}, {'\xB5', '\xB5'}, {'\xFF', '\xFF'},  // ß, µ, ÿ: capitals outside Latin-1
      {'A', 'A'},       {'\xC9', '\xC9'}, {'1', '1'},       {'@', '@'},       {'`', '`'},
      {'{', '{'},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCaseLatin1(c.Small), c.Capital) << static_cast<int>(c.Small);
  for (int code = 0; code < 256; ++code) {
    const char upper = UpperCaseLatin1(static_cast<char>(code));
    EXPECT_EQ(UpperCaseLatin1(upper), upper) << "a capital stays: " << code;
  }
}

}  // namespace
}  // namespace vorel::core
