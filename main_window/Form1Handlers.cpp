// Form1: start-up, tab switching, the menus and the script file list.
#include "Form1.h"

#include <commctrl.h>

#include "CommandLine.h"
#include "ControlIds.h"
#include "FileNames.h"
#include "TolvaneVersion.h"
#include "WinText.h"

namespace {
// The job button of each page, tabs 1 to 4 ("Exe" has none).
const int kPageJobs[] = {0, ctl::Command1, ctl::Command2, ctl::Command4};

bool IsOrdinaryFile(const WIN32_FIND_DATAW& Data) {
  return (Data.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) == 0;
}
}  // namespace

void Form1::Form_Load() {
  HWND combo = Control(ctl::Combo1);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"-vivu1"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L" "));
  SendMessageW(combo, CB_SETCURSEL,
               SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L" ")), 0);

  if (IsOptionSelected(ctl::Option1)) {
    LoadFileList(".", "*.qb");
    SelectTab(2);
  }

  SetText(ctl::Text4, settings_.GetSetting(appName_, ToolSetting::Section, ToolSetting::Key, ToolSetting::Default));

  RunToolAtStartup();
  UpdateJobControls();  // the Job menu after the list's first reading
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
  ShowMessage("Tolvane " TOLVANE_VERSION ", a front end for the qarn script tool, written by the Tolvane developers.",
              "About", MB_ICONINFORMATION);
}

void Form1::exit_Click() {
  // As the close box does: the window's teardown ends a running job (and
  // everything it started), and the program's loop ends with the window.
  DestroyWindow(hwnd_);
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
    const LRESULT added =
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(DisplayName(name)).c_str()));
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
  UpdateJobControls();  // the batch items follow the list's contents
}

void Form1::Option1_Click() {
  if (!IsOptionSelected(ctl::Option1)) return;
  LoadFileList(".", "*.qb");
  UpdateJobControls();
  SelectTab(2);
  SetText(ctl::Label1, "Choose File to DeCompile");
}

void Form1::Option2_Click() {
  if (!IsOptionSelected(ctl::Option2)) return;
  LoadFileList(".", "*.txt");
  UpdateJobControls();
  SelectTab(3);
  SetText(ctl::Label1, "Choose File to Compile");
}

// The list's entry at Index, or "" when there is none.
std::string Form1::ListItemText(int Index) const {
  if (Index < 0) return std::string();
  HWND list = Control(ctl::List1);
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(Index), 0);
  if (length == LB_ERR) return std::string();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
  return Narrow(text);
}

// After a job (which may have written scripts): the folder read again, the
// list scrolled as it was and the picked name picked again if still there.
void Form1::RefreshFileList() {
  HWND list = Control(ctl::List1);
  const std::string picked = ListItemText(static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  Command3_Click();
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  if (picked.empty()) return;
  const LRESULT at =
      SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Widen(picked).c_str()));
  if (at != LB_ERR) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void Form1::List1_Click() {
  const LRESULT index = SendMessageW(Control(ctl::List1), LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  FillNameFields(ListItemText(static_cast<int>(index)));
}

// A double-click picks the entry and runs the job of the page on show.
void Form1::List1_DblClick() {
  if (SendMessageW(Control(ctl::List1), LB_GETCURSEL, 0, 0) == LB_ERR) return;
  List1_Click();
  const int tab = SelectedTab();
  if (tab >= 1 && tab <= 4 && kPageJobs[tab - 1]) ClickJobButton(kPageJobs[tab - 1]);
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
