// ToolLookup: where the tool is, its manifest, the code pages, short names.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "services/SystemCodePage.h"
#include "services/tool/ToolLookup.h"

namespace tolvane {

namespace toolnames {

namespace {

// The entries of a ';'-separated list (PATH, PATHEXT), quotes removed.
std::vector<std::wstring> Entries(const std::wstring& List) {
  std::vector<std::wstring> entries;
  std::size_t start = 0;
  while (start <= List.size()) {
    std::size_t end = List.find(L';', start);
    if (end == std::wstring::npos) end = List.size();
    std::wstring entry = List.substr(start, end - start);
    entry.erase(std::remove(entry.begin(), entry.end(), L'"'), entry.end());
    if (!entry.empty()) entries.push_back(entry);
    start = end + 1;
  }
  return entries;
}

// Whether a PATH entry is a full path: "C:\tools" or "\\server\share"; not
// ".", "tools", "C:tools" or "\tools", which depend on the current folder or drive.
bool IsFullPath(const std::wstring& Folder) {
  auto slash = [&](std::size_t At) { return At < Folder.size() && (Folder[At] == L'\\' || Folder[At] == L'/'); };
  if (slash(0) && slash(1)) return true;
  const wchar_t drive = Folder.empty() ? L'\0' : static_cast<wchar_t>(Folder[0] | 0x20);
  return drive >= L'a' && drive <= L'z' && Folder.size() >= 2 && Folder[1] == L':' && slash(2);
}

struct SearchFolder {
  std::wstring Folder;
  ToolPlace Place;
};

// The folders a bare name is looked for in, in their order.
std::vector<SearchFolder> SearchFolders() {
  std::vector<SearchFolder> folders = {{Widen(ModuleDirectory()), ToolPlace::Program}};
  for (std::wstring& folder : Entries(Widen(EnvironmentVariable("PATH"))))
    if (IsFullPath(folder)) folders.push_back({std::move(folder), ToolPlace::SearchPath});
  folders.push_back({L".", ToolPlace::CurrentFolder});
  return folders;
}

// What is added to a name without extension, in its order: each extension
// of PATHEXT (".COM" first).
std::vector<std::wstring> SearchExtensions() {
  std::vector<std::wstring> extensions = Entries(Widen(EnvironmentVariable("PATHEXT")));
  if (extensions.empty()) extensions = {L".COM", L".EXE", L".BAT", L".CMD"};
  return extensions;
}

// The manifest resource of an executable, as stored; empty when it has none.
std::string ManifestOf(const std::wstring& Executable) {
  UniqueModule module(
      LoadLibraryExW(Executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) return std::string();
  // A program's own manifest is resource 1 of type RT_MANIFEST (24).
  HRSRC resource = FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (!resource) return std::string();
  HGLOBAL loaded = LoadResource(module.get(), resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::string();
  return std::string(static_cast<const char*>(data), SizeofResource(module.get(), resource));
}

// Whether the system gives a program the code page its manifest declares.
// Windows does from 10 version 1903 (build 18362). Wine 8.0 does too, while
// it reports Windows 7, so Wine is asked for its own version.
bool SystemHonoursActiveCodePage() {
  if (auto wineVersion = SystemFunction<const char*(CDECL*)()>(L"ntdll.dll", "wine_get_version"))
    return std::atoi(wineVersion()) >= 8;
  auto rtlGetVersion = SystemFunction<LONG(WINAPI*)(OSVERSIONINFOW*)>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!rtlGetVersion || rtlGetVersion(&version) != 0) return false;
  return version.dwMajorVersion > 10 || (version.dwMajorVersion == 10 && version.dwBuildNumber >= 18362);
}

// The ANSI code page of the system's locale, which a program that declares
// "Legacy" gets even where the system's own code page is UTF-8.
unsigned LegacyCodePage() { return SystemCodePage().Id(); }

// One conversion to the code page; false when it fails or substitutes.
bool ToCodePage(UINT CodePage, const std::wstring& Text, std::string& Bytes) {
  const int length = static_cast<int>(Text.size());
  // A few code pages take no flags at all: the round trip in CodePageHolds
  // still catches what they change.
  for (const DWORD flags : {static_cast<DWORD>(WC_NO_BEST_FIT_CHARS), DWORD{0}}) {
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CodePage, flags, Text.data(), length, nullptr, 0, nullptr, &usedDefault);
    if (n <= 0) {
      if (GetLastError() == ERROR_INVALID_FLAGS && flags != 0) continue;
      return false;
    }
    Bytes.assign(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(CodePage, flags, Text.data(), length, Bytes.data(), n, nullptr, &usedDefault) != n)
      return false;
    return !usedDefault;
  }
  return false;
}

bool CodePageHolds(UINT CodePage, const std::wstring& Text) {
  if (Text.empty()) return true;
  std::string bytes;
  if (!ToCodePage(CodePage, Text, bytes)) return false;
  // And back, unchanged: no two characters share one byte sequence.
  const int n = static_cast<int>(bytes.size());
  const int m = MultiByteToWideChar(CodePage, 0, bytes.data(), n, nullptr, 0);
  if (m <= 0) return false;
  std::wstring back(static_cast<std::size_t>(m), L'\0');
  MultiByteToWideChar(CodePage, 0, bytes.data(), n, back.data(), m);
  return back == Text;
}

class SystemNames : public NameSystem {
 public:
  explicit SystemNames(unsigned CodePage) : codePage_(CodePage) {}
  unsigned CodePage() const override { return codePage_; }
  bool Holds(const std::string& Name) const override {
    // UTF-8 has every character; what it lacks is an unpaired surrogate (a
    // file name may hold one), which the program's UTF-8 keeps as its own
    // three bytes and strict UTF-8 refuses.
    if (codePage_ == CP_UTF8) return utf8::ValidPrefix(Name) == Name.size();
    return CodePageHolds(codePage_, Widen(Name));
  }
  std::string ShortName(const std::string& Name) const override { return ShortPath(Name); }

 private:
  unsigned codePage_;
};

}  // namespace

FoundTool FindTool(const std::string& Tool) {
  const std::wstring name = Widen(Tool);
  if (name.empty()) return {};
  // A name with a folder part is used as given, relative to the current
  // folder; one with an extension is taken as it is.
  const std::size_t lastPart = name.find_last_of(L"\\/:");
  const bool hasFolder = lastPart != std::wstring::npos;
  const bool hasExtension = name.find(L'.', hasFolder ? lastPart : 0) != std::wstring::npos;
  const std::vector<SearchFolder> folders =
      hasFolder ? std::vector<SearchFolder>{{L"", ToolPlace::Given}} : SearchFolders();
  const std::vector<std::wstring> extensions = hasExtension ? std::vector<std::wstring>{L""} : SearchExtensions();
  for (const SearchFolder& folder : folders) {
    for (const std::wstring& extension : extensions) {
      const std::wstring candidate = (folder.Folder.empty() ? name : folder.Folder + L"\\" + name) + extension;
      if (IsFile(candidate)) return {FullPath(Narrow(candidate)), folder.Place};
    }
  }
  return {};
}

std::string ResolveTool(const std::string& Tool) { return FindTool(Tool).Path; }

unsigned ToolCodePage(const std::string& Tool) {
  // This program declares no activeCodePage (Tolvane.manifest.in), so its own
  // ANSI code page is the system's.
  const unsigned system = GetACP();
  const std::string path = ResolveTool(Tool);
  if (path.empty() || !SystemHonoursActiveCodePage()) return system;
  const std::optional<std::string> declared = manifest::ActiveCodePage(ManifestOf(Widen(path)));
  if (!declared) return system;
  return *declared == "UTF-8" ? CP_UTF8 : LegacyCodePage();
}

PassedName PassToTool(const std::string& Tool, const std::string& Field, const std::string& Suffix, NameUse Use) {
  return PassInCodePage(ToolCodePage(Tool), Field, Suffix, Use);
}

PassedName PassInCodePage(unsigned CodePage, const std::string& Field, const std::string& Suffix, NameUse Use) {
  return PassName(Field, Suffix, Use, SystemNames(CodePage));
}

}  // namespace toolnames

}  // namespace tolvane
