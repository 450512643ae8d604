// A stand-in for qarn.exe that reads its standard input (or does not), for
// the tests of the input line and of the runner's input. Copied into a test
// folder as qarn.exe; TOLVANE_INPUT_MODE chooses what it does when given
// arguments (a job's):
//   ask (or unset)  writes "Output file exists. Overwrite? [y/N] " to
//                   standard error, reads one line, and writes
//                   "answer: LINE\r\n" to standard output (a Decompile's
//                   file), LINE without its line end, or at end of input
//                   "answer: none, N taken\r\n"
//   eof             writes "reading until end of input\r\n" to standard
//                   error, reads to the end, then writes "read N bytes in M
//                   lines; default taken\r\n" to standard error
//   deaf            writes "not reading\r\n" to standard error and never
//                   reads; ends after 60 s, so a forgotten copy cannot linger
//   closed          closes its standard input, writes "input closed\r\n" to
//                   standard error and ends after a second
// Without arguments (start-up's run) it writes a usage line and ends.
#include <windows.h>

#include <string>

namespace tolvane {

namespace {
void Write(DWORD Which, const std::string& Text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(Which), Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr);
}

std::string Mode() {
  char value[32];
  const DWORD n = GetEnvironmentVariableA("TOLVANE_INPUT_MODE", value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string("ask");
}

// One line of standard input without its line end; false at end of input
// before any byte.
bool ReadLine(std::string& Line) {
  Line.clear();
  char byte = 0;
  DWORD got = 0;
  bool any = false;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got == 1) {
    any = true;
    if (byte == '\n') break;
    if (byte != '\r') Line += byte;
  }
  return any;
}
}  // namespace

}  // namespace tolvane

using namespace tolvane;

int main(int argc, char**) {
  if (argc < 2) {
    Write(STD_OUTPUT_HANDLE, "usage: qarn -d|-c|-p ... (input stand-in)\r\n");
    return 0;
  }
  const std::string mode = Mode();
  if (mode == "deaf") {
    Write(STD_ERROR_HANDLE, "not reading\r\n");
    Sleep(60000);
    return 0;
  }
  if (mode == "closed") {
    CloseHandle(GetStdHandle(STD_INPUT_HANDLE));
    Write(STD_ERROR_HANDLE, "input closed\r\n");
    Sleep(1000);
    return 0;
  }
  if (mode == "eof") {
    Write(STD_ERROR_HANDLE, "reading until end of input\r\n");
    std::size_t bytes = 0, lines = 0;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &got, nullptr) && got > 0) {
      bytes += got;
      for (DWORD i = 0; i < got; ++i) lines += chunk[i] == '\n';
    }
    Write(STD_ERROR_HANDLE,
          "read " + std::to_string(bytes) + " bytes in " + std::to_string(lines) + " lines; default taken\r\n");
    return 0;
  }
  Write(STD_ERROR_HANDLE, "Output file exists. Overwrite? [y/N] ");
  std::string line;
  Write(STD_OUTPUT_HANDLE, ReadLine(line) ? "answer: " + line + "\r\n" : "answer: none, N taken\r\n");
  return 0;
}
