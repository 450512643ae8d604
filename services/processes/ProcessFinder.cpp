#include "services/processes/ProcessFinder.h"

#include <algorithm>
#include <vector>

#include "base/Base.h"
#include "services/processes/ProcessKill.h"
#include "core/kill/ProcessMatch.h"

namespace tolvane {

namespace {

// The user a process runs as, as the bytes of its TOKEN_USER; empty when it
// cannot be read.
std::vector<BYTE> ProcessUser(HANDLE Process) {
  UniqueHandle token;
  if (!ProcessKill::OpenProcessToken(Process, TOKEN_QUERY, token.put())) return {};
  DWORD size = 0;
  ProcessKill::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !ProcessKill::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return {};
  return user;
}

bool SameUser(const std::vector<BYTE>& A, const std::vector<BYTE>& B) {
  if (A.empty() || B.empty()) return false;
  return EqualSid(reinterpret_cast<const TOKEN_USER*>(A.data())->User.Sid,
                  reinterpret_cast<const TOKEN_USER*>(B.data())->User.Sid) != FALSE;
}

// The file name of the image an opened process runs, UTF-8; empty when unknown.
std::string ImageFileName(HANDLE Process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!ProcessKill::QueryFullProcessImageNameW(Process, 0, path.data(), &size)) return {};
  path.resize(size);
  return WantedExeName(Narrow(path));
}

}  // namespace

std::vector<ToolProcess> FindToolProcesses(const std::string& ToolField) {
  const DWORD ownId = ProcessKill::GetCurrentProcessId();
  ProcessSearch search(ownId, ToolField);
  std::vector<ToolProcess> found;
  DWORD ownSession = 0;
  if (search.WantedName().empty() || !ProcessKill::ProcessIdToSessionId(ownId, &ownSession)) return found;
  const std::vector<BYTE> ownUser = ProcessUser(GetCurrentProcess());

  UniqueHandle snapshot(ProcessKill::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  ProcessKill::PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ProcessKill::Process32FirstW(snapshot.get(), &entry); more;
       more = ProcessKill::Process32NextW(snapshot.get(), &entry)) {
    const std::size_t nameLength = wcsnlen(entry.szExeFile, sizeof(entry.szExeFile) / sizeof(entry.szExeFile[0]));
    const std::string name = Narrow(std::wstring_view(entry.szExeFile, nameLength));
    if (!search.Offer(entry.th32ProcessID, name)) continue;
    DWORD session = 0;
    if (!ProcessKill::ProcessIdToSessionId(entry.th32ProcessID, &session) || session != ownSession) continue;
    UniqueHandle process(ProcessKill::OpenProcess(ProcessKill::kOpenAccess, FALSE, entry.th32ProcessID));
    if (!process) continue;
    // Checked on the opened process itself: the list may be older than it.
    const std::string image = ImageFileName(process.get());
    if (!ExeNameMatches(image, search.WantedName()) || IsProtectedProcessName(image)) continue;
    if (!SameUser(ProcessUser(process.get()), ownUser) || ProcessKill::IsCritical(process.get())) continue;
    found.push_back({entry.th32ProcessID, name, std::move(process)});
  }
  std::sort(found.begin(), found.end(), [](const ToolProcess& a, const ToolProcess& b) { return a.Id < b.Id; });
  return found;
}

std::size_t EndProcesses(const std::vector<ToolProcess>& Processes) {
  std::size_t ended = 0;
  for (const ToolProcess& p : Processes) {
    if (WaitForSingleObject(p.Process.get(), 0) == WAIT_OBJECT_0) continue;
    if (ProcessKill::TerminateProcess(p.Process.get(), ProcessKill::kKilledExitCode)) ++ended;
  }
  return ended;
}

std::int32_t LowestToolProcessId(const std::string& ExeName, bool EndThem) {
  const std::vector<ToolProcess> found = FindToolProcesses(ExeName);
  if (EndThem) EndProcesses(found);
  return found.empty() ? 0 : static_cast<std::int32_t>(found.front().Id);
}

}  // namespace tolvane
