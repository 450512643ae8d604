/*
 * Finds known editors through the registry, starts an editor on a file and opens Explorer on a
 * folder. For the search, Installed tries App Paths first and FromUninstallEntries second, and a
 * path counts only once IsFile accepts it. For a start, Open has the command split into a program
 * and its line, ProgramPath finds the program's full path and StartProgram runs it; an empty
 * command goes to ShellEdit instead. Errors of a start travel up as Windows codes, 0 for success,
 * and become sentences in Open and ShowInExplorer.
 */
#include "EditorLauncher.h"

#include <objbase.h>
#include <shellapi.h>

#include <vector>

#include "Base.h"
#include "ComScope.h"
#include "JobRules.h"

namespace tolvane {

namespace {

// Exe serves twice: as the key looked up under App Paths, and as the file name expected in an
// uninstall entry's folder or icon path.
struct KnownEditor {
  const char* Name;
  const wchar_t* Exe;          // its App Paths key and file name
  const wchar_t* DisplayName;  // how its entry in Apps & features begins
  const char* Arguments;
};

// The order here is the order in which InstalledEditors returns its entries.
const KnownEditor kKnownEditors[] = {
    {"Notepad++", L"notepad++.exe", L"Notepad++", "-n%l \"%f\""},
    {"Visual Studio Code", L"Code.exe", L"Microsoft Visual Studio Code", "-g \"%f:%l\""},
    {"Sublime Text", L"sublime_text.exe", L"Sublime Text", "\"%f:%l\""},
};

// Ends in a backslash because the program's name is appended directly; kUninstall has none, as it
// is also opened by itself.
const wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const wchar_t kUninstall[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A string value of Root\Key (any view the flags choose), "" when none; a
// REG_EXPAND_SZ one comes expanded (RRF_RT_REG_SZ takes it so).
std::wstring StringValue(HKEY Root, const std::wstring& Key, const wchar_t* Name, DWORD Flags = 0) {
  wchar_t data[1024] = L"";
  // RegGetValueW takes the size in bytes. A value too long for the buffer makes the call fail and
  // so counts as none.
  DWORD size = sizeof data - sizeof(wchar_t);
  if (RegGetValueW(Root, Key.c_str(), Name, RRF_RT_REG_SZ | Flags, nullptr, data, &size) != ERROR_SUCCESS)
    return std::wstring();
  return data;
}

// A path as the registry may write it: in quotes, or with ",0" (an icon's index) after it.
std::wstring Unquoted(std::wstring Path) {
  // The comma must come after ".exe": "C:\Tools\Code.exe",0 loses its ",0", while a folder such as
  // C:\a,b holds no ".exe" and stays whole. The cut comes before the quotes are taken off, since
  // the index stands outside them.
  if (const std::size_t comma = Path.rfind(L','); comma != std::wstring::npos && Path.find(L".exe") < comma)
    Path.erase(comma);
  if (Path.size() >= 2 && Path.front() == L'"' && Path.back() == L'"') Path = Path.substr(1, Path.size() - 2);
  return Path;
}

// The editor's program by its entry in Apps & features, "" when none.
std::wstring FromUninstallEntries(const KnownEditor& Editor) {
  // The machine's entries are kept apart for 64-bit and 32-bit programs, so both views are read;
  // the current user's come first.
  const struct {
    HKEY Root;
    DWORD View;
  } places[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
  const std::wstring prefix = Editor.DisplayName;
  for (const auto& place : places) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(place.Root, kUninstall, 0, KEY_READ | place.View, &raw) != ERROR_SUCCESS) continue;
    UniqueRegKey key(raw);
    // A registry key's name has at most 255 characters, which leaves room for the null.
    wchar_t sub[256];
    for (DWORD i = 0;; ++i) {
      // RegEnumKeyExW overwrites length with the name's length, so it is set again for each entry.
      DWORD length = 256;
      if (RegEnumKeyExW(key.get(), i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      const std::wstring entry = std::wstring(kUninstall) + L"\\" + sub;
      // RegGetValueW chooses the view by its own RRF_ flags, so the KEY_ flag used to open the key
      // is translated.
      const DWORD flags = place.View == KEY_WOW64_32KEY ? RRF_SUBKEY_WOW6432KEY
                          : place.View                  ? RRF_SUBKEY_WOW6464KEY
                                                        : 0;
      // Only the beginning is compared, so a version or other suffix does not matter: "Notepad++
      // (64-bit x64)" matches "Notepad++".
      if (StringValue(place.Root, entry, L"DisplayName", flags).compare(0, prefix.size(), prefix) != 0) continue;
      std::wstring folder = Unquoted(StringValue(place.Root, entry, L"InstallLocation", flags));
      if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
      if (!folder.empty() && IsFile(folder + Editor.Exe)) return folder + Editor.Exe;
      // Reached when InstallLocation is empty or lacks the program. The icon's path helps only if
      // it ends in the editor's own file name, in upper or lower case, as an icon may belong to
      // another file.
      const std::wstring icon = Unquoted(StringValue(place.Root, entry, L"DisplayIcon", flags));
      if (icon.size() >= wcslen(Editor.Exe) &&
          _wcsicmp(icon.c_str() + icon.size() - wcslen(Editor.Exe), Editor.Exe) == 0 && IsFile(icon))
        return icon;
    }
  }
  return std::wstring();
}

std::wstring Installed(const KnownEditor& Editor) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    // The null name reads the key's default value, where App Paths keeps the program's path.
    const std::wstring path = Unquoted(StringValue(root, std::wstring(kAppPaths) + Editor.Exe, nullptr));
    if (!path.empty() && IsFile(path)) return path;
  }
  return FromUninstallEntries(Editor);
}

// The program as the command names it, by full path: one without a folder
// on the PATH only. "" when there is none.
std::wstring ProgramPath(const std::string& Program) {
  const std::wstring program = Widen(Program);
  // A slash or a colon means the command names a place, so the PATH is not searched even when no
  // file is there.
  if (program.find_first_of(L"\\/:") != std::wstring::npos) {
    const std::wstring full = Widen(FullPath(Program));
    return IsFile(full) ? full : std::wstring();
  }
  std::vector<wchar_t> path(32768);
  if (!GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()))) return std::wstring();
  wchar_t found[MAX_PATH * 4];
  // Passing the PATH explicitly replaces the system's default search order, which includes the
  // current directory. ".exe" is added only to a name without an extension. A result of the
  // buffer's size or more is the room needed, not a path, and counts as not found.
  const DWORD n = SearchPathW(path.data(), program.c_str(), L".exe", MAX_PATH * 4, found, nullptr);
  return n > 0 && n < MAX_PATH * 4 ? std::wstring(found) : std::wstring();
}

std::string FolderOf(const std::string& File) {
  const std::size_t slash = File.find_last_of("\\/");
  // A drive's root keeps its backslash: C:\a.txt gives C:\, as C: alone would mean that drive's
  // current directory. C:\jobs\a.txt gives C:\jobs.
  return slash == std::string::npos ? std::string() : File.substr(0, slash == 2 && File[1] == ':' ? 3 : slash);
}

// Starts Line with the program at Program (a full path); the system's error, or 0.
DWORD StartProgram(const std::wstring& Program, const std::string& Line, const std::string& Folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets a copy it can change.
  std::wstring line = Widen(Line);
  const std::wstring folder = Widen(Folder);
  if (!CreateProcessW(Program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    return GetLastError();
  // Closing the handles does not end the editor; it runs on by itself.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

// The system's editor of File's kind: its "edit" verb, else its default one.
DWORD ShellEdit(HWND Owner, const std::string& File) {
  using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
  const auto execute = SystemDllFunction<ShellExecuteExFunction>(L"shell32.dll", "ShellExecuteExW");
  if (!execute) return ERROR_PROC_NOT_FOUND;
  const ComScope com;
  const std::wstring file = Widen(File);
  const std::wstring folder = Widen(FolderOf(File));
  DWORD error = 0;
  // The null verb asks for the default one. It is tried only after "edit" fails, and the error
  // returned is then that of the last try.
  for (const wchar_t* verb : {L"edit", static_cast<const wchar_t*>(nullptr)}) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Errors come back as codes instead of the system's own message box, and the call finishes its
    // work before returning, while com still holds COM open.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = Owner;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (execute(&info)) {
      error = 0;
      break;
    }
    error = GetLastError();
    // A failure that left no code must not be returned as 0, which the caller takes for success.
    if (error == 0) error = ERROR_NO_ASSOCIATION;
  }
  return error;
}

// Without a slash, npos + 1 wraps to 0 and the whole string is the name.
std::string NameOf(const std::string& File) { return File.substr(File.find_last_of("\\/") + 1); }

}  // namespace

std::vector<EditorChoice> EditorLauncher::InstalledEditors() {
  std::vector<EditorChoice> found;
  for (const KnownEditor& editor : kKnownEditors) {
    const std::wstring path = Installed(editor);
    if (!path.empty()) found.push_back({editor.Name, tolvane::EditorEntry(Narrow(path), editor.Arguments)});
  }
  return found;
}

std::string EditorLauncher::Open(HWND Owner, const std::string& Command, const std::string& File, int Line) {
  const std::string cannot = NameOf(File) + " could not be opened in the editor: ";
  if (tolvane::EditorWords(Command).empty()) {
    const DWORD error = ShellEdit(Owner, File);
    // Without a program for the kind Windows says so; Wine tries to run the
    // file itself and finds it no program.
    if (error == ERROR_NO_ASSOCIATION || error == ERROR_BAD_EXE_FORMAT)
      return cannot + "the system has no program for its kind. Set your editor in Edit > Editor...";
    return error ? cannot + SystemErrorSentence(error) : std::string();
  }
  const tolvane::EditorStart start = tolvane::EditorCommandLine(Command, File, Line);
  // A refusal is already a whole message, so it is returned without the "could not be opened"
  // beginning.
  if (start.Refused) return start.Refusal;
  const std::wstring program = ProgramPath(start.Program);
  if (program.empty())
    return cannot + start.Program + " was not found" +
           (start.Program.find_first_of("\\/:") == std::string::npos ? " on the PATH." : ".") +
           " Set the editor in Edit > Editor...";
  const DWORD error = StartProgram(program, start.CommandLine, FolderOf(File));
  return error ? cannot + SystemErrorSentence(error) : std::string();
}

std::string EditorLauncher::ShowInExplorer(const std::string& Folder, const std::string& File) {
  const std::string windows = WindowsDirectory();
  // The empty folder reaches CreateProcessW as null, so Explorer takes over this process's current
  // directory.
  const DWORD error = StartProgram(Widen(tolvane::ExplorerPath(windows)),
                                   tolvane::ExplorerCommandLine(windows, Folder, File), std::string());
  return error ? "Explorer could not be started: " + SystemErrorSentence(error) : std::string();
}

}  // namespace tolvane
