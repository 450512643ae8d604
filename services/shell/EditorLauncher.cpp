#include "services/shell/EditorLauncher.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "base/Base.h"
#include "services/shell/ComScope.h"
#include "core/jobs/JobRules.h"
#include "services/shell/OpenedFile.h"

namespace tolvane {

namespace {

struct KnownEditor {
  const char* Name;
  const wchar_t* Exe;          // its App Paths key and file name
  const wchar_t* DisplayName;  // how its entry in Apps & features begins
  const char* Arguments;
};

const KnownEditor kKnownEditors[] = {
    {"Notepad++", L"notepad++.exe", L"Notepad++", "-n%l \"%f\""},
    {"Visual Studio Code", L"Code.exe", L"Microsoft Visual Studio Code", "-g \"%f:%l\""},
    {"Sublime Text", L"sublime_text.exe", L"Sublime Text", "\"%f:%l\""},
};

const wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const wchar_t kUninstall[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A string value of Root\Key (any view the flags choose), "" when none; a
// REG_EXPAND_SZ one comes expanded (RRF_RT_REG_SZ takes it so).
std::wstring StringValue(HKEY Root, const std::wstring& Key, const wchar_t* Name, DWORD Flags = 0) {
  wchar_t data[1024] = L"";
  DWORD size = sizeof data - sizeof(wchar_t);
  if (RegGetValueW(Root, Key.c_str(), Name, RRF_RT_REG_SZ | Flags, nullptr, data, &size) != ERROR_SUCCESS)
    return std::wstring();
  return data;
}

// A path as the registry may write it: in quotes, or with ",0" (an icon's index) after it.
std::wstring Unquoted(std::wstring Path) {
  if (const std::size_t comma = Path.rfind(L','); comma != std::wstring::npos && Path.find(L".exe") < comma)
    Path.erase(comma);
  if (Path.size() >= 2 && Path.front() == L'"' && Path.back() == L'"') Path = Path.substr(1, Path.size() - 2);
  return Path;
}

// The editor's program by its entry in Apps & features, "" when none.
std::wstring FromUninstallEntries(const KnownEditor& Editor) {
  const struct {
    HKEY Root;
    DWORD View;
  } places[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
  const std::wstring prefix = Editor.DisplayName;
  for (const auto& place : places) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(place.Root, kUninstall, 0, KEY_READ | place.View, &raw) != ERROR_SUCCESS) continue;
    UniqueRegKey key(raw);
    wchar_t sub[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = 256;
      if (RegEnumKeyExW(key.get(), i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      const std::wstring entry = std::wstring(kUninstall) + L"\\" + sub;
      const DWORD flags = place.View == KEY_WOW64_32KEY ? RRF_SUBKEY_WOW6432KEY
                          : place.View                  ? RRF_SUBKEY_WOW6464KEY
                                                        : 0;
      if (StringValue(place.Root, entry, L"DisplayName", flags).compare(0, prefix.size(), prefix) != 0) continue;
      std::wstring folder = Unquoted(StringValue(place.Root, entry, L"InstallLocation", flags));
      if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
      if (!folder.empty() && IsFile(folder + Editor.Exe)) return folder + Editor.Exe;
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
    const std::wstring path = Unquoted(StringValue(root, std::wstring(kAppPaths) + Editor.Exe, nullptr));
    if (!path.empty() && IsFile(path)) return path;
  }
  return FromUninstallEntries(Editor);
}

// The program as the command names it, by the full path CreateProcess is
// given (trailing dots and blanks and a "::$DATA" off, as the system takes
// them off): one without a folder on the PATH only. "" when there is none.
std::wstring ProgramPath(const std::string& Program) {
  const std::wstring program = Widen(Program);
  std::string found;
  if (program.find_first_of(L"\\/:") != std::wstring::npos) {
    found = Program;
  } else {
    const std::wstring path = Widen(EnvironmentVariable("PATH"));
    if (path.empty()) return std::wstring();
    wchar_t onPath[MAX_PATH * 4];
    const DWORD n = SearchPathW(path.c_str(), program.c_str(), L".exe", MAX_PATH * 4, onPath, nullptr);
    if (n == 0 || n >= MAX_PATH * 4) return std::wstring();
    found = Narrow(onPath);
  }
  const std::wstring full = Widen(StartedName(FullPath(found)));
  return IsFile(full) ? full : std::wstring();
}

std::string FolderOf(const std::string& File) {
  const std::size_t slash = File.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : File.substr(0, slash == 2 && File[1] == ':' ? 3 : slash);
}

// Starts Line with the program at Program (a full path); the system's error, or 0.
DWORD StartProgram(const std::wstring& Program, const std::string& Line, const std::string& Folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = Widen(Line);
  const std::wstring folder = Widen(Folder);
  if (!CreateProcessW(Program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    return GetLastError();
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

// Whether files of Extension's kind (".txt") have an "edit" verb.
bool HasEditVerb(const std::wstring& Extension) {
  using AssocQueryStringFunction = HRESULT(WINAPI*)(ASSOCF, ASSOCSTR, LPCWSTR, LPCWSTR, LPWSTR, DWORD*);
  const auto query = SystemDllFunction<AssocQueryStringFunction>(L"shlwapi.dll", "AssocQueryStringW");
  if (!query || Extension.empty()) return false;
  wchar_t command[2048];
  DWORD size = 2048;
  const HRESULT result = query(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, Extension.c_str(),
                               L"edit", command, &size);
  return result == S_OK || result == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

// The "edit" verb of File's kind, Extension, named as the kind to use: so
// the shell runs that verb's command or nothing. Without a kind Wine runs
// the file itself (measured: payload.exe and an MZ file named mz.txt ran).
DWORD ShellEdit(HWND Owner, const std::string& File, const std::wstring& Extension) {
  using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
  const auto execute = SystemDllFunction<ShellExecuteExFunction>(L"shell32.dll", "ShellExecuteExW");
  if (!execute) return ERROR_PROC_NOT_FOUND;
  const ComScope com;
  const std::wstring file = Widen(File);
  const std::wstring folder = Widen(FolderOf(File));
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_CLASSNAME;
  info.hwnd = Owner;
  info.lpVerb = L"edit";
  info.lpFile = file.c_str();
  info.lpClass = Extension.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (execute(&info)) return 0;
  const DWORD error = GetLastError();
  return error ? error : ERROR_NO_ASSOCIATION;
}

std::string NameOf(const std::string& File) { return File.substr(File.find_last_of("\\/") + 1); }

// The system's editor: a text file's "edit" verb; the Windows folder's
// Notepad for a kind without one and for a program, which no verb is given.
std::string OpenInSystemEditor(HWND Owner, const std::string& File) {
  const OpenedFile file = OpenedFile::Of(File);
  const std::string path = file.Path.empty() ? File : file.Path;
  const std::string cannot = NameOf(path) + " could not be opened in the editor: ";
  const std::wstring extension = Widen(ExtensionOf(path));
  if (file.Text && HasEditVerb(extension)) {
    const DWORD error = ShellEdit(Owner, path, extension);
    return error ? cannot + SystemErrorSentence(error) : std::string();
  }
  const std::string windows = WindowsDirectory();
  const std::string notepad = NotepadPath(windows);
  if (!IsFile(notepad))
    return file.Text ? cannot + "the system has no program for its kind. Set your editor in Edit > Editor..."
                     : NameOf(path) + " was not opened: it may be a program (by its name or its first bytes), " +
                           "and Tolvane opens such a file only in Notepad, which is not there (" + notepad +
                           "). Set your editor in Edit > Editor...";
  const DWORD error = StartProgram(Widen(notepad), NotepadCommandLine(windows, path), FolderOf(path));
  return error ? cannot + SystemErrorSentence(error) : std::string();
}

}  // namespace

std::vector<EditorChoice> EditorLauncher::InstalledEditors() {
  std::vector<EditorChoice> found;
  for (const KnownEditor& editor : kKnownEditors) {
    const std::wstring path = Installed(editor);
    if (!path.empty()) found.push_back({editor.Name, EditorEntry(Narrow(path), editor.Arguments)});
  }
  return found;
}

std::string EditorLauncher::Open(HWND Owner, const std::string& Command, const std::string& File, int Line) {
  const std::vector<std::string> words = EditorWords(Command);
  if (words.empty()) return OpenInSystemEditor(Owner, File);
  const std::string cannot = NameOf(File) + " could not be opened in the editor: ";
  // The checks of the program's name run on the path CreateProcess starts.
  const std::wstring program = ProgramPath(words[0]);
  if (program.empty())
    return cannot + words[0] + " was not found" +
           (words[0].find_first_of("\\/:") == std::string::npos ? " on the PATH." : ".") +
           " Set the editor in Edit > Editor...";
  const EditorStart start = EditorCommandLine(Command, Narrow(program), File, Line);
  if (start.Refused) return start.Refusal;
  const DWORD error = StartProgram(program, start.CommandLine, FolderOf(File));
  return error ? cannot + SystemErrorSentence(error) : std::string();
}

std::string EditorLauncher::ShowInExplorer(const std::string& Folder, const std::string& File) {
  const std::string windows = WindowsDirectory();
  const DWORD error =
      StartProgram(Widen(ExplorerPath(windows)), ExplorerCommandLine(windows, Folder, File), std::string());
  return error ? "Explorer could not be started: " + SystemErrorSentence(error) : std::string();
}

}  // namespace tolvane
