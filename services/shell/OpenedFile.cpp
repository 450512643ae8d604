#include "services/shell/OpenedFile.h"

#include <windows.h>

#include <vector>

#include "base/Base.h"
#include "core/jobs/JobRules.h"

namespace tolvane {

namespace {

// The long form of an existing Path; Path itself when there is none. Only
// a path with a "~" can hold a short name that is not its long one (the
// system makes them so: "PAYLOA~1.EXE"); any other is its own long form but
// for letter case, and GetLongPathNameW costs 1.2 ms under Wine (it reads
// every folder of the path), against 5 us for the file's attributes.
std::wstring LongForm(const std::wstring& Path) {
  if (Path.find(L'~') == std::wstring::npos) return Path;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetLongPathNameW(Path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return Path;
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n);
  }
}

// The first bytes of the file at Path, as many as it has up to four; false
// when it cannot be read.
bool ReadHead(const std::wstring& Path, std::string& Head) {
  UniqueHandle file(CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  char bytes[4];
  DWORD read = 0;
  if (!ReadFile(file.get(), bytes, sizeof bytes, &read, nullptr)) return false;
  Head.assign(bytes, read);
  return true;
}

}  // namespace

OpenedFile OpenedFile::Of(const std::string& Path) {
  OpenedFile opened;
  const std::string full = FullPath(Path);
  if (full.empty()) return opened;
  const std::wstring path = LongForm(Widen(StartedName(full)));
  opened.Path = Narrow(path);
  std::string head;
  opened.Text = IsFile(path) && !IsProgramName(opened.Path, EnvironmentVariable("PATHEXT")) && ReadHead(path, head) &&
                !IsProgramStart(head);
  return opened;
}

}  // namespace tolvane
