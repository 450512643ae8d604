// A tool for bench_log: writes BYTES of numbered text lines to standard
// output, each LINE bytes long with its CR LF (default 64), through
// WriteFile in 64 KiB pieces, and exits.
//   log_spew_child BYTES [LINE]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LogSpew.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::size_t total = std::strtoull(argv[1], nullptr, 10);
  const std::size_t line = std::max<std::size_t>(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 64, 16);
  const std::string text = LogSpewText(total, line);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  for (std::size_t done = 0; done < text.size();) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 16));
    DWORD written = 0;
    if (!WriteFile(out, text.data() + done, piece, &written, nullptr) || written == 0) return 1;
    done += written;
  }
  return 0;
}
