// The window's menu bar and the keys of its commands, each a table: the
// rows of File, Edit, Job and Help, and the keys shown after a tab in them.
#pragma once

#include <windows.h>

namespace tolvane {

// A new menu bar (the window destroys it with itself); RecentFolders and
// JobsAtOnce are the parts' own popups, which it takes in.
HMENU CreateMenuBar(HMENU RecentFolders, HMENU JobsAtOnce);

// The keys of the menu commands, as an accelerator table.
HACCEL CreateShortcuts();

}  // namespace tolvane
