// Form1: the log rtfOut, its menus, and what the runner tells of the jobs.
//
// What is written to the log goes through LogFeed.h to its store and its
// view; the box (LogBox.h) catches up with the view. The red lines are the
// program's.
#include "Form1.h"

#include <richedit.h>

#include <cstring>
#include <iterator>

#include "ControlIds.h"
#include "SystemError.h"
#include "UniqueHandle.h"
#include "WinText.h"

namespace {
// The system's text for Error, or its number when the system has none.
std::string SystemMessage(DWORD Error) {
  const std::string text = SystemErrorText(Error);
  return text.empty() ? "error " + std::to_string(Error) : text;
}

// How long the box may take to catch up before the window answers its user
// again (the aim: a click answered within half a second).
constexpr double kLogCatchUp = 0.1;
}  // namespace

// The box catches up now for a while, then from a timer, which yields to
// input and painting. While it holds its reader's place the status bar says
// how much waits, and the timer looks now and then whether they are back.
void Form1::ShowLog() {
  const LogBox::Progress progress = logBox_.CatchUp(log_.View(), kLogCatchUp);
  const std::string note =
      progress == LogBox::Progress::Held ? LogView::HeldNote(log_.View().LinesWaiting()) : std::string();
  if (note != logNote_) {
    logNote_ = note;
    SetStatusText(statusText_);
  }
  if (progress == LogBox::Progress::Current)
    KillTimer(hwnd_, kLogTimer);
  else
    SetTimer(hwnd_, kLogTimer, progress == LogBox::Progress::Held ? LogBox::kHeldPollMs : USER_TIMER_MINIMUM, nullptr);
}

void Form1::LogMessage(std::string Text) {
  log_.Message(Text);
  ShowLog();
}

// The tool's bytes, decoded into the log.
void Form1::JobOutput(JobId /*Id*/, const std::string& Bytes) {
  if (log_.Tool(Bytes)) ShowLog();
}

// The runner's own red lines: a job that did not run, an error after a
// job's end.
void Form1::RunnerLine(const std::string& Line, const std::string& Status) {
  LogMessage(Line);
  if (!Status.empty()) SetStatusText(Status);
}

// File > Save Log As...: all of the log since the window opened or the last
// Clear, also while a job runs (its output goes on into the log while the
// dialog is open).
void Form1::saveLog_Click() {
  const std::wstring path = logSaver_.Choose(hwnd_);
  if (path.empty()) return;  // cancelled
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  const DWORD error = LogSaver::Save(log_.Store(), path);
  SetCursor(previous);
  if (error != 0)
    ShowMessage("The log could not be saved to " + Narrow(path) + ": " + SystemMessage(error), kTitle, MB_ICONERROR);
}

// Copy and Select All act on the name field being edited, otherwise on the log.
HWND Form1::EditTarget() const {
  HWND focus = GetFocus();
  wchar_t kind[32] = L"";
  if (focus && IsChild(hwnd_, focus)) GetClassNameW(focus, kind, static_cast<int>(std::size(kind)));
  return _wcsicmp(kind, L"Edit") == 0 ? focus : logBox_.Box();
}

void Form1::copy_Click() { SendMessageW(EditTarget(), WM_COPY, 0, 0); }

void Form1::selectAll_Click() {
  HWND target = EditTarget();
  if (target == logBox_.Box()) SetFocus(target);  // where the selection shows
  SendMessageW(target, EM_SETSEL, 0, -1);
}

// Edit > Clear Log: the only way the log ever shrinks; not while a job runs.
void Form1::clearLog_Click() {
  if (JobRunning()) return;
  log_.Clear();
  ShowLog();
}
