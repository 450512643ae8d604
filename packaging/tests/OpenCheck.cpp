// open_check --window: waits for a Tolvane window and prints its caption.
// open_check BASE: runs the commands the setup registered for Explorer as
// Explorer runs them, on a folder whose name holds a space, "&" and a letter
// beyond ASCII (made under BASE, with a copy of BASE\level1.qb and
// BASE\qb_scripts.prx in it), and checks that each opens a Tolvane window
// captioned with that folder:
//   "Open in Tolvane" on the folder       Directory\shell\Tolvane       "%1"
//   ... on the folder's background        Directory\Background\shell\Tolvane  "%V"
//   "Open with" Tolvane on a .qb, a .prx  Tolvane.Script\shell\open     "%1"
// The commands are read where the setup writes them, under the user's
// Software\Classes: Windows shows that key merged into HKEY_CLASSES_ROOT,
// which Explorer reads, but Wine 8 does not (its HKEY_CLASSES_ROOT is the
// machine's classes alone). Each window is closed again before the next
// command runs. Exit code 0 when all opened.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The folder's name: a space, the "&" cmd.exe would take as a command
// separator, and U+00E9 (not in every ANSI code page's best fit unchanged).
const wchar_t kFolderName[] = L"Scripts & caf\u00e9";
const wchar_t kFormClass[] = L"TolvaneForm1";
constexpr DWORD kWindowTimeoutMs = 20000;

struct Verb {
  const wchar_t* Key;          // under Software\Classes, holding the command as its default value
  const wchar_t* Placeholder;  // what Explorer replaces with the path
  const wchar_t* File;         // the file opened, or nullptr for the folder itself
};

const Verb kVerbs[] = {
    {L"Directory\\shell\\Tolvane\\command", L"%1", nullptr},
    {L"Directory\\Background\\shell\\Tolvane\\command", L"%V", nullptr},
    {L"Tolvane.Script\\shell\\open\\command", L"%1", L"level1.qb"},
    {L"Tolvane.Script\\shell\\open\\command", L"%1", L"qb_scripts.prx"},
};

void Print(const std::wstring& Text) {
  // UTF-8, as the test's log is read.
  const int size = WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), -1, &utf8[0], size, nullptr, nullptr);
  std::printf("open_check: %s\n", utf8.c_str());
  std::fflush(stdout);
}

std::wstring ReadCommand(const wchar_t* Key) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  const std::wstring key = std::wstring(L"Software\\Classes\\") + Key;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return std::wstring();
  return value;
}

struct WindowSearch {
  DWORD ProcessId;
  HWND Found;
};

BOOL CALLBACK MatchProcessWindow(HWND Hwnd, LPARAM LParam) {
  auto* search = reinterpret_cast<WindowSearch*>(LParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(Hwnd, &pid);
  wchar_t cls[32] = {};
  if (pid != search->ProcessId || !GetClassNameW(Hwnd, cls, 32) || std::wstring(cls) != kFormClass) return TRUE;
  search->Found = Hwnd;
  return FALSE;
}

std::wstring Caption(HWND Hwnd) {
  wchar_t text[1024] = {};
  GetWindowTextW(Hwnd, text, 1024);
  return text;
}

// Runs Command; true when its process shows a Tolvane window captioned
// Expected in time. The window is closed and its process waited for.
bool OpensWindow(const std::wstring& Command, const std::wstring& Expected) {
  std::wstring line = Command;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    Print(L"cannot start " + Command);
    return false;
  }
  CloseHandle(process.hThread);
  WindowSearch search{process.dwProcessId, nullptr};
  std::wstring caption;
  for (DWORD waited = 0; waited < kWindowTimeoutMs; waited += 100) {
    search.Found = nullptr;
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found) {
      caption = Caption(search.Found);
      if (caption == Expected) break;
    }
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
  }
  const bool opened = search.Found && caption == Expected;
  Print(opened ? L"opened \"" + caption + L"\""
               : L"no window \"" + Expected + L"\"; last caption \"" + caption + L"\"");
  if (search.Found) PostMessageW(search.Found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  return opened;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 2) {
    std::printf("usage: open_check --window | BASE\n");
    return 2;
  }
  const std::wstring base = Argv[1];
  if (base == L"--window") {
    for (DWORD waited = 0; waited < kWindowTimeoutMs; waited += 100) {
      if (HWND form = FindWindowW(kFormClass, nullptr)) {
        Print(L"window \"" + Caption(form) + L"\"");
        return 0;
      }
      Sleep(100);
    }
    Print(L"no Tolvane window");
    return 1;
  }
  const std::wstring folder = base + L"\\" + kFolderName;
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const wchar_t* file : {L"level1.qb", L"qb_scripts.prx"}) {
    if (!CopyFileW((base + L"\\" + file).c_str(), (folder + L"\\" + file).c_str(), FALSE)) {
      Print(L"cannot copy " + base + L"\\" + file);
      return 1;
    }
  }

  int failed = 0;
  for (const Verb& verb : kVerbs) {
    std::wstring command = ReadCommand(verb.Key);
    const std::size_t at = command.find(verb.Placeholder);
    if (at == std::wstring::npos) {
      Print(std::wstring(L"HKCU\\Software\\Classes\\") + verb.Key + L" holds no command with " + verb.Placeholder +
            L": \"" + command + L"\"");
      ++failed;
      continue;
    }
    const std::wstring path = verb.File ? folder + L"\\" + verb.File : folder;
    command.replace(at, 2, path);
    Print(std::wstring(verb.Key) + L": " + command);
    if (!OpensWindow(command, L"Tolvane - " + folder)) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
