// RecentFoldersMenu: File > Recent Folders, the folders opened last (the
// most recent first, at most eight: RecentFolders.h), kept per user beside
// the tool's setting (Settings.h: RecentFolders, REG_MULTI_SZ). The menu is
// filled from the setting each time it opens, so a folder opened in another
// Tolvane shows too; a folder that no longer exists is listed greyed.
// Choosing one opens it as File > Open Folder does (FileListPart.h).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "SystemServices.h"

namespace tolvane {

class RecentFoldersMenu {
 public:
  // The store and the application name of the settings entry.
  void Attach(const SettingsStore* Settings, std::string AppName);
  // The submenu for the File menu; the window's menu owns it.
  HMENU Create();
  // WM_INITMENUPOPUP: true when Menu is this one, now filled.
  bool Fill(HMENU Menu);
  // A folder has been opened: it goes first.
  void Add(const std::string& Folder);
  // The folder of the menu command Id, when it is one of this menu's.
  std::optional<std::string> FolderOf(int Id) const;

  std::vector<std::string> Folders() const;

 private:
  const SettingsStore* settings_ = nullptr;
  std::string appName_;
  HMENU menu_ = nullptr;
  std::vector<std::string> shown_;  // as the menu was last filled
};

}  // namespace tolvane
