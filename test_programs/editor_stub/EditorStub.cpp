// A stand-in for the user's editor: appends the arguments it was given after
// its first one to the file its first one names, as one UTF-8 line, the
// arguments joined by "|" (which no Windows file name holds):
//   editor_stub RECORD -n3 "C:\mods\level 1.txt"   adds   -n3|C:\mods\level 1.txt
// A window program, as editors are: no console comes up for it.
#include <windows.h>

#include <cstdio>
#include <string>

namespace tolvane {

namespace {
std::string Utf8(const wchar_t* Text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, Text, -1, out.data(), n, nullptr, nullptr);
  return out;
}
}  // namespace

}  // namespace tolvane

using namespace tolvane;

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::string line;
  for (int i = 2; i < argc; ++i) line += (i > 2 ? "|" : "") + Utf8(argv[i]);
  line += "\n";
  // One write in append mode: stand-ins started one after another never mix their lines.
  std::FILE* record = _wfopen(argv[1], L"ab");
  if (!record) return 1;
  std::fwrite(line.data(), 1, line.size(), record);
  std::fclose(record);
  return 0;
}
