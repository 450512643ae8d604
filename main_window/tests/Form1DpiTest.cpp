// Form1's layout at 120 and 144 DPI. The system DPI is read once per process,
// so the test sets it in the registry of its own Wine prefix and runs its
// check in a new copy of this program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ControlIds.h"
#include "Form1.h"
#include "FormLayout.h"
#include "FormTestSupport.h"

using namespace formtest;

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";
const char kExpectVariable[] = "TOLVANE_EXPECT_DPI";

void SetSystemDpi(DWORD Dpi) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Dpi), sizeof Dpi);
  RegCloseKey(key);
}

// Runs in the copy of the program started by the test below.
TEST(DpiChild, LayoutFollowsTheSystemDpi) {
  // The variable is both switch and value: unset, this is an ordinary run and the check is
  // skipped; set, it holds the DPI to expect.
  const char* expected = std::getenv(kExpectVariable);
  if (!expected) GTEST_SKIP() << "runs in the program started by Form1Dpi";
  const int dpi = std::atoi(expected);

  TempDir dir;
  CurrentDir inside(dir.Path());
  Form1 form;
  Form1Options options;
  // The process id keeps this copy's settings apart from those of another run; the key is deleted
  // at the end of the test.
  options.SettingsRoot = "Software\\TolvaneTests\\dpi-" + std::to_string(GetCurrentProcessId());
  ASSERT_NE(form.Create(options), nullptr);
  EXPECT_EQ(static_cast<int>(GetDpiForWindow(form.Hwnd())), dpi);
  // Fatal, because the pixel figures below are worked out from dpi and a mismatch would be
  // reported again for one control after another.
  ASSERT_EQ(form.Dpi(), dpi);

  RECT client;
  GetClientRect(form.Hwnd(), &client);
  EXPECT_EQ(client.right, TwipsToPixels(kFormClientWidth, dpi));
  EXPECT_EQ(client.bottom, TwipsToPixels(kFormClientHeight, dpi));
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const ControlEntry& entry = kFormLayout[i];
    const PixelRect want = ToPixels(entry, dpi);
    const RECT got = RectInParent(form.Control(entry.Id));
    EXPECT_EQ(got.left, want.Left) << entry.Id;
    EXPECT_EQ(got.top, want.Top) << entry.Id;
    EXPECT_EQ(got.right - got.left, want.Width) << entry.Id;
    EXPECT_EQ(got.bottom - got.top, want.Height) << entry.Id;
  }
  LOGFONTA heading{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(form.Control(ctl::Label1), WM_GETFONT, 0, 0)), sizeof heading,
             &heading);
  // A negative lfHeight asks for character height rather than cell height. MulDiv rounds to the
  // nearest whole number: 135 * 120 / 720 is 22.5 and gives -23, while 144 DPI gives exactly -27.
  EXPECT_EQ(heading.lfHeight, -MulDiv(135, dpi, 720));
  HFONT common = reinterpret_cast<HFONT>(SendMessageA(form.Control(ctl::List1), WM_GETFONT, 0, 0));
  EXPECT_EQ(LogFontProblem(form.Control(ctl::rtfOut), common, dpi), "");
  PumpFor(&form, 300);
  RegDeleteTreeA(HKEY_CURRENT_USER, options.SettingsRoot.c_str());
}

class Form1Dpi : public ::testing::TestWithParam<int> {
 protected:
  // Google Test calls TearDown after a fatal assertion too, so 96 is written back even when the
  // check fails, and programs started later do not inherit the scaled value.
  void TearDown() override { SetSystemDpi(96); }
};

TEST_P(Form1Dpi, ControlsAreScaledToTheWindowsDpi) {
  // A copy started by this test has the variable set and must not start further copies.
  if (std::getenv(kExpectVariable)) GTEST_SKIP();
  const int dpi = GetParam();
  SetSystemDpi(static_cast<DWORD>(dpi));
  // Has to be set before CreateProcessA, since the copy gets this process's environment as it
  // stands at that moment.
  SetEnvironmentVariableA(kExpectVariable, std::to_string(dpi).c_str());

  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string line = "\"" + std::string(self) + "\" --gtest_filter=DpiChild.* --gtest_color=no";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  // The copy has its own environment by now. Left set, the variable would make the next
  // parameter's run skip itself at the top.
  SetEnvironmentVariableA(kExpectVariable, nullptr);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  // Starts as a failure, so an exit code that cannot be read does not pass for success.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u) << "the layout check at " << dpi << " DPI failed (its output is above)";
}

INSTANTIATE_TEST_SUITE_P(Scaled, Form1Dpi, ::testing::Values(120, 144));

}  // namespace
