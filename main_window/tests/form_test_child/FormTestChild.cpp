// A console child for the window's tests.
//   form_test_child print TEXT    writes TEXT to standard output, no line end
//   form_test_child spew BYTES    writes BYTES of numbered lines (Spew.h)
//   form_test_child sleep MS      waits MS milliseconds, printing nothing
// Started alone, as the window starts its tool at start-up, it takes the two
// words from the environment variable FORM_TEST_CHILD (e.g. "spew 1000").
// Output goes through WriteFile, so no byte is translated.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "Spew.h"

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
}  // namespace

int Act(const std::string& what, const std::string& arg) {
  if (what == "print") return WriteAll(arg) ? 0 : 1;
  if (what == "spew") return WriteAll(SpewText(std::strtoul(arg.c_str(), nullptr, 10))) ? 0 : 1;
  if (what == "sleep") {
    Sleep(static_cast<DWORD>(std::strtoul(arg.c_str(), nullptr, 10)));
    return 0;
  }
  return 2;
}

int main(int argc, char** argv) {
  if (argc >= 3) return Act(argv[1], argv[2]);
  char words[256] = {};
  if (argc != 1 || GetEnvironmentVariableA("FORM_TEST_CHILD", words, sizeof words) == 0) return 2;
  std::istringstream in(words);
  std::string what, arg;
  in >> what >> arg;
  return Act(what, arg);
}
