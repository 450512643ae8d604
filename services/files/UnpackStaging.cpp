#include "services/files/UnpackStaging.h"

#include <windows.h>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "core/jobs/JobRules.h"
#include "services/files/TemporaryRemoval.h"

namespace tolvane {

UnpackStaging::UnpackStaging(const std::string& Folder) : folder_(Folder) {
  constexpr uint32_t kSerials = 10000;  // as for the temporary files
  for (uint32_t serial = 1; serial <= kSerials; ++serial) {
    path_ = ListingSpec(folder_, TemporaryFolderName(GetCurrentProcessId(), serial));
    if (CreateDirectoryW(Widen(path_).c_str(), nullptr)) {
      made_ = true;
      error_ = 0;
      return;
    }
    error_ = GetLastError();
    if (error_ != ERROR_ALREADY_EXISTS) return;
  }
}

UnpackStaging::~UnpackStaging() {
  if (made_) RetryWhileInUse(true, [this] { return RemoveTemporary(Widen(path_)); });
}

std::wstring UnpackStaging::Staged(const std::string& Name) const { return Widen(ListingSpec(path_, Name)); }
std::wstring UnpackStaging::Target(const std::string& Name) const { return Widen(ListingSpec(folder_, Name)); }

UnpackStaging::Plan UnpackStaging::Scan() {
  Plan plan;
  // A repeated Scan starts afresh, so no file is listed twice.
  entries_.clear();
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileExW(Widen(ListingSpec(path_, "*")).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0));
  if (!find) return plan;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = Narrow(data.cFileName);
    const FileChange change = CompareFiles(Staged(name), Target(name));
    // New and unchanged files are recorded too, though the plan counts only replacements: one new,
    // one same and two changed files give three moves in Commit and Replaced = 2.
    entries_.push_back({name, change});
    if (change != FileChange::Replaces) continue;
    ++plan.Replaced;
    if (plan.ReadOnly.empty() && IsReadOnlyFile(Target(name))) plan.ReadOnly = name;
  } while (FindNextFileW(find.get(), &data));
  return plan;
}

uint32_t UnpackStaging::Commit(std::string& Failed) {
  for (const Entry& entry : entries_) {
    if (entry.Change == FileChange::Same) continue;
    // Stops at the first error: files moved before it stay in place, later ones remain in staging.
    if (const uint32_t error = PutInPlace(Staged(entry.Name), Target(entry.Name))) {
      Failed = entry.Name;
      return error;
    }
  }
  return 0;
}

}  // namespace tolvane
