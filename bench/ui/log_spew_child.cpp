// A tool for bench_log: writes BYTES of numbered text lines to standard
// output (with "err": to standard error), each LINE bytes long with its CR
// LF (default 64), through WriteFile in 64 KiB pieces, and exits.
//   log_spew_child BYTES [LINE [err]]
//   log_spew_child -p x "BYTES [LINE [err]]"   as the window's Unpack job starts it
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ui/LogSpew.h"

using namespace tolvane;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char* end = nullptr;
  std::size_t total = 0, line = 64;
  std::string rest;
  if (argc == 4 && std::string(argv[1]) == "-p" && std::string(argv[2]) == "x") {
    total = std::strtoull(argv[3], &end, 10);
    if (*end) line = std::strtoull(end, &end, 10);
    rest = end;
  } else {
    total = std::strtoull(argv[1], nullptr, 10);
    if (argc > 2) line = std::strtoull(argv[2], nullptr, 10);
    if (argc > 3) rest = argv[3];
  }
  const bool toError = rest.find("err") != std::string::npos;
  line = std::max<std::size_t>(line, 16);
  const std::string text = LogSpewText(total, line);
  HANDLE out = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  for (std::size_t done = 0; done < text.size();) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 16));
    DWORD written = 0;
    if (!WriteFile(out, text.data() + done, piece, &written, nullptr) || written == 0) return 1;
    done += written;
  }
  return 0;
}
