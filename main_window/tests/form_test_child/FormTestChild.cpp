// A console child for the window's tests.
//   form_test_child print TEXT    writes TEXT to standard output, no line end
//   form_test_child spew BYTES    writes BYTES of numbered lines (Spew.h)
//   form_test_child sleep MS      waits MS milliseconds, printing nothing
// Output goes through WriteFile, so no byte is translated.
#include <windows.h>

#include <cstdlib>
#include <cstring>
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

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (std::strcmp(argv[1], "print") == 0) return WriteAll(argv[2]) ? 0 : 1;
  if (std::strcmp(argv[1], "spew") == 0) return WriteAll(SpewText(std::strtoul(argv[2], nullptr, 10))) ? 0 : 1;
  if (std::strcmp(argv[1], "sleep") == 0) {
    Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    return 0;
  }
  return 2;
}
