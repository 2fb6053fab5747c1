/*
 * Finds the dots and dashes of a character by searching a constant table from front to back. Every
 * pattern, even that of the space character, ends with a space, so callers can time the pause
 * after a character from the pattern alone.
 */
#include "core/Morse.h"

#include <array>

namespace vorel::core {

namespace {

struct MorseEntry {
  char Character;
  std::string_view Pattern;
};

// International Morse for letters and digits; @ $ % * send the prosigns
// AR, SK, BK and CT as one character, with no pause inside.
constexpr std::array<MorseEntry, 44> MorseTable{{
    {'A', ".- "},      {'B', "-... "},    {'C', "-.-. "},    {'D', "-.. "},      {'E', ". "},
    {'F', "..-. "},    {'G', "--. "},     {'H', ".... "},    {'I', ".. "},       {'J', ".--- "},
    {'K', "-.- "},     {'L', ".-.. "},    {'M', "-- "},      {'N', "-. "},       {'O', "--- "},
    {'P', ".--. "},    {'Q', "--.- "},    {'R', ".-. "},     {'S', "... "},      {'T', "- "},
    {'U', "..- "},     {'V', "...- "},    {'W', ".-- "},     {'X', "-..- "},     {'Y', "-.-- "},
    {'Z', "--.. "},    {'0', "----- "},   {'1', ".---- "},   {'2', "..--- "},    {'3', "...-- "},
    {'4', "....- "},   {'5', "..... "},   {'6', "-.... "},   {'7', "--... "},    {'8', "---.. "},
    {'9', "----. "},   {'.', ".-.-.- "},  {'/', "-..-. "},   {'?', "..--.. "},   {'@', ".-.-. "},
    {'$', "...-.- "},  {'%', "-...-.- "}, {'*', "-.-.- "},   {' ', " "},
}};

}  // namespace

// The result views a string literal, so it stays valid for the whole run.
std::string_view MorsePattern(char c) {
  for (const MorseEntry& entry : MorseTable) {
    if (entry.Character == c) return entry.Pattern;
  }
  // Lower-case letters end up here as well, since the table holds capitals only.
  return {};
}

}  // namespace vorel::core
