/*
 * Walks one snapshot of the process list and lets ProcessSearch judge each entry by id and name.
 * With bKillIt, accepted processes are ended during the walk, which still runs to the end of the
 * list.
 */
#include "JFindProcID.h"

#include <cstring>

#include "ProcessKill.h"
#include "ProcessMatch.h"
#include "UniqueHandle.h"

std::int32_t JFindProcID(const std::string& sExeName, bool bKillIt) {
  ProcessSearch search(ProcessKill::GetCurrentProcessId(), sExeName);

  UniqueHandle snapshot(ProcessKill::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;

  ProcessKill::PROCESSENTRY32 entry{};
  // Process32First fails unless dwSize already holds the structure's size.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ProcessKill::Process32First(snapshot.get(), &entry); more;
       more = ProcessKill::Process32Next(snapshot.get(), &entry)) {
    const std::size_t nameLen = strnlen(entry.szExeFile, sizeof(entry.szExeFile));
    if (!search.Offer(entry.th32ProcessID, std::string_view(entry.szExeFile, nameLen))) continue;
    // The search has recorded the match by now, so a lookup alone needs no process handle.
    if (!bKillIt) continue;
    UniqueHandle process(ProcessKill::OpenProcess(ProcessKill::kOpenAccess, FALSE, entry.th32ProcessID));
    if (process) ProcessKill::TerminateProcess(process.get(), ProcessKill::kKilledExitCode);
  }
  return search.Result();
}
