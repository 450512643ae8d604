// The rule of File > Recent Folders: the folders opened last, the most
// recent first, each once (letter case ignored, as the system compares
// folder names: TextFold.h), at most kRecentFolders. Portable: no Windows
// header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

constexpr std::size_t kRecentFolders = 8;

// List with Folder put first: an entry naming the same folder is dropped,
// and so is what goes beyond kRecentFolders. Empty names are dropped too
// (a stored list edited by hand).
std::vector<std::string> WithRecentFolder(const std::vector<std::string>& List, const std::string& Folder);

// A stored list made to follow the rule (the newest entries kept).
std::vector<std::string> RecentFoldersOf(const std::vector<std::string>& Stored);

// List without the entry naming Folder (compared as above): an entry that
// could not be opened, which the user chose to remove.
std::vector<std::string> WithoutRecentFolder(const std::vector<std::string>& List, const std::string& Folder);

// The question when an entry cannot be opened, after Problem, the message
// that says why: "<Problem> Remove it from Recent Folders?"
std::string RemoveRecentFolderQuestion(const std::string& Problem);

}  // namespace tolvane
