// Prints what it was started with, for tests of command lines:
//   cmdline=[the raw command line]
//   argc=N
//   argv[1]=[first argument]   ...
//   opens[1]=[first line of the file argv[1] names]   (when it can be opened)
// Brackets show blanks and empty arguments; control characters and bytes
// above 0x7E are written as \xNN (Escaped.h) so every argument stays on its
// own line.
//
// It reads its arguments as char strings, as most console tools do, so they
// come in its ANSI code page. Built twice: arg_echo declares UTF-8 as that
// code page in its manifest (a tool that receives any name exactly),
// ansi_echo declares nothing (a tool that gets the system's code page). The
// opens lines show which file such a tool really reads.
#include <windows.h>

#include <cstdio>
#include <string>

#include "test_programs/arg_echo/Escaped.h"

namespace tolvane {

namespace {

// The first line of the file Name, or false when it cannot be opened.
bool FirstLine(const char* Name, std::string& Line) {
  if (!*Name) return false;
  std::FILE* f = std::fopen(Name, "rb");
  if (!f) return false;
  char buffer[256] = {};
  if (!std::fgets(buffer, sizeof buffer, f)) buffer[0] = '\0';
  std::fclose(f);
  Line = buffer;
  while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r')) Line.pop_back();
  return true;
}

void Report(FILE* f, int argc, char** argv) {
  std::fprintf(f, "cmdline=[%s]\n", Escaped(GetCommandLineA()).c_str());
  std::fprintf(f, "argc=%d\n", argc);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "argv[%d]=[%s]\n", i, Escaped(argv[i]).c_str());
  for (int i = 1; i < argc; ++i) {
    std::string line;
    if (FirstLine(argv[i], line)) std::fprintf(f, "opens[%d]=[%s]\n", i, Escaped(line.c_str()).c_str());
  }
  std::fflush(f);
}

}  // namespace

}  // namespace tolvane

using namespace tolvane;

int main(int argc, char** argv) {
  Report(stdout, argc, argv);
  return 0;
}
