// A portable copy: Tolvane.exe started beside a Tolvane.ini keeps every
// setting it changes in that file and leaves the registry as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/Base.h"
#include "ui/tests/support/FormTestSupport.h"
#include "core/settings/IniFile.h"
#include "app/demo_driver/RemoteForm.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

using formtest::ExeDir;
using formtest::TempDir;

// Wine's own cache of the system parameters, which user32 writes in every
// program that shows a window (the mouse's, for one): not Tolvane's.
const std::wstring kWineCache = L"HKCU\\Software\\Wine\\Temporary System Parameters";

// Everything under Key: each key's path, then its values' names, types and
// bytes, in the registry's order.
void Dump(HKEY Key, const std::wstring& Path, std::string& Out) {
  if (Path == kWineCache) return;
  Out += Narrow(Path) + "\n";
  std::wstring name(16384, L'\0');
  std::string data(1 << 16, '\0');
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size()), type = 0, size = static_cast<DWORD>(data.size());
    if (RegEnumValueW(Key, i, name.data(), &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      break;
    Out += "  " + Narrow(name.substr(0, nameSize)) + " " + std::to_string(type) + " " + data.substr(0, size) + "\n";
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(Key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring sub = name.substr(0, nameSize);
    HKEY raw = nullptr;
    if (RegOpenKeyExW(Key, sub.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) continue;
    UniqueRegKey child(raw);
    Dump(child.get(), Path + L"\\" + sub, Out);
  }
}

std::string CurrentUser() {
  std::string out;
  Dump(HKEY_CURRENT_USER, L"HKCU", out);
  return out;
}

// The first line where two dumps part, for the message.
std::string FirstDifference(const std::string& Before, const std::string& After) {
  std::size_t at = 0;
  while (at < Before.size() && at < After.size() && Before[at] == After[at]) ++at;
  const std::size_t line = After.rfind('\n', at) == std::string::npos ? 0 : After.rfind('\n', at) + 1;
  return After.substr(line, After.find('\n', at) - line);
}

std::string ReadFile(const std::string& Path) {
  UniqueHandle file(
      CreateFileW(Widen(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string bytes(1 << 16, '\0');
  DWORD read = 0;
  if (!file || !::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return {};
  bytes.resize(read);
  return bytes;
}

class PortableCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Tolvane.exe", "qarn.exe"})
      ASSERT_TRUE(CopyFileW(Widen(ExeDir() + "\\" + name).c_str(), Widen(dir_.File(name)).c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileW(Widen(ExeDir() + "\\..\\demo\\level1.qb").c_str(), Widen(dir_.File("level1.qb")).c_str(), FALSE));
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tolvane"); }

  // Tolvane.exe started in the folder: the tool field given a new tool and a
  // Decompile run with it, Jobs at once > 2, Compile on Save on, the window
  // moved to (Left, Top), then closed; the log's text into Log.
  void ChangeSettingsInTolvane(int Left, int Top, std::string* Log = nullptr) {
    DWORD id = 0;
    UniqueHandle process = formtest::StartProgram(dir_.File("Tolvane.exe"), "", dir_.Path(), &id);
    ASSERT_TRUE(process);
    HWND window = formtest::WaitForForm(id, 30000);
    ASSERT_TRUE(window) << "no window";
    const RemoteForm form(window);
    ASSERT_TRUE(form.WaitForComplete(1, 30000)) << "the start-up run of the tool did not complete";
    const std::wstring tool = Widen(dir_.File("qarn.exe"));
    SendMessageW(form.Control(ctl::toolField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tool.c_str()));
    ASSERT_TRUE(form.Pick("level1"));
    ASSERT_TRUE(form.RunJob(ctl::decompileButton, 30000)) << "Decompile did not complete";
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(menu::jobsAtOnce2, 0), 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(menu::compileOnSave, 0), 0);
    SetWindowPos(window, nullptr, Left, Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (Log) *Log = form.LogText();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
    if (WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process.get(), 1);
  }

  TempDir dir_;
};

// Beside a Tolvane.ini, the settings changed go into that file, its other
// lines kept, and HKEY_CURRENT_USER is exactly as it was. The same copy
// without the file writes its key there: the comparison sees a change.
TEST_F(PortableCopy, BesideTolvaneIniEverySettingGoesIntoItAndNoneIntoTheRegistry) {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tolvane");
  const std::string kept = "; the stick's own settings\r\nSomeone.Else=kept\r\n";
  dir_.Write("Tolvane.ini", kept);
  const std::string before = CurrentUser();
  ChangeSettingsInTolvane(37, 41);
  const std::string after = CurrentUser();
  EXPECT_TRUE(after == before) << "HKCU changed: " << FirstDifference(before, after);

  const std::string bytes = ReadFile(dir_.File("Tolvane.ini"));
  EXPECT_EQ(bytes.substr(0, kept.size()), kept);
  const IniFile ini(bytes);
  EXPECT_EQ(ini.Text("QARN CMD.Exe"), dir_.File("qarn.exe")) << bytes;
  EXPECT_EQ(ini.Number("QARN CMD.JobsAtOnce"), 2u) << bytes;
  EXPECT_EQ(ini.Number("QARN CMD.CompileOnSave"), 1u) << bytes;
  EXPECT_EQ(ini.Text("QARN CMD.WindowPlacement").value_or("").rfind("37 41 ", 0), 0u) << bytes;

  ASSERT_TRUE(DeleteFileW(Widen(dir_.File("Tolvane.ini")).c_str()));
  ChangeSettingsInTolvane(37, 41);
  EXPECT_FALSE(CurrentUser() == before) << "without Tolvane.ini nothing went to the registry: the test shows nothing";
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Tolvane\\QARN CMD", 0, KEY_READ, &raw), ERROR_SUCCESS);
  RegCloseKey(raw);
}

// A read-only Tolvane.ini is read, never written, and the log says so once
// though the job, the menu and the window each change a setting.
TEST_F(PortableCopy, AReadOnlyTolvaneIniIsReadAndTheLogSaysOnceThatSettingsAreNotKept) {
  const std::string held = "QARN CMD.JobsAtOnce=4\r\n";
  dir_.Write("Tolvane.ini", held, FILE_ATTRIBUTE_READONLY);
  const std::string before = CurrentUser();
  std::string log;
  ChangeSettingsInTolvane(37, 41, &log);
  const std::string told = "Tolvane.ini is read-only, so changed settings last only until Tolvane closes.\r\n";
  const std::size_t at = log.find(told);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(told, at + 1), std::string::npos) << "told more than once:\n" << log;
  EXPECT_EQ(ReadFile(dir_.File("Tolvane.ini")), held);
  EXPECT_TRUE(CurrentUser() == before);
  SetFileAttributesW(Widen(dir_.File("Tolvane.ini")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

}  // namespace tolvane
