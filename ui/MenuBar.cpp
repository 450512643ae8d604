#include "ui/MenuBar.h"

#include <iterator>

#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

// The menu commands' keys, shown in the menus after a tab.
const ACCEL kShortcuts[] = {
    {FVIRTKEY | FCONTROL, 'O', menu::openFolder},
    {FVIRTKEY | FCONTROL, 'S', menu::saveLog},
    {FVIRTKEY | FCONTROL, 'C', menu::copy},
    {FVIRTKEY | FCONTROL, 'A', menu::selectAll},
    {FVIRTKEY, VK_ESCAPE, menu::stop},
    {FVIRTKEY | FCONTROL | FSHIFT, 'D', menu::decompileAll},
    {FVIRTKEY | FCONTROL | FSHIFT, 'C', menu::compileAll},
    {FVIRTKEY | FCONTROL | FSHIFT, 'P', menu::packListed},
    {FVIRTKEY | FCONTROL, 'F', menu::find},
    {FVIRTKEY, VK_F3, menu::findNext},
    {FVIRTKEY | FSHIFT, VK_F3, menu::findPrevious},
    {FVIRTKEY | FCONTROL, 'L', menu::filterList},
    {FVIRTKEY | FCONTROL | FSHIFT, 'W', menu::compileOnSave},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Z', menu::endInput},
    {FVIRTKEY | FCONTROL, 'E', menu::editScript},
    {FVIRTKEY, VK_F4, menu::nextError},
    {FVIRTKEY | FSHIFT, VK_F4, menu::previousError},
    {FVIRTKEY | FCONTROL | FSHIFT, 'M', menu::problems},
};

// The menu bar: its four menus and, in order, each one's items. A popup
// row is a part's own menu (Recent Folders, Jobs at once).
enum MenuOfBar : int { kFile, kEdit, kJob, kHelp };
constexpr UINT_PTR kRecentFoldersMenu = 1, kJobsAtOnceMenu = 2;
struct MenuRow {
  MenuOfBar Menu;
  UINT Flags;
  UINT_PTR Id;  // a menu:: id, or which part's popup
  const wchar_t* Text;
};
const MenuRow kMenuRows[] = {
    {kFile, MF_STRING, menu::openFolder, L"&Open Folder...\tCtrl+O"},
    {kFile, MF_POPUP, kRecentFoldersMenu, L"&Recent Folders"},
    {kFile, MF_STRING, menu::showInExplorer, L"Open Folder in &Explorer"},
    {kFile, MF_STRING, menu::saveLog, L"&Save Log As...\tCtrl+S"},
    {kFile, MF_SEPARATOR, 0, nullptr},
    {kFile, MF_STRING, menu::exit, L"E&xit"},
    {kEdit, MF_STRING, menu::copy, L"&Copy\tCtrl+C"},
    {kEdit, MF_STRING, menu::selectAll, L"Select &All\tCtrl+A"},
    {kEdit, MF_SEPARATOR, 0, nullptr},
    {kEdit, MF_STRING, menu::find, L"&Find...\tCtrl+F"},
    {kEdit, MF_STRING, menu::findNext, L"Find &Next\tF3"},
    {kEdit, MF_STRING, menu::findPrevious, L"Find &Previous\tShift+F3"},
    {kEdit, MF_STRING, menu::filterList, L"Filter the &List\tCtrl+L"},
    {kEdit, MF_SEPARATOR, 0, nullptr},
    {kEdit, MF_STRING, menu::clearLog, L"Clea&r Log"},
    {kEdit, MF_SEPARATOR, 0, nullptr},
    {kEdit, MF_STRING, menu::editor, L"&Editor..."},
    {kJob, MF_STRING | MF_GRAYED, menu::decompileAll, L"Decompile &All Listed\tCtrl+Shift+D"},
    {kJob, MF_STRING | MF_GRAYED, menu::compileAll, L"Compile A&ll Listed\tCtrl+Shift+C"},
    {kJob, MF_STRING, menu::packListed, L"Pac&k Listed Scripts\tCtrl+Shift+P"},
    {kJob, MF_STRING, menu::compileOnSave, L"Compile on Sa&ve\tCtrl+Shift+W"},
    {kJob, MF_POPUP, kJobsAtOnceMenu, L"Jobs at &once"},
    {kJob, MF_SEPARATOR, 0, nullptr},
    {kJob, MF_STRING, menu::editScript, L"&Edit Script\tCtrl+E"},
    {kJob, MF_STRING, menu::nextError, L"&Next Error\tF4"},
    {kJob, MF_STRING, menu::previousError, L"&Previous Error\tShift+F4"},
    {kJob, MF_STRING, menu::problems, L"Pro&blems\tCtrl+Shift+M"},
    {kJob, MF_SEPARATOR, 0, nullptr},
    {kJob, MF_STRING | MF_GRAYED, menu::stop, L"&Stop\tEsc"},                    // while no job runs
    {kJob, MF_STRING | MF_GRAYED, menu::endInput, L"End &Input\tCtrl+Shift+Z"},  // while no tool takes input
    {kHelp, MF_STRING, menu::about, L"&About"},
};
constexpr const wchar_t* kMenuBar[] = {L"&File", L"&Edit", L"&Job", L"&Help"};

}  // namespace

HMENU CreateMenuBar(HMENU RecentFolders, HMENU JobsAtOnce) {
  HMENU menus[std::size(kMenuBar)];
  for (HMENU& each : menus) each = CreatePopupMenu();
  for (const MenuRow& row : kMenuRows) {
    UINT_PTR id = row.Id;
    if (row.Flags == MF_POPUP) id = reinterpret_cast<UINT_PTR>(id == kRecentFoldersMenu ? RecentFolders : JobsAtOnce);
    AppendMenuW(menus[row.Menu], row.Flags, id, row.Text);
  }
  HMENU bar = CreateMenu();
  for (std::size_t i = 0; i < std::size(kMenuBar); ++i)
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menus[i]), kMenuBar[i]);
  return bar;
}

HACCEL CreateShortcuts() {
  return CreateAcceleratorTableW(const_cast<ACCEL*>(kShortcuts), static_cast<int>(std::size(kShortcuts)));
}

}  // namespace tolvane
