// Plays the three jobs in a running Tolvane window, as a user would, for the
// demonstration run of scripts/run.sh: picks level1 in the list and
// decompiles it, switches to ".txt for Compile" and compiles level1.txt back,
// then unpacks the archive. Each step waits for the job's red time line,
// " complete.", in the log.
#include <windows.h>

#include <cstdio>
#include <string>

#include "ControlIds.h"

namespace {

struct Search {
  int Id;
  HWND Found;
};

BOOL CALLBACK MatchId(HWND Hwnd, LPARAM LParam) {
  auto* search = reinterpret_cast<Search*>(LParam);
  if (GetDlgCtrlID(Hwnd) != search->Id) return TRUE;
  search->Found = Hwnd;
  return FALSE;
}

// A control of the window by its id, wherever it sits (pages included).
HWND Control(HWND Form, int Id) {
  Search search{Id, nullptr};
  EnumChildWindows(Form, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// How many jobs the log shows as finished (WM_GETTEXT, unlike the status
// bar's own messages, is carried across processes).
int FinishedJobs(HWND Form) {
  HWND log = Control(Form, ctl::rtfOut);
  // GetWindowText would give another process's control its caption only.
  std::string text(static_cast<std::size_t>(SendMessageA(log, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      SendMessageA(log, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(&text[0]))));
  int count = 0;
  for (std::size_t at = text.find(" complete."); at != std::string::npos; at = text.find(" complete.", at + 1)) ++count;
  return count;
}

bool WaitForFinished(HWND Form, int Count, int TimeoutMs) {
  for (int waited = 0; waited < TimeoutMs; waited += 100) {
    if (FinishedJobs(Form) >= Count) return true;
    Sleep(100);
  }
  return false;
}

bool PickInList(HWND Form, const char* Name) {
  HWND list = Control(Form, ctl::List1);
  const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Name));
  if (at == LB_ERR) return false;
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageA(Form, WM_COMMAND, MAKEWPARAM(ctl::List1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  return true;
}

// Presses a job button and waits for the job's end.
bool RunJob(HWND Form, int Button, const char* What) {
  std::printf("demo: %s\n", What);
  const int before = FinishedJobs(Form);
  SendMessageA(Control(Form, Button), BM_CLICK, 0, 0);
  if (WaitForFinished(Form, before + 1, 20000)) return true;
  std::printf("demo: %s did not finish\n", What);
  return false;
}

}  // namespace

int main() {
  HWND form = nullptr;
  for (int waited = 0; !form && waited < 30000; waited += 100) {
    form = FindWindowW(L"TolvaneForm1", nullptr);  // the caption names the folder
    if (!form) Sleep(100);
  }
  if (!form) {
    std::printf("demo: no Tolvane window\n");
    return 1;
  }
  // The start-up run of the tool ends first.
  WaitForFinished(form, 1, 20000);

  if (!PickInList(form, "level1") || !RunJob(form, ctl::Command1, "Decompile level1.qb into level1.txt")) return 1;
  SendMessageA(Control(form, ctl::Option2), BM_CLICK, 0, 0);
  if (!PickInList(form, "level1") || !RunJob(form, ctl::Command2, "Compile level1.txt back into level1.qb")) return 1;
  if (!RunJob(form, ctl::Command4, "Unpack qb_scripts.prx")) return 1;
  std::printf("demo: all three jobs done\n");
  return 0;
}
