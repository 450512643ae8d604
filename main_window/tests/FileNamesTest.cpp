/*
 * Checks the file name helpers against tables of inputs and expected results. They cover the name
 * shown for a file, wildcard matching without regard to case, and the joining of a directory with
 * a pattern. The helpers are called on plain strings, so no files are needed.
 */
#include "FileNames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* File;
  const char* Shown;
};

TEST(DisplayName, DropsExtensionsOfOneToFourCharacters) {
  // Only the part after the last dot counts, and it must be one to four characters long. So x.abcd
  // becomes x, x.abcde stays whole, and archive.tar.gz loses just .gz.
  const NameCase cases[] = {
      {"level1.qb", "level1"},  {"menu.txt", "menu"},   {"a.b.qb", "a.b"},     {"a.qb", "a"},
      {"x.abcd", "x"},          {"x.abcde", "x.abcde"}, {"name.", "name."},    {".qb", ""},
      {"LEVEL1.QB", "LEVEL1"},  {"x.y", "x"},           {"abc", "abc"},        {"", ""},
      {".", "."},               {"ab.", "ab."},         {"x.a", "x"},          {"a.b.cdefg", "a.b.cdefg"},
      {"archive.tar.gz", "archive.tar"},                {".abcd", ""},         {"q.abcd.e", "q.abcd"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(DisplayName(c.File), c.Shown) << c.File;
}

TEST(MatchesPattern, WildcardsWithCaseIgnored) {
  struct Case {
    const char* Name;
    const char* Pattern;
    bool Matches;
  };
  // A pattern has to cover the whole name: x.qb.qb matches *.qb only if the star runs past the
  // first .qb.
  const Case cases[] = {
      {"level1.qb", "*.qb", true},     {"LEVEL1.QB", "*.qb", true},     {"a.qb.txt", "*.qb", false},
      {"menu.txtx", "*.txt", false},   {"menu.txt", "*.txt", true},     {".qb", "*.qb", true},
      {"qb", "*.qb", false},           {"a.b.qb", "*.qb", true},        {"x.qbqb", "*.qb", false},
      {"x.qb.qb", "*.qb", true},       {"anything", "*", true},         {"", "*", true},
      {"ab", "a?", true},              {"a", "a?", false},              {"abc.txt", "a*c.t?t", true},
      {"aXbXc.txt", "a*b*c.txt", true}, {"acb.txt", "a*b*c.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " ~ " << c.Pattern;
}

TEST(ListingSpec, PutsOneSeparatorBetweenDirectoryAndPattern) {
  EXPECT_EQ(ListingSpec(".", "*.qb"), ".\\*.qb");
  // A drive root already ends in a backslash, so none is added.
  EXPECT_EQ(ListingSpec("C:\\", "*.txt"), "C:\\*.txt");
  EXPECT_EQ(ListingSpec("C:\\scripts", "*.txt"), "C:\\scripts\\*.txt");
}

}  // namespace
