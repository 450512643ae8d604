#include "app/demo_driver/RemoteForm.h"

#include "ui/layout/WindowLayout.h"

namespace tolvane {

HWND RemoteForm::Control(int Id) const {
  struct Search {
    int Id;
    HWND Found;
  } search{Id, nullptr};
  EnumChildWindows(
      form_,
      [](HWND Hwnd, LPARAM LParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(LParam);
        if (GetDlgCtrlID(Hwnd) != s->Id) return TRUE;
        s->Found = Hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

std::string RemoteForm::LogText() const {
  HWND log = Control(ctl::logBox);
  std::string text(static_cast<std::size_t>(SendMessageA(log, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      SendMessageA(log, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(&text[0]))));
  return text;
}

int RemoteForm::CompleteJobs() const {
  const std::string text = LogText();
  int count = 0;
  for (std::size_t at = text.find(" complete."); at != std::string::npos; at = text.find(" complete.", at + 1)) ++count;
  return count;
}

bool RemoteForm::WaitForComplete(int Count, int TimeoutMs) const {
  for (int waited = 0; waited < TimeoutMs; waited += 100) {
    if (CompleteJobs() >= Count) return true;
    Sleep(100);
  }
  return false;
}

bool RemoteForm::Pick(const char* Name) const {
  HWND list = Control(ctl::fileList);
  const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Name));
  if (at == LB_ERR) return false;
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageA(form_, WM_COMMAND, MAKEWPARAM(ctl::fileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  return true;
}

bool RemoteForm::RunJob(int Button, int TimeoutMs) const {
  // Counted before the click, so earlier completions don't end the wait: with 2 logged, it waits
  // for 3.
  const int before = CompleteJobs();
  SendMessageA(Control(Button), BM_CLICK, 0, 0);
  return WaitForComplete(before + 1, TimeoutMs);
}

}  // namespace tolvane
