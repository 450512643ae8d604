#pragma once
// The process killer: the running processes a hung tool may have left, found
// by the tool's name and ended on request.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Base.h"

namespace tolvane {

// A process the killer would end, held open from the moment it was checked:
// while a handle to it is open its id cannot pass to another process, so the
// process ended is the process that was listed and asked about.
struct ToolProcess {
  std::uint32_t Id = 0;
  std::string Name;  // the executable's file name, UTF-8
  UniqueHandle Process;
};

// Every running process that the rule of ProcessMatch.h picks for the tool
// field ToolField (its file name begins the process's executable name, this
// program, the shell and the system's own processes never), leaving out
// what cannot be verified: a process of another session or another user, one
// that cannot be opened, or one whose image, once opened, no longer matches
// (its id was reused since the list was read). In order of process id.
std::vector<ToolProcess> FindToolProcesses(const std::string& ToolField);

// Ends each process with exit code 1, without waiting for it; how many were
// ended (one that had ended already, or refuses, does not count).
std::size_t EndProcesses(const std::vector<ToolProcess>& Processes);

// The lowest id among FindToolProcesses(ExeName), 0 when there is none; with
// EndThem every one of them is ended (the window's JFindProcID).
std::int32_t LowestToolProcessId(const std::string& ExeName, bool EndThem = false);

}  // namespace tolvane
