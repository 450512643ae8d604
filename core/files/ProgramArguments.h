// Tolvane.exe's own command line: the folder or file it opens, and what else
// was given, which it does not use. Portable: no Windows header.
//
// The command line is split as the C runtime splits it for main() (the
// Universal CRT's rules), not by shell32's CommandLineToArgvW: under Wine
// that function forwards to shcore.dll, which the loader then looks for
// beside the program, before WinMain can restrict the DLL search.
#pragma once

#include <string>
#include <vector>

namespace tolvane {

// The arguments of CommandLine, the program's name first. Spaces and tabs
// separate arguments outside double quotes; 2n backslashes before a quote
// give n and the quote opens or closes a quoted part, 2n+1 give n and a
// literal quote; "" inside a quoted part is a literal quote; other
// backslashes are kept. In the program's name quotes only open and close
// quoted parts (no escapes).
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);

struct ProgramArguments {
  std::string OpenPath;              // the first argument; empty when none
  std::vector<std::string> Ignored;  // every argument after it
};

ProgramArguments ReadProgramArguments(const std::string& CommandLine);

// "Tolvane opens one folder or file; ignored: b.qb c.qb": the arguments in
// order, one with a space or tab (or an empty one) in double quotes; after
// the first 10, "and N more".
std::string IgnoredArgumentsText(const std::vector<std::string>& Ignored);

}  // namespace tolvane
