// The status file's JSON: every string survives the writer and the reader,
// and the reader refuses what is not JSON.

#include <gtest/gtest.h>

#include "service/JsonReader.h"
#include "service/JsonWriter.h"
#include "service/Utf8.h"

namespace vorel::service {
namespace {

TEST(JsonQuoted, EscapesWhatJsonRequiresAndKeepsUtf8) {
  struct Case {
    std::string In;
    std::string Out;
  };
  // The case with a zero byte passes its length, 5, because a std::string built from a plain
  // literal would end at the zero and the case would test "nul" alone.
  const Case cases[] = {
      {"CQ DE G3XYZ", "\"CQ DE G3XYZ\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA1",
       "\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA1\""},
      // Latin-1 bytes are no UTF-8: each becomes U+FFFD rather than an invalid file.
      {"\xE9t\xE9", "\"\xEF\xBF\xBDt\xEF\xBF\xBD\""},
      {"/", "\"/\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonQuoted(c.In), c.Out) << c.In;
}

TEST(Utf8, Latin1BecomesUtf8AndBrokenSequencesAreReplaced) {
  // Each Latin-1 byte is the code point of the same number, so 0xE9 becomes U+00E9, written C3 A9.
  // No input byte is invalid here, not even 0x80, which RepairUtf8 below would replace.
  EXPECT_EQ(Latin1ToUtf8("CQ \xE9\xFF\x80"), "CQ \xC3\xA9\xC3\xBF\xC2\x80");
  EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
  struct Case {
    std::string In;
    std::string Out;
  };
  // U+FFFD in UTF-8. A bad sequence gets one of these for each byte, not one for the whole: F4 90
  // 80 80 yields four, and the cut-off E2 82 yields two.
  const std::string bad = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"\xC3\xA9", "\xC3\xA9"},
      {"\x80", bad},                                // a continuation byte alone
      {"\xC0\xAF", bad + bad},                      // an overlong '/'
      {"\xE0\x80\xAF", bad + bad + bad},            // an overlong three-byte form
      {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // beyond U+10FFFF
      {"\xE2\x82", bad + bad},                      // cut off
      {"a\xE2\x82\xACz", "a\xE2\x82\xACz"},
  };
  for (const Case& c : cases) EXPECT_EQ(RepairUtf8(c.In), c.Out) << c.In;
}

TEST(JsonReader, ReadsBackEveryValueTheWriterWrites) {
  std::string everyByte;
  // Starts at 1, so the zero byte is left to the quoting test above. The line after the loop adds
  // sequences of two, three and four bytes.
  for (int c = 1; c < 128; ++c) everyByte += static_cast<char>(c);
  everyByte += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xA1";
  JsonWriter json;
  json.AddString("text", everyByte);
  json.AddInteger("pid", 4242);
  // Too large for 32 bits, so a narrowing anywhere between writer and reader would show.
  json.AddInteger("negative", -9'000'000'000);
  json.AddBool("key", true);
  json.AddBool("ptt", false);
  json.AddNull("nextStart");
  json.AddString("na\"me", "v");
  std::string error;
  const auto object = JsonReader::ParseObject(json.Text(), error);
  ASSERT_TRUE(object) << error << "\n" << json.Text();
  EXPECT_EQ(object->String("text"), everyByte);
  EXPECT_EQ(object->Integer("pid"), 4242);
  EXPECT_EQ(object->Integer("negative"), -9'000'000'000);
  EXPECT_EQ(object->Bool("key"), true);
  EXPECT_EQ(object->Bool("ptt"), false);
  // Find gives a pointer to the stored value, so a null member differs from a missing one: the
  // first is a value holding nullptr_t, the second is a null pointer. Null members count in
  // Members, hence 7.
  ASSERT_NE(object->Find("nextStart"), nullptr);
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(*object->Find("nextStart")));
  EXPECT_EQ(object->String("na\"me"), "v");
  EXPECT_EQ(object->Members.size(), 7u);
  EXPECT_EQ(object->String("pid"), std::nullopt) << "a value of another type is no string";
  EXPECT_EQ(object->Find("missing"), nullptr);
}

TEST(JsonReader, ReadsWhatOtherWritersMayWrite) {
  std::string error;
  const auto object = JsonReader::ParseObject(
      " {\"a\":\"\\u00e9\\u20AC\\ud83d\\udce1\\/\", \"b\" : [1, {\"x\": [true, null]}, \"s\"], \"c\": {},"
      " \"d\": -0.5e+2, \"e\": 0, \"f\": \"\\ud800x\"}\n",
      error);
  ASSERT_TRUE(object) << error;
  EXPECT_EQ(object->String("a"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xA1/");
  // A filled array and an empty object both equal a default JsonNested, so comparing nested values
  // says nothing about their contents.
  EXPECT_EQ(*object->Find("b"), JsonValue(JsonNested{}));
  EXPECT_EQ(*object->Find("c"), JsonValue(JsonNested{}));
  EXPECT_EQ(*object->Find("d"), JsonValue(-50.0));
  EXPECT_EQ(object->Integer("e"), 0);
  EXPECT_EQ(object->String("f"), "\xEF\xBF\xBDx") << "a lone surrogate";
}

TEST(JsonReader, RefusesWhatIsNoSingleObject) {
  // Each text breaks one rule: missing parts, a trailing comma, text after the object, a leading
  // zero, a raw line break inside a string, or a number such as 1e999 that no double can hold.
  const char* faults[] = {
      "",
      "[]",
      "{",
      "{\"a\"}",
      "{\"a\":}",
      "{\"a\":1,}",
      "{\"a\":1} {}",
      "{\"a\":01}",
      "{\"a\":1.}",
      "{\"a\":-}",
      "{\"a\":tru}",
      "{\"a\":\"line\nbreak\"}",
      "{\"a\":\"\\x\"}",
      "{\"a\":\"\\u12\"}",
      "{\"a\":\"open}",
      "{a:1}",
      "{\"a\":1e999}",
      "{\"a\":[1 2]}",
  };
  for (const char* text : faults) {
    std::string error;
    EXPECT_FALSE(JsonReader::ParseObject(text, error)) << text;
    EXPECT_TRUE(error.starts_with("at byte ")) << text << ": " << error;
  }
  // The brackets are balanced, so depth is the only ground for refusing this text.
  std::string deep(100, '[');
  std::string error;
  EXPECT_FALSE(JsonReader::ParseObject("{\"a\":" + deep + std::string(100, ']') + "}", error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

}  // namespace
}  // namespace vorel::service
