/*
 * Turns the stored folder list into numbered menu entries and back: Fill reads the setting afresh
 * and keeps the result in shown_, and FolderOf resolves a command id against that copy, so a
 * choice yields the folder the menu displayed.
 */
#include "RecentFoldersMenu.h"

#include "Base.h"
#include "FileRules.h"
#include "WindowLayout.h"

namespace tolvane {

void RecentFoldersMenu::Attach(const SettingsStore* Settings, std::string AppName) {
  settings_ = Settings;
  appName_ = std::move(AppName);
}

HMENU RecentFoldersMenu::Create() {
  menu_ = CreatePopupMenu();
  return menu_;
}

std::vector<std::string> RecentFoldersMenu::Folders() const {
  if (!settings_) return {};
  return tolvane::RecentFoldersOf(
      settings_->GetList(appName_, RecentFoldersSetting::Section, RecentFoldersSetting::Key));
}

void RecentFoldersMenu::Add(const std::string& Folder) {
  if (!settings_) return;
  // Builds on the setting as stored now, not on shown_, which may be older than another instance's
  // last save.
  settings_->SaveList(appName_, RecentFoldersSetting::Section, RecentFoldersSetting::Key,
                      tolvane::WithRecentFolder(Folders(), Folder));
}

bool RecentFoldersMenu::Fill(HMENU Menu) {
  // The null test keeps a null Menu from matching before Create has run.
  if (!menu_ || Menu != menu_) return false;
  while (GetMenuItemCount(menu_) > 0) DeleteMenu(menu_, 0, MF_BYPOSITION);
  shown_ = Folders();
  // The placeholder shares the first folder's id, but FolderOf rejects it because shown_ is empty.
  if (shown_.empty()) AppendMenuW(menu_, MF_STRING | MF_GRAYED, menu::recentFolder, L"(none)");
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const DWORD attributes = GetFileAttributesW(Widen(shown_[i]).c_str());
    const bool there = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    // "&1 C:\mods": a folder's "&" is no mnemonic.
    std::string text = "&" + std::to_string(i + 1) + " ";
    for (char c : shown_[i]) text += c == '&' ? std::string("&&") : std::string(1, c);
    AppendMenuW(menu_, MF_STRING | (there ? 0 : MF_GRAYED), menu::recentFolder + static_cast<UINT>(i),
                Widen(text).c_str());
  }
  return true;
}

std::optional<std::string> RecentFoldersMenu::FolderOf(int Id) const {
  // With three folders shown, offsets 0 to 2 pass and 3 gives nullopt.
  if (Id < menu::recentFolder || Id >= menu::recentFolder + static_cast<int>(shown_.size())) return std::nullopt;
  return shown_[static_cast<std::size_t>(Id - menu::recentFolder)];
}

}  // namespace tolvane
