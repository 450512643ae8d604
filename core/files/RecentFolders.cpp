#include "core/files/RecentFolders.h"

#include <algorithm>

#include "base/Base.h"
#include "core/files/TextFold.h"

namespace tolvane {

namespace {
// A folder's name as compared: folded, without a trailing backslash (but a
// drive's root, "C:\").
std::u16string Key(const std::string& Folder) {
  std::u16string key = Folded(utf8::ToUtf16(Folder));
  if (key.size() > 3 && key.back() == u'\\') key.pop_back();
  return key;
}
}  // namespace

std::vector<std::string> WithRecentFolder(const std::vector<std::string>& List, const std::string& Folder) {
  std::vector<std::string> result;
  std::vector<std::u16string> keys;
  auto add = [&](const std::string& Entry) {
    if (Entry.empty() || result.size() >= kRecentFolders) return;
    std::u16string key = Key(Entry);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return;
    keys.push_back(std::move(key));
    result.push_back(Entry);
  };
  add(Folder);
  for (const std::string& entry : List) add(entry);
  return result;
}

std::vector<std::string> RecentFoldersOf(const std::vector<std::string>& Stored) {
  // The empty folder is refused by add, so only the stored entries are filtered.
  return WithRecentFolder(Stored, std::string());
}

std::vector<std::string> WithoutRecentFolder(const std::vector<std::string>& List, const std::string& Folder) {
  const std::u16string gone = Key(Folder);
  std::vector<std::string> result;
  for (const std::string& entry : RecentFoldersOf(List))
    if (Key(entry) != gone) result.push_back(entry);
  return result;
}

std::string RemoveRecentFolderQuestion(const std::string& Problem) {
  return Problem + " Remove it from Recent Folders?";
}

}  // namespace tolvane
