#include "core/files/ListedNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

std::vector<std::string> All(const ListedNames& Names) {
  std::vector<std::string> all;
  for (std::size_t i = 0; i < Names.Count(); ++i) all.push_back(Names.At(i));
  return all;
}

TEST(ListedNames, ReadsInTheListsOrder) {
  ListedNames names;
  names.Assign({"b.qb", "level10.qb", "A.qb", "level2.qb", "a.qb", "_x.qb", "\xE6\x97\xA5.qb", "B.qb"});
  // Letters as their lower case (then the capital first), bytes otherwise:
  // "_" (0x5F) before the letters (0x61 on), UTF-8 after them.
  EXPECT_EQ(All(names), (std::vector<std::string>{"_x.qb", "A.qb", "a.qb", "B.qb", "b.qb", "level10.qb", "level2.qb",
                                                  "\xE6\x97\xA5.qb"}));
}

// A change puts a name where a fresh reading would, and says where.
TEST(ListedNames, ChangesGoWhereAFreshReadingPutsThem) {
  struct Change {
    bool Add;
    const char* Name;
    int At;  // the entry told, -1 for none
  };
  const Change changes[] = {
      {true, "m.txt", 1}, {true, "a.txt", 0},   {true, "z.txt", 3},  {true, "m.txt", -1},
      {true, "M.txt", 2}, {false, "x.txt", -1}, {false, "m.txt", 3}, {false, "a.txt", 0},
      {true, "m.TXT", 2}, {false, "M.txt", 1},  {false, "m.TXT", 1}, {false, "m.TXT", -1},
  };
  ListedNames names;
  names.Assign({"c.txt"});
  std::vector<std::string> fresh = {"c.txt"};
  for (const Change& change : changes) {
    const int at = change.Add ? names.Insert(change.Name) : names.Remove(change.Name);
    EXPECT_EQ(at, change.At) << (change.Add ? "add " : "remove ") << change.Name;
    if (at >= 0 && change.Add) fresh.push_back(change.Name);
    if (at >= 0 && !change.Add) fresh.erase(std::find(fresh.begin(), fresh.end(), change.Name));
    ListedNames reread;
    reread.Assign(fresh);
    EXPECT_EQ(All(names), All(reread)) << change.Name;
  }
  EXPECT_EQ(names.Find("z.txt"), 1);
  EXPECT_EQ(names.Find("Z.txt"), -1);
}

// A reading says whether it changed the names: order and repeats do not
// count, a name's case does.
TEST(ListedNames, AReadingSaysWhetherTheNamesChanged) {
  struct Reading {
    std::vector<std::string> Names;
    bool Changed;
  };
  const Reading readings[] = {
      {{}, false},
      {{"b.qb", "a.qb"}, true},
      {{"a.qb", "b.qb", "a.qb"}, false},
      {{"b.qb", "A.qb"}, true},
      {{"A.qb"}, true},
      {{}, true},
  };
  ListedNames names;
  for (const Reading& reading : readings) {
    std::vector<std::string> before = All(names);
    EXPECT_EQ(names.Assign(reading.Names), reading.Changed) << ::testing::PrintToString(reading.Names);
    ListedNames fresh;
    fresh.Assign(reading.Names);
    EXPECT_EQ(All(names), All(fresh));
    if (!reading.Changed) {
      EXPECT_EQ(All(names), before);
    }
  }
}

}  // namespace

}  // namespace tolvane
