#include "ui/parts/list/RecentFoldersMenu.h"

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

void RecentFoldersMenu::Attach(const SettingsStore* Settings, std::string AppName, Wiring Wires) {
  settings_ = Settings;
  appName_ = std::move(AppName);
  wires_ = std::move(Wires);
}

HMENU RecentFoldersMenu::Create() {
  menu_ = CreatePopupMenu();
  return menu_;
}

std::vector<std::string> RecentFoldersMenu::Folders() const {
  if (!settings_) return {};
  return RecentFoldersOf(settings_->GetList(appName_, RecentFoldersSetting::Section, RecentFoldersSetting::Key));
}

void RecentFoldersMenu::Add(const std::string& Folder) {
  if (!settings_) return;
  settings_->SaveList(appName_, RecentFoldersSetting::Section, RecentFoldersSetting::Key,
                      WithRecentFolder(Folders(), Folder));
}

bool RecentFoldersMenu::Fill(HMENU Menu) {
  if (!menu_ || Menu != menu_) return false;
  while (GetMenuItemCount(menu_) > 0) DeleteMenu(menu_, 0, MF_BYPOSITION);
  shown_ = Folders();
  if (shown_.empty()) AppendMenuW(menu_, MF_STRING | MF_GRAYED, menu::recentFolder, L"(none)");
  // Not looked at here: a folder on a drive that is gone would hold the menu
  // up, and choosing one that cannot be opened says why.
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    // "&1 C:\mods": a folder's "&" is no mnemonic.
    std::string text = "&" + std::to_string(i + 1) + " ";
    for (char c : shown_[i]) text += c == '&' ? std::string("&&") : std::string(1, c);
    AppendMenuW(menu_, MF_STRING, menu::recentFolder + static_cast<UINT>(i), Widen(text).c_str());
  }
  return true;
}

bool RecentFoldersMenu::OnRecentFolderClicked(int Id) {
  const std::optional<std::string> folder = FolderOf(Id);
  if (!folder) return false;
  const std::string problem = wires_.Open ? wires_.Open(*folder) : std::string();
  if (problem.empty() || !wires_.Ask || !wires_.Ask(RemoveRecentFolderQuestion(problem))) return true;
  if (settings_)
    settings_->SaveList(appName_, RecentFoldersSetting::Section, RecentFoldersSetting::Key,
                        WithoutRecentFolder(Folders(), *folder));
  return true;
}

std::optional<std::string> RecentFoldersMenu::FolderOf(int Id) const {
  // With three folders shown, offsets 0 to 2 pass and 3 gives nullopt.
  if (Id < menu::recentFolder || Id >= menu::recentFolder + static_cast<int>(shown_.size())) return std::nullopt;
  return shown_[static_cast<std::size_t>(Id - menu::recentFolder)];
}

}  // namespace tolvane
