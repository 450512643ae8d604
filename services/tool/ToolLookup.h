// Where the jobs find the script tool, and how its command line must name
// files (the Windows answers for ToolNames.h's rule).
//
// The tool's code page (ToolCodePage):
//   UTF-8 (65001), when the tool's executable (found as the jobs find it)
//   declares <activeCodePage>UTF-8</activeCodePage> in its manifest
//   and the system honours that (Windows 10 1903, build 18362, or later;
//   Wine 8 or later, measured with Wine 8.0, which honours it while it
//   reports Windows 7);
//   the system's legacy ANSI code page when the manifest declares another
//   value (Windows 11's "Legacy");
//   otherwise the system's ANSI code page, which may itself be UTF-8.
// UTF-8 holds every name except one with an unpaired surrogate, which then
// takes the short-name path like any other. A tool that reads its command
// line as UTF-16 would receive even that, but nothing in an executable says
// so reliably; such a tool is treated by its code page, the safe side.
//
// Where the jobs find the tool (FindTool): every job alike, so that one
// "Exe" text works for all of them. A name with a folder part is used as
// given (relative to the current folder). A bare name is looked for beside
// Tolvane.exe, then in each folder of the PATH, and only then in the current
// folder: the folder the user opened holds data, perhaps downloaded with a
// program of the tool's name beside it, and what it brings must not take the
// place of the program's own tool (the system's own process creation looks
// beside the program first too). A PATH entry that is not a full path
// (".", "tools") names a folder under the current one and is passed by. A
// name with an extension is taken as it is; one without gets each extension
// of PATHEXT in turn (".COM" before ".EXE", as cmd.exe tries them). A tool
// found only in the current folder runs once the user has trusted it
// (ToolTrust.h).
#pragma once

#include <string>

#include "core/jobs/JobRules.h"

namespace tolvane {

namespace toolnames {

// Where FindTool found a tool.
enum class ToolPlace {
  NotFound,
  Given,          // the name had a folder part: the user's own choice
  Program,        // beside Tolvane.exe
  SearchPath,     // in a folder of the PATH
  CurrentFolder,  // only in the current folder: it came with the data
};

struct FoundTool {
  std::string Path;  // full path; empty when not found
  ToolPlace Place = ToolPlace::NotFound;
};

// The tool named by Tool as the jobs find it (see above).
FoundTool FindTool(const std::string& Tool);
// Its full path alone; empty when it is not found.
std::string ResolveTool(const std::string& Tool);
// The code page in which that tool reads its command line (see above).
unsigned ToolCodePage(const std::string& Tool);
// PassName with the system's answers for Tool, relative to the current folder.
PassedName PassToTool(const std::string& Tool, const std::string& Field, const std::string& Suffix, NameUse Use);
// The same for a tool whose code page is known already (reading its manifest
// costs about 4 ms under Wine).
PassedName PassInCodePage(unsigned CodePage, const std::string& Field, const std::string& Suffix, NameUse Use);

}  // namespace toolnames

}  // namespace tolvane
