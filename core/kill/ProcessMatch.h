#pragma once
// Which entries of the process list the process killer picks, kept free of
// Windows headers so the rule is tested natively.
//
// The rule: every process whose executable name begins with the tool's name
// (toolField's file name, without regard to case), except this program, the
// shell and the system's own processes; the caller also leaves out what it
// cannot verify (other users, other sessions, a process it cannot open).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// True when `reportedName` (the executable name as the process list reports
// it) begins with `wantedName`, both compared in lower case. An empty wanted
// name matches nothing. Both are compared as given.
bool ExeNameMatches(std::string_view reportedName, std::string_view wantedName);

// The name the process list is searched for: the file name part of the tool
// field, as the list reports only file names ("C:\tools\qarn.exe" ->
// "qarn.exe"; a field ending with "\" wants nothing).
std::string WantedExeName(std::string_view toolField);

// Processes that are never ended, whatever the tool's name: the shell
// (explorer.exe: the desktop and every folder window go with it), the
// system's own processes, whose end stops or restarts Windows (csrss,
// wininit, winlogon, services, lsass, smss, svchost, System, ...), and
// Wine's counterparts of them. Compared without regard to case.
bool IsProtectedProcessName(std::string_view reportedName);

struct ProcessMatch {
  std::uint32_t Id = 0;
  std::string Name;
};

// One pass over a process list: the caller offers every entry in list order
// and ends (if it ends at all) each entry for which Offer says true.
class ProcessSearch {
 public:
  // toolField: the tool field's text; only its file name part is searched for.
  ProcessSearch(std::uint32_t ownProcessId, std::string_view toolField);

  const std::string& WantedName() const { return wantedName_; }
  // Whether this entry is one to end. The program's own entry and the
  // protected processes never are.
  bool Offer(std::uint32_t processId, std::string_view reportedName);

  // The lowest matching id so far, or 0.
  std::int32_t Result() const { return result_; }

 private:
  std::uint32_t ownProcessId_;
  std::string wantedName_;
  std::int32_t result_ = 0;
};

// The question asked before anything is ended:
// "End 2 processes: qarn.exe (1234), qarn.exe (5678)?", in the given order.
// Beyond kListedInQuestion entries the rest are counted, not named.
constexpr std::size_t kListedInQuestion = 20;
std::string EndProcessesQuestion(const std::vector<ProcessMatch>& processes);

// The red log line afterwards: "Ended 2 processes.", or "Ended 1 of 2
// processes." when some could not be ended (or had ended already).
std::string EndedProcessesLine(std::size_t ended, std::size_t asked);

// The red log line when nothing matches the tool field: "No process named
// qarn.exe is running." (the field's file name), or, when the field names no
// file, that there is nothing to look for.
std::string NoProcessLine(std::string_view toolField);

}  // namespace tolvane
