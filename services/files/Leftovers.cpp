#include "services/files/Leftovers.h"

#include <windows.h>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "core/jobs/JobRules.h"
#include "services/files/FileChange.h"
#include "services/files/TemporaryRemoval.h"

namespace tolvane {

namespace {
bool Running(DWORD Pid) {
  if (Pid == GetCurrentProcessId()) return true;
  const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, Pid));
  // A process this user may not open is some other user's: kept.
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}
}  // namespace

void RemoveLeftovers(const std::string& Folder) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileExW(Widen(ListingSpec(Folder, ".tolvane-*")).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0));
  if (!find) return;
  do {
    const DWORD owner = TemporaryOwner(Narrow(data.cFileName));
    if (owner == 0 || Running(owner)) continue;
    const std::wstring path = Widen(ListingSpec(Folder, Narrow(data.cFileName)));
    // A folder's files are tried until they are let go of (a tool ended a
    // moment ago); a file someone holds open stays for the next time.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      RetryWhileInUse(true, [&] { return RemoveTemporary(path); });
    else
      RemoveTemporary(path);  // a file, or a link of a leftover's name: removed itself, never followed
  } while (FindNextFileW(find.get(), &data));
}

}  // namespace tolvane
