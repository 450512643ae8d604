// A console child for the window's tests.
//   form_test_child print TEXT    writes TEXT to standard output, no line end
//   form_test_child hex BYTES     writes the bytes spelt in hexadecimal ("0D0A")
//   form_test_child spew BYTES    writes BYTES of numbered lines (Spew.h)
//   form_test_child line BYTES    writes one line of BYTES, no line end (Spew.h)
//   form_test_child sleep MS      waits MS milliseconds, printing nothing
//   form_test_child drip MS       writes a short numbered line every 20 ms for MS milliseconds
//   form_test_child exit CODE     ends with exit code CODE
//   form_test_child append FILE   adds a line to FILE (in the current folder), made when missing
// Several actions run one after another ("hex 610D sleep 800 hex 0A62": two
// writes, read apart). Started alone, as the window starts its tool at
// start-up, or as a Compile starts its tool ("-c SCRIPT"), it takes its words
// from the environment variable FORM_TEST_CHILD (e.g. "spew 1000"); started
// as the Unpack job starts its tool ("-p x ARCHIVE"), it takes them from
// ARCHIVE, so a test runs it as a job of the window's own. Output goes
// through WriteFile, so no byte is translated.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "test_programs/form_test_child/Spew.h"

namespace tolvane {

namespace {
bool WriteAll(const std::string& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::size_t done = 0;
  while (done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 16));
    DWORD written = 0;
    if (!WriteFile(out, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

std::string FromHex(const std::string& Hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < Hex.size(); i += 2)
    bytes += static_cast<char>(std::strtoul(Hex.substr(i, 2).c_str(), nullptr, 16));
  return bytes;
}
}  // namespace

int Act(const std::string& what, const std::string& arg) {
  if (what == "print") return WriteAll(arg) ? 0 : 1;
  if (what == "hex") return WriteAll(FromHex(arg)) ? 0 : 1;
  if (what == "spew") return WriteAll(SpewText(std::strtoul(arg.c_str(), nullptr, 10))) ? 0 : 1;
  if (what == "line") return WriteAll(LongLine(std::strtoul(arg.c_str(), nullptr, 10))) ? 0 : 1;
  if (what == "drip") {
    const DWORD start = GetTickCount();
    for (unsigned n = 0; GetTickCount() - start < std::strtoul(arg.c_str(), nullptr, 10); ++n, Sleep(20))
      if (!WriteAll("drip " + std::to_string(n) + "\n")) return 1;
    return 0;
  }
  if (what == "exit") return static_cast<int>(std::strtol(arg.c_str(), nullptr, 10));
  if (what == "append") {
    HANDLE file = CreateFileA(arg.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool done = WriteFile(file, "appended\r\n", 10, &written, nullptr) && written == 10;
    CloseHandle(file);
    return done ? 0 : 1;
  }
  if (what == "sleep") {
    Sleep(static_cast<DWORD>(std::strtoul(arg.c_str(), nullptr, 10)));
    return 0;
  }
  return 2;
}

}  // namespace tolvane

using namespace tolvane;

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (argc == 1 || (words.size() == 2 && words[0] == "-c")) {
    words.clear();
    char text[4096] = {};
    if (GetEnvironmentVariableA("FORM_TEST_CHILD", text, sizeof text) == 0) return 2;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
  }
  if (words.size() == 3 && words[0] == "-p" && words[1] == "x") {
    std::istringstream in(words[2]);
    words.clear();
    for (std::string word; in >> word;) words.push_back(word);
  }
  if (words.size() < 2) return 2;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2)
    if (const int code = Act(words[i], words[i + 1])) return code;
  return 0;
}
