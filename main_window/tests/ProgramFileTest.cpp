// The program files as a user gets them: Tolvane.exe started from a folder of
// its own (the user's scripts folder), and what the files carry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ControlIds.h"
#include "FormTestSupport.h"
#include "UniqueHandle.h"
#include "WinText.h"

namespace {

using formtest::ExeDir;
using formtest::TempDir;

bool Exists(const std::string& Path) { return GetFileAttributesW(Widen(Path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void CopyInto(const TempDir& Dir, const std::string& From) {
  const std::string name = From.substr(From.find_last_of('\\') + 1);
  ASSERT_TRUE(CopyFileW(Widen(From).c_str(), Widen(Dir.File(name)).c_str(), FALSE)) << From;
}

// Wine prefers its own riched20 whatever the search finds. For the scope,
// it prefers a "native" riched20.dll for the program Exe, as Windows always
// does (a per-program setting of this test's own prefix; nothing on Windows).
class PreferNativeRichEdit {
 public:
  explicit PreferNativeRichEdit(const std::wstring& Exe) : key_(L"Software\\Wine\\AppDefaults\\" + Exe) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    UniqueRegKey owner(key);
    const wchar_t order[] = L"native,builtin";
    RegSetValueExW(key, L"riched20", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
  }
  ~PreferNativeRichEdit() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

 private:
  std::wstring key_;
};

UniqueHandle StartIn(const TempDir& Dir, const std::string& Program, DWORD* Id = nullptr) {
  std::wstring line = L"\"" + Widen(Dir.File(Program)) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, Widen(Dir.Path()).c_str(), &si,
                      &pi)) {
    ADD_FAILURE() << "cannot start " << Program << " (" << GetLastError() << ")";
    return UniqueHandle();
  }
  CloseHandle(pi.hThread);
  if (Id) *Id = pi.dwProcessId;
  return UniqueHandle(pi.hProcess);
}

struct WindowSearch {
  DWORD ProcessId;
  HWND Found;
};

// The main window of process Id, once it is there.
HWND WaitForForm(DWORD Id, int TimeoutMs) {
  WindowSearch search{Id, nullptr};
  for (int waited = 0; !search.Found && waited < TimeoutMs; waited += 100) {
    EnumWindows(
        [](HWND Hwnd, LPARAM LParam) -> BOOL {
          auto* s = reinterpret_cast<WindowSearch*>(LParam);
          DWORD owner = 0;
          GetWindowThreadProcessId(Hwnd, &owner);
          char cls[64] = {};
          GetClassNameA(Hwnd, cls, sizeof cls);
          if (owner != s->ProcessId || std::string(cls) != "TolvaneForm1") return TRUE;
          s->Found = Hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.Found) Sleep(100);
  }
  return search.Found;
}

void CloseForm(HWND Form, HANDLE Process) {
  PostMessageW(Form, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(Process, 30000), WAIT_OBJECT_0);
}

// A riched20.dll among the scripts, next to Tolvane.exe and in its current
// folder, is never loaded. A program loading the DLL by bare name from the
// same folder loads the planted copy, which proves the folder can plant it.
TEST(DllSearch, RichEditComesFromTheSystemFolderNotTheScriptsFolder) {
  TempDir dir;
  CopyInto(dir, ExeDir() + "\\planted\\riched20.dll");
  const std::string marker = dir.File("planted-dll-loaded.txt");
  PreferNativeRichEdit probe_setting(L"load_by_name.exe"), tolvane_setting(L"Tolvane.exe");

  CopyInto(dir, ExeDir() + "\\load_by_name.exe");
  UniqueHandle probe = StartIn(dir, "load_by_name.exe");
  ASSERT_TRUE(probe);
  ASSERT_EQ(WaitForSingleObject(probe.get(), 30000), WAIT_OBJECT_0);
  ASSERT_TRUE(Exists(marker)) << "a load by bare name did not find the planted DLL; the test shows nothing";
  dir.Remove("planted-dll-loaded.txt");

  CopyInto(dir, ExeDir() + "\\Tolvane.exe");
  DWORD id = 0;
  UniqueHandle tolvane = StartIn(dir, "Tolvane.exe", &id);
  ASSERT_TRUE(tolvane);
  HWND form = WaitForForm(id, 30000);
  ASSERT_TRUE(form) << "no window";
  // The log exists, so a riched20.dll was loaded: the system's.
  HWND log = FindWindowExW(form, nullptr, nullptr, nullptr);
  for (; log && GetDlgCtrlID(log) != ctl::rtfOut; log = GetWindow(log, GW_HWNDNEXT)) {
  }
  EXPECT_TRUE(log) << "the log was not created";
  EXPECT_FALSE(Exists(marker)) << "Tolvane.exe loaded the riched20.dll of its folder";
  CloseForm(form, tolvane.get());
}

}  // namespace
