// Form1: start-up, tab switching, the menus and the script file list.
#include "Form1.h"

#include <commctrl.h>

#include "CommandLine.h"
#include "ControlIds.h"
#include "FileNames.h"
#include "TolvaneVersion.h"
#include "WinText.h"

namespace {
bool IsOrdinaryFile(const WIN32_FIND_DATAW& Data) {
  return (Data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_DEVICE)) == 0;
}
}  // namespace

void Form1::Form_Load() {
  HWND combo = Control(ctl::Combo1);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"-vivu1"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L" "));
  SendMessageW(combo, CB_SETCURSEL, SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(L" ")),
               0);

  if (IsOptionSelected(ctl::Option1)) {
    LoadFileList(".", "*.qb");
    SelectTab(2);
  }

  SetText(ctl::Text4, settings_.GetSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolSetting::Default));

  // The tool once, without arguments; its output and end come back through
  // the pipe events like a job's. A failed (or refused) start is not reported.
  const tolvane::JobCommand startup = tolvane::StartupCommand(GetText(ctl::Text4));
  if (!startup.Refused) pipe_->Run(startup.CommandLine);
}

void Form1::TabStrip1_Click() {
  const int tab = SelectedTab();
  ShowWindow(Control(ctl::Frame3), tab == 1 ? SW_SHOW : SW_HIDE);
  if (tab == 2) {
    ShowWindow(Control(ctl::Frame1), SW_SHOW);
    SelectOption(ctl::Option1);
  } else {
    ShowWindow(Control(ctl::Frame1), SW_HIDE);
  }
  if (tab == 3) {
    ShowWindow(Control(ctl::Frame2), SW_SHOW);
    SelectOption(ctl::Option2);
  } else {
    ShowWindow(Control(ctl::Frame2), SW_HIDE);
  }
  ShowWindow(Control(ctl::Frame4), tab == 4 ? SW_SHOW : SW_HIDE);
}

void Form1::about_Click() {
  ShowMessage("Tolvane " TOLVANE_VERSION ", a front end for the qarn script tool, written by the Tolvane developers.", "About",
              MB_ICONINFORMATION);
}

void Form1::exit_Click() {
  // At once, without closing the window: no teardown runs, and a running
  // child is neither waited for nor ended.
  ExitProcess(0);
}

void Form1::LoadFileList(std::string Directory, const std::string& Pattern) {
  HWND list = Control(ctl::List1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);

  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileExW(Widen(ListingSpec(Directory, Pattern)).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) ShowMessage("Drive not reading", kTitle, 0);
    return;
  }

  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  do {
    if (!IsOrdinaryFile(data)) continue;
    const std::string name = Narrow(data.cFileName);
    if (!MatchesPattern(name, Pattern)) continue;
    const LRESULT added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(DisplayName(name)).c_str()));
    if (added == LB_ERR || added == LB_ERRSPACE) break;  // out of memory: keep what is listed
  } while (FindNextFileW(find.get(), &data));
  // A later failure of the enumeration also ends the listing with what it has.
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void Form1::Command3_Click() {
  if (IsOptionSelected(ctl::Option1))
    LoadFileList(".", "*.qb");
  else if (IsOptionSelected(ctl::Option2))
    LoadFileList(".", "*.txt");
}

void Form1::Option1_Click() {
  if (!IsOptionSelected(ctl::Option1)) return;
  LoadFileList(".", "*.qb");
  EnableWindow(Control(ctl::Command1), TRUE);
  EnableWindow(Control(ctl::Command2), FALSE);
  SelectTab(2);
  SetText(ctl::Label1, "Choose File to DeCompile");
}

void Form1::Option2_Click() {
  if (!IsOptionSelected(ctl::Option2)) return;
  LoadFileList(".", "*.txt");
  EnableWindow(Control(ctl::Command2), TRUE);
  EnableWindow(Control(ctl::Command1), FALSE);
  SelectTab(3);
  SetText(ctl::Label1, "Choose File to Compile");
}

void Form1::List1_Click() {
  HWND list = Control(ctl::List1);
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return;
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
  FillNameFields(Narrow(text));
}

// What a picked entry fills: Text3 under ".txt for Compile", else Text1 and Text2.
void Form1::FillNameFields(const std::string& Name) {
  if (IsOptionSelected(ctl::Option2)) {
    SetText(ctl::Text3, Name);
  } else {
    SetText(ctl::Text1, Name);
    SetText(ctl::Text2, Name);
  }
}
