#include "core/files/RecentFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

using List = std::vector<std::string>;

// A folder opened goes first; the same folder, however its letters are
// written, is listed once; the oldest go beyond eight.
TEST(RecentFolders, TheFolderOpenedGoesFirstOnceAndTheListKeepsEight) {
  const List eight = {"C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5", "C:\\6", "C:\\7", "C:\\8"};
  const struct {
    List Before;
    std::string Opened;
    List After;
  } cases[] = {
      {{}, "C:\\mods", {"C:\\mods"}},
      {{"C:\\a", "C:\\b"}, "C:\\b", {"C:\\b", "C:\\a"}},
      {{"C:\\a", "C:\\Mods"}, "c:\\MODS", {"c:\\MODS", "C:\\a"}},
      {{"C:\\Mods\\"}, "C:\\mods", {"C:\\mods"}},
      {{"C:\\Café"}, "C:\\CAFÉ", {"C:\\CAFÉ"}},
      {{"D:\\"}, "D:", {"D:", "D:\\"}},  // a drive's root and its current folder differ
      {eight, "C:\\9", {"C:\\9", "C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5", "C:\\6", "C:\\7"}},
      {eight, "C:\\5", {"C:\\5", "C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\6", "C:\\7", "C:\\8"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithRecentFolder(c.Before, c.Opened), c.After) << c.Opened;
}

// A stored list edited by hand is read by the same rule.
TEST(RecentFolders, AStoredListFollowsTheRule) {
  const List stored = {"C:\\a", "", "C:\\A", "C:\\b", "C:\\c", "C:\\d", "C:\\e", "C:\\f", "C:\\g", "C:\\h", "C:\\i"};
  EXPECT_EQ(RecentFoldersOf(stored), (List{"C:\\a", "C:\\b", "C:\\c", "C:\\d", "C:\\e", "C:\\f", "C:\\g", "C:\\h"}));
}

// An entry that cannot be opened goes when the user says so: only it,
// however its letters are written, and the others keep their order.
TEST(RecentFolders, AnEntryIsRemovedByItsFolder) {
  const struct {
    List Before;
    std::string Removed;
    List After;
  } cases[] = {
      {{"C:\\a", "C:\\gone", "C:\\b"}, "C:\\gone", {"C:\\a", "C:\\b"}},
      {{"C:\\a", "C:\\Gone\\"}, "c:\\GONE", {"C:\\a"}},
      {{"C:\\a", "C:\\b"}, "C:\\c", {"C:\\a", "C:\\b"}},
      {{"C:\\gone"}, "C:\\gone", {}},
      {{"D:\\", "D:"}, "D:", {"D:\\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutRecentFolder(c.Before, c.Removed), c.After) << c.Removed;
  EXPECT_EQ(RemoveRecentFolderQuestion("The folder \"C:\\gone\" does not exist. The folder was not changed."),
            "The folder \"C:\\gone\" does not exist. The folder was not changed. Remove it from Recent Folders?");
}

}  // namespace

}  // namespace tolvane
