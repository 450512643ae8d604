// Prints what it was started with, for tests of command lines:
//   cmdline=[the raw command line]
//   argc=N
//   argv[1]=[first argument]   ...
// Brackets show blanks and empty arguments; control characters and bytes
// above 0x7E are written as \xNN so every argument stays on its own line.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Visible(const char* s) {
  std::string out;
  for (; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Report(FILE* f, int argc, char** argv) {
  std::fprintf(f, "cmdline=[%s]\n", Visible(GetCommandLineA()).c_str());
  std::fprintf(f, "argc=%d\n", argc);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "argv[%d]=[%s]\n", i, Visible(argv[i]).c_str());
  std::fflush(f);
}

}  // namespace

int main(int argc, char** argv) {
  Report(stdout, argc, argv);
  return 0;
}
