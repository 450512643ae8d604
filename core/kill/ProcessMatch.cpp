#include "core/kill/ProcessMatch.h"

#include "core/files/FileRules.h"

namespace tolvane {

namespace {
std::string Processes(std::size_t count) { return count == 1 ? " process" : " processes"; }
}  // namespace

// The process list is read wide (Process32FirstW) and its names arrive here
// as UTF-8; only ASCII letters are folded, so the result does not depend on
// the C library's locale.
bool ExeNameMatches(std::string_view reportedName, std::string_view wantedName) {
  return !wantedName.empty() && SameIgnoringCase(reportedName.substr(0, wantedName.size()), wantedName);
}

std::string WantedExeName(std::string_view toolField) {
  const std::size_t cut = toolField.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? toolField : toolField.substr(cut + 1));
}

bool IsProtectedProcessName(std::string_view reportedName) {
  static const char* const kProtected[] = {
      // The shell.
      "explorer.exe",
      // Windows' own: the kernel's entries and the session, logon and service processes.
      "System", "System Idle Process", "[System Process]", "Idle", "Registry", "Secure System", "Memory Compression",
      "smss.exe", "csrss.exe", "wininit.exe", "winlogon.exe", "services.exe", "lsass.exe", "lsaiso.exe", "svchost.exe",
      "fontdrvhost.exe", "dwm.exe", "conhost.exe",
      // Wine's counterparts (its driver host, device manager and RPC server).
      "winedevice.exe", "plugplay.exe", "rpcss.exe"};
  for (const char* name : kProtected)
    if (SameIgnoringCase(reportedName, name)) return true;
  return false;
}

ProcessSearch::ProcessSearch(std::uint32_t ownProcessId, std::string_view toolField)
    : ownProcessId_(ownProcessId), wantedName_(WantedExeName(toolField)) {}

bool ProcessSearch::Offer(std::uint32_t processId, std::string_view reportedName) {
  if (processId == ownProcessId_) return false;
  if (!ExeNameMatches(reportedName, wantedName_) || IsProtectedProcessName(reportedName)) return false;
  const auto id = static_cast<std::int32_t>(processId);
  if (result_ == 0 || id < result_) result_ = id;
  return true;
}

std::string EndProcessesQuestion(const std::vector<ProcessMatch>& processes) {
  std::string text = "End " + std::to_string(processes.size()) + Processes(processes.size()) + ":";
  for (std::size_t i = 0; i < processes.size() && i < kListedInQuestion; ++i)
    text += (i ? ", " : " ") + processes[i].Name + " (" + std::to_string(processes[i].Id) + ")";
  if (processes.size() > kListedInQuestion)
    text += ", and " + std::to_string(processes.size() - kListedInQuestion) + " more";
  return text + "?";
}

std::string NoProcessLine(std::string_view toolField) {
  const std::string wanted = WantedExeName(toolField);
  if (wanted.empty()) return "No process to look for: the tool name (\"Exe\" page) names no program.";
  return "No process named " + wanted + " is running.";
}

std::string EndedProcessesLine(std::size_t ended, std::size_t asked) {
  if (ended == asked) return "Ended " + std::to_string(ended) + Processes(ended) + ".";
  return "Ended " + std::to_string(ended) + " of " + std::to_string(asked) + Processes(asked) + ".";
}

}  // namespace tolvane
