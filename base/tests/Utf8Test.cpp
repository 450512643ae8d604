#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <random>

namespace tolvane {

namespace {

TEST(Utf8, NamesSurviveBothWays) {
  const std::u16string cases[] = {
      u"",
      u"level1",
      u"m\u0101n",
      u"\u65E5\u672C",
      u"\u0434\u043E\u043C",
      u"\u03B1\u03B2",
      u"\U0001F600 face",
      u"a\U00010348b",
      // Unpaired surrogates: legal in Windows file names.
      std::u16string(1, char16_t(0xD800)),
      std::u16string(1, char16_t(0xDFFF)),
      std::u16string{char16_t(0xDC00), char16_t(0xD800)},
  };
  for (const std::u16string& text : cases) EXPECT_EQ(utf8::ToUtf16(utf8::FromUtf16(text)), text);
  EXPECT_EQ(utf8::FromUtf16(u"m\u0101n"), "m\xC4\x81n");
  EXPECT_EQ(utf8::FromUtf16(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf8, RandomUnitsRoundTrip) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text(random() % 12, u'\0');
    for (char16_t& unit : text)
      unit = static_cast<char16_t>(random() % 3 ? random() % 0x800 : 0xD700 + random() % 0x900);
    ASSERT_EQ(utf8::ToUtf16(utf8::FromUtf16(text)), text);
  }
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u16string text;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xE2\x82", u"\uFFFD\uFFFD"},                      // cut off
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE9t\xE9", u"\uFFFDt\uFFFD"},                    // Latin-1, not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::ToUtf16(c.bytes), c.text) << c.bytes;
}

// What a tool is sent is well-formed UTF-8: an unpaired surrogate (a line
// typed or pasted with one) is U+FFFD, never the three bytes that keep it in
// the program's own text.
TEST(Utf8, WellFormedReplacesUnpairedSurrogates) {
  struct Case {
    std::string text;
    std::string sent;
  } cases[] = {
      {"", ""},
      {"y", "y"},
      {"m\xC4\x81n \xF0\x9F\x98\x80", "m\xC4\x81n \xF0\x9F\x98\x80"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD"},                                  // a lone high half (D800)
      {"a\xED\xBF\xBF" "b", "a\xEF\xBF\xBD" "b"},                        // a lone low half (DFFF)
      {"\xED\xB0\x80\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},       // the halves in the wrong order
      {"\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},                // a pair written apart: U+1F600
      {"x\xED\xA0\xBD", "x\xEF\xBF\xBD"},                                 // a high half at the end
      {"\xFF", "\xEF\xBF\xBD"},                                             // no UTF-8 at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::WellFormed(c.text), c.sent) << c.text;
    EXPECT_EQ(utf8::ValidPrefix(utf8::WellFormed(c.text)), c.sent.size()) << c.text;
  }
  // The same from the system's UTF-16, as an edit control holds the line.
  EXPECT_EQ(utf8::WellFormed(utf8::FromUtf16(std::u16string{u'a', char16_t(0xDC01), u'b'})), "a\xEF\xBF\xBD" "b");
}

TEST(Utf8, ValidPrefixAndIncompleteTail) {
  struct Case {
    std::string bytes;
    std::size_t valid;
    std::size_t tail;
  } cases[] = {
      {"plain", 5, 0},          {"m\xC4\x81n", 4, 0}, {"m\xC4", 1, 1},  // two-byte character cut after its lead
      {"x\xE6\x97", 1, 2},                                              // three-byte character cut after two
      {"x\xF0\x9F\x98", 1, 3},                                          // four-byte character cut after three
      {"x\xE6\x97\xA5", 4, 0},                                          // complete
      {"caf\xE9", 3, 1},                                                // could begin a character: wait for more
      {"caf\xE9!", 3, 0},                                               // Latin-1 e-acute: not UTF-8 at all
      {"\xED\xA0\x80", 0, 0},                                           // an encoded surrogate is not strict UTF-8
      {"ab\xC4\x81\x81", 4, 0},                                         // stray continuation
      {"\xE0\x80", 0, 0},                                               // could only be overlong
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::ValidPrefix(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(utf8::IncompleteTail(c.bytes), c.tail) << c.bytes;
  }
}

}  // namespace

}  // namespace tolvane
