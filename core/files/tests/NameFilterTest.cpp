#include "core/files/NameFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/TextFold.h"

namespace tolvane {

namespace {

// Capitals fold to their small letters in every script the names are
// written in, and nothing else changes: a folded text keeps its length.
TEST(TextFold, CapitalsFoldToTheirSmallLettersAndNothingElseChanges) {
  const struct {
    char16_t Unit, Folded;
  } cases[] = {
      {u'A', u'a'},
      {u'Z', u'z'},
      {u'a', u'a'},
      {u'@', u'@'},
      {u'[', u'['},
      {u'\u00C9', u'\u00E9'},
      {u'\u00D7', u'\u00D7'},  // the multiplication sign among the
                               // capitals
      {u'\u00DE', u'\u00FE'},
      {u'\u00DF', u'\u00DF'},
      {u'\u0100', u'\u0101'},
      {u'\u0101', u'\u0101'},
      {u'\u0139', u'\u013A'},
      {u'\u0178', u'\u00FF'},
      {u'\u017D', u'\u017E'},
      {u'\u0391', u'\u03B1'},
      {u'\u03A3', u'\u03C3'},
      {u'\u03C2', u'\u03C3'},
      {u'\u0386', u'\u03AC'},
      {u'\u038F', u'\u03CE'},
      {u'\u0401', u'\u0451'},
      {u'\u0416', u'\u0436'},
      {u'\u0436', u'\u0436'},
      {u'\u0462', u'\u0463'},
      {u'\u0531', u'\u0561'},
      {u'\u1E9E', u'\u1E9E'},
      {u'\u1EA0', u'\u1EA1'},
      {u'\uFF21', u'\uFF41'},
      {u'\u65E5', u'\u65E5'},
      {0xD83D, 0xD83D},
      {0xDE00, 0xDE00},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldCase(c.Unit), c.Folded) << std::hex << static_cast<int>(c.Unit);
}

// Which names a filter text keeps, in the list's order.
TEST(NameFilter, KeepsTheNamesThatContainTheTextLetterCaseIgnored) {
  NameFilter filter;
  filter.SetNames({"Level1", "level2", "MENU", "Ärger", "ÄRGER_2", "Жук", "日本", "a.qb", ""});
  const struct {
    const char* Text;
    std::vector<std::size_t> Kept;
  } cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"LEVEL", {0, 1}},
      {"el2", {1}},
      {"menu", {2}},
      {"ärger", {3, 4}},
      {"жУК", {5}},
      {"本", {6}},
      {".", {7}},
      {"level1x", {}},
      {"a", {7}},  // "Ärger" holds no "a"
  };
  for (const auto& c : cases) EXPECT_EQ(filter.Matching(c.Text), c.Kept) << c.Text;
}

TEST(NameFilter, CountsReadWithThousands) {
  const struct {
    std::size_t Listed, Total;
    const char* Text;
  } cases[] = {{12, 40000, "12 of 40,000"},
               {0, 0, "0 of 0"},
               {999, 1000, "999 of 1,000"},
               {1234567, 1234567, "1,234,567 of 1,234,567"}};
  for (const auto& c : cases) EXPECT_EQ(ListedCountText(c.Listed, c.Total), c.Text);
}

}  // namespace

}  // namespace tolvane
