/*
 * Pins the Morse pattern of each character from several sides: a full table, the rule behind the
 * digits, and a sweep over every char value. A pattern is a run of dots and dashes closed by one
 * space, and a character outside the alphabet gets an empty pattern. The table catches swapped
 * patterns, while the sweep catches additions, omissions and repeats.
 */
#include "core/Morse.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <set>
#include <string>

namespace vorel::core {
namespace {

// The pattern includes its closing space; for the space character that closing space is the whole
// pattern.
struct PatternCase {
  char Character;
  std::string_view Pattern;
};

// The whole alphabet, each character with its own pattern, so that two
// characters with swapped patterns fail here.
constexpr PatternCase Alphabet[] = {
    {'A', ".- "},     {'B', "-... "},    {'C', "-.-. "},    {'D', "-.. "},     {'E', ". "},
    {'F', "..-. "},   {'G', "--. "},     {'H', ".... "},    {'I', ".. "},      {'J', ".--- "},
    {'K', "-.- "},    {'L', ".-.. "},    {'M', "-- "},      {'N', "-. "},      {'O', "--- "},
    {'P', ".--. "},   {'Q', "--.- "},    {'R', ".-. "},     {'S', "... "},     {'T', "- "},
    {'U', "..- "},    {'V', "...- "},    {'W', ".-- "},     {'X', "-..- "},    {'Y', "-.-- "},
    {'Z', "--.. "},   {'0', "----- "},   {'1', ".---- "},   {'2', "..--- "},   {'3', "...-- "},
    {'4', "....- "},  {'5', "..... "},   {'6', "-.... "},   {'7', "--... "},   {'8', "---.. "},
    {'9', "----. "},  {'.', ".-.-.- "},  {'/', "-..-. "},   {'?', "..--.. "},  {'@', ".-.-. "},
    {'$', "...-.- "}, {'%', "-...-.- "}, {'*', "-.-.- "},   {' ', " "},
};
// 26 letters, 10 digits and 8 signs, the space among them.
static_assert(std::size(Alphabet) == 44);

TEST(MorsePattern, EveryCharacterHasItsOwnPattern) {
  for (const PatternCase& c : Alphabet) EXPECT_EQ(MorsePattern(c.Character), c.Pattern) << "'" << c.Character << "'";
}

TEST(MorsePattern, WorkedCharacters) {
  const PatternCase cases[] = {
      {'E', ". "},       {'T', "- "},       {' ', " "},        {'A', ".- "},      {'B', "-... "},
      {'Q', "--.- "},    {'Z', "--.. "},    {'.', ".-.-.- "},  {'/', "-..-. "},   {'?', "..--.. "},
      {'@', ".-.-. "},   {'$', "...-.- "},  {'%', "-...-.- "}, {'*', "-.-.- "},
  };
  for (const auto& c : cases) EXPECT_EQ(MorsePattern(c.Character), c.Pattern) << c.Character;
}

TEST(MorsePattern, DigitsFollowTheirRule) {
  // 1 to 5: n dots, then dashes to five elements; 6 to 9 and 0: (n + 5) mod 10 dashes, then dots.
  const auto run = [](char symbol, int count) { return std::string(static_cast<std::size_t>(count), symbol); };
  for (int n = 0; n <= 9; ++n) {
    // For 7 this is 12 mod 10 = 2, giving two dashes and three dots; for 0 it is 5, giving dashes
    // alone. The digits 1 to 5 don't use it.
    const int dashesFirst = (n + 5) % 10;
    const std::string expected = n >= 1 && n <= 5 ? run('.', n) + run('-', 5 - n)
                                                  : run('-', dashesFirst) + run('.', 5 - dashesFirst);
    EXPECT_EQ(MorsePattern(static_cast<char>('0' + n)), expected + " ") << n;
  }
}

TEST(MorsePattern, ExactlyTheAlphabetHasPatternsAndAllDiffer) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789./?@$%* ";
  std::set<std::string_view> seen;
  // The counter is an int because a char could never pass CHAR_MAX and the loop would not end.
  for (int code = CHAR_MIN; code <= CHAR_MAX; ++code) {
    const char c = static_cast<char>(code);
    const std::string_view pattern = MorsePattern(c);
    if (alphabet.find(c) == std::string::npos) {
      EXPECT_TRUE(pattern.empty()) << "code " << code;
      continue;
    }
    // Calling back() on an empty view is undefined, so the test must stop here if the pattern is
    // missing.
    ASSERT_FALSE(pattern.empty()) << c;
    EXPECT_LE(pattern.size(), 10u) << c;
    EXPECT_EQ(pattern.back(), ' ') << c;
    // The first character that is neither dot nor dash is the last one, so there is exactly one
    // space and nothing follows it.
    EXPECT_EQ(pattern.find_first_not_of(".-"), pattern.size() - 1) << c;
    // The set compares the characters of the views, not their addresses, and keeps only views, so
    // the patterns must stay valid for the whole loop.
    EXPECT_TRUE(seen.insert(pattern).second) << c << " repeats another character's pattern";
  }
  EXPECT_EQ(seen.size(), alphabet.size());
}

}  // namespace
}  // namespace vorel::core
