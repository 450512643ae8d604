// RecentFoldersMenu: File > Recent Folders, the folders opened last (the
// most recent first, at most eight: RecentFolders.h), kept per user beside
// the tool's setting (Settings.h: RecentFolders, REG_MULTI_SZ). The menu is
// filled from the setting each time it opens, so a folder opened in another
// Tolvane shows too. Choosing one opens it as File > Open Folder does
// (FileListPart.h); one that cannot be opened (gone, unreadable) says why in
// a box that offers to remove it from the list. Every entry can be chosen:
// a greyed one could not say why.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/SystemServices.h"

namespace tolvane {

class RecentFoldersMenu {
 public:
  struct Wiring {
    // Opens Folder as Open Folder does: the message that says why it cannot
    // be opened, "" when it was (or when a running job kept the folder,
    // which is said already: nothing is wrong with the entry).
    std::function<std::string(const std::string& Folder)> Open;
    // A question with Yes and No: true for Yes.
    std::function<bool(const std::string& Question)> Ask;
  };

  // The store and the application name of the settings entry.
  void Attach(const SettingsStore* Settings, std::string AppName, Wiring Wires);
  // The submenu for the File menu; the window's menu owns it.
  HMENU Create();
  // WM_INITMENUPOPUP: true when Menu is this one, now filled.
  bool Fill(HMENU Menu);
  // A folder has been opened: it goes first.
  void Add(const std::string& Folder);
  // The folder of the menu command Id, when it is one of this menu's.
  std::optional<std::string> FolderOf(int Id) const;
  // The command Id: its folder opened, or why not and the offer to remove
  // it. False when Id is none of this menu's.
  bool OnRecentFolderClicked(int Id);

  std::vector<std::string> Folders() const;

 private:
  const SettingsStore* settings_ = nullptr;
  std::string appName_;
  Wiring wires_;
  HMENU menu_ = nullptr;
  std::vector<std::string> shown_;  // as the menu was last filled
};

}  // namespace tolvane
