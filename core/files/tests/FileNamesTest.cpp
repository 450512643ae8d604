#include "core/files/FileNames.h"

#include <gtest/gtest.h>

namespace tolvane {

namespace {

// One row for the DisplayName and PrintableName tests: the input and the text expected back.
struct NameCase {
  const char* File;
  const char* Shown;
};

// The cut is at the last dot, and only when one to four characters follow it: "x.abcd" loses its
// ending, "x.abcde" and "name." do not. A name that is all extension, such as ".qb", becomes
// empty.
TEST(DisplayName, DropsExtensionsOfOneToFourCharacters) {
  const NameCase cases[] = {
      {"level1.qb", "level1"},
      {"menu.txt", "menu"},
      {"a.b.qb", "a.b"},
      {"a.qb", "a"},
      {"x.abcd", "x"},
      {"x.abcde", "x.abcde"},
      {"name.", "name."},
      {".qb", ""},
      {"LEVEL1.QB", "LEVEL1"},
      {"x.y", "x"},
      {"abc", "abc"},
      {"", ""},
      {".", "."},
      {"ab.", "ab."},
      {"x.a", "x"},
      {"a.b.cdefg", "a.b.cdefg"},
      {"archive.tar.gz", "archive.tar"},
      {".abcd", ""},
      {"q.abcd.e", "q.abcd"},
  };
  // A failed EXPECT_EQ does not stop the loop, so the input is printed to tell which row failed.
  for (const NameCase& c : cases) EXPECT_EQ(DisplayName(c.File), c.Shown) << c.File;
}

// Some literals are split after \x81 because a hex escape takes in every hex digit that follows,
// and the letters b to e are hex digits. The row with four emoji has sixteen bytes after its dot
// and is still cut, as four characters.
TEST(DisplayName, CountsCharactersNotBytes) {
  const NameCase cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.qb", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本.qb
      {"m\xC4\x81n.txt", "m\xC4\x81n"},                             // mān.txt
      {"\xF0\x9F\x98\x80.qb", "\xF0\x9F\x98\x80"},                  // an emoji
      {"x.\xC4\x81"
       "bcd",
       "x"},                                            // .ābcd: five characters, seven bytes
      {"x.\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "x"},  // .日本語: four characters, ten bytes
      {"x.\xC4\x81"
       "bcde",
       "x.\xC4\x81"
       "bcde"},  // six characters stay
      {"x.\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "x"},
      {"\xED\xA0\x80.qb", "\xED\xA0\x80"},  // an unpaired surrogate is one character
  };
  for (const NameCase& c : cases) EXPECT_EQ(DisplayName(c.File), c.Shown) << c.File;
}

// Newline, return and tab get their short escapes, other ASCII controls two hex digits, and
// U+0085, U+2028 and U+2029 four. The no-break space and U+2026 share leading bytes with escaped
// characters, so they show that the whole character must be compared.
TEST(PrintableName, ControlCharactersAreEscapedOnOneLine) {
  const NameCase cases[] = {
      {"level1", "level1"},
      {"two\nlines", "two\\nlines"},
      {"cr\rlf\n", "cr\\rlf\\n"},
      {"tab\there", "tab\\there"},
      {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
      {"a\x1b[31m", "a\\x1B[31m"},                             // a terminal's colour code stays visible text
      {"nel\xC2\x85", "nel\\u0085"},                           // U+0085, a C1 control
      {"\xE2\x80\xA8x\xE2\x80\xA9", "\\u2028x\\u2029"},        // line and paragraph separators
      {"m\xC4\x81n \xE6\x97\xA5", "m\xC4\x81n \xE6\x97\xA5"},  // letters beyond ASCII as they are
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},
      {"\xE2\x80\xA6", "\xE2\x80\xA6"},  // U+2026 is no separator
      {"", ""},
  };
  for (const NameCase& c : cases) EXPECT_EQ(PrintableName(c.File), c.Shown) << c.File;
}

struct PatternCase {
  const char* Name;
  const char* Pattern;
  bool Matches;
};

// The pattern has to cover the whole name, so "menu.txtx" fails "*.txt". In "x.qb.qb" the star
// must reach past the first ".qb" for the match to end at the end of the name.
TEST(MatchesPattern, WildcardsWithCaseIgnored) {
  const PatternCase cases[] = {
      {"level1.qb", "*.qb", true},
      {"LEVEL1.QB", "*.qb", true},
      {"a.qb.txt", "*.qb", false},
      {"menu.txtx", "*.txt", false},
      {"menu.txt", "*.txt", true},
      {".qb", "*.qb", true},
      {"qb", "*.qb", false},
      {"a.b.qb", "*.qb", true},
      {"x.qbqb", "*.qb", false},
      {"x.qb.qb", "*.qb", true},
      {"anything", "*", true},
      {"", "*", true},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"abc.txt", "a*c.t?t", true},
      {"aXbXc.txt", "a*b*c.txt", true},
      {"acb.txt", "a*b*c.txt", false},
  };
  for (const PatternCase& c : cases)
    EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " ~ " << c.Pattern;
}

TEST(MatchesPattern, QuestionMarkIsOneCharacterOfAnyLength) {
  const PatternCase cases[] = {
      {"m\xC4\x81n.qb", "*.qb", true},
      {"m\xC4\x81n.QB", "*.qb", true},
      {"m\xC4\x81n", "m?n", true},
      {"m\xE6\x97\xA5n", "m?n", true},
      {"\xF0\x9F\x98\x80", "?", true},
      {"\xF0\x9F\x98\x80x", "?", false},
      {"\xF0\x9F\x98\x80x", "??", true},
      {"m\xC4\x81n", "m??n", false},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "*?.txt", true},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5*.txt", true},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x9C\xAC*", false},
      {"a\xE6\x97\xA5"
       "b\xE6\x97\xA5"
       "c",
       "*\xE6\x97\xA5"
       "c",
       true},
  };
  for (const PatternCase& c : cases)
    EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " ~ " << c.Pattern;
}

TEST(ListingSpec, PutsOneSeparatorBetweenDirectoryAndPattern) {
  EXPECT_EQ(ListingSpec(".", "*.qb"), ".\\*.qb");
  // The drive's root already ends in a backslash, so none is added.
  EXPECT_EQ(ListingSpec("C:\\", "*.txt"), "C:\\*.txt");
  EXPECT_EQ(ListingSpec("C:\\scripts", "*.txt"), "C:\\scripts\\*.txt");
}

}  // namespace

}  // namespace tolvane
