// LogPanel: what is written to the log goes through LogFeed.h to its store
// and its view; the box (LogBox.h) catches up with the view.
#include "ui/parts/log/LogPanel.h"

#include <iterator>
#include <utility>

#include "base/Base.h"
#include "services/files/JobFiles.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {
// The system's text for Error, or its number when the system has none.
std::string SystemMessage(DWORD Error) {
  const std::string text = SystemErrorText(Error);
  return text.empty() ? "error " + std::to_string(Error) : text;
}

// How long the box may take to catch up before the window answers its user
// again (the aim: a click answered within 100 ms).
constexpr double kLogCatchUp = 0.1;
// While a tool's output flows: the box's turn between two of the pipe's, so
// that the tool is held up for no longer than this (LogPanel.h).
constexpr double kFlowCatchUp = 0.03;
}  // namespace

void LogPanel::Open(const LogView::Limits& Bounds, Wiring Wires) {
  wires_ = std::move(Wires);
  // The store in memory if no file can be made.
  feed_ = LogFeed(ansi_, TempLogFile::Create(), Bounds);
  links_.SetOpener(wires_.OpenInEditor);
  contents_.SetPicker(wires_.PickScript);
  blocks_ = LogBlocks([]() -> std::unique_ptr<LogStore::Medium> { return TempLogFile::Create(); });
}

void LogPanel::Attach(HWND Window, HWND Box, HFONT Font) {
  window_ = Window;
  box_.Attach(Box, Font, [this] { ArmCatchUp(USER_TIMER_MINIMUM); });
  box_.SetLinkHooks(
      [this](HWND Shown, LONG Length, bool Rebuilt) {
        links_.Mark(Shown, feed_.View(), Length, Rebuilt);
        contents_.Mark(Shown, feed_.View(), Length, Rebuilt);
      },
      [this] { OnLogDoubleClicked(); });
  box_.SetClickHook([this] { contents_.OnClicked(box_.Box(), feed_.View()); });
}

void LogPanel::Message(std::string_view Text) {
  promptLast_ = 0;
  if (blocks_.Joining()) return Later(LogInk::Message, Text);
  feed_.Message(Text);
  links_.Scan(feed_.View());
  Show();
}

void LogPanel::JobWaits(std::uint32_t Job, std::string_view Line) {
  if (!blocks_.ShowSoFar(Job, Line)) return;
  promptLast_ = Job;
  ShowSoon();
}

void LogPanel::Input(std::uint32_t Job, std::string_view Line, std::string_view Heading) {
  if (blocks_.Holds(Job) && Job != promptLast_) Message(Heading);
  Input(Line);
}

void LogPanel::Input(std::string_view Line) {
  promptLast_ = 0;
  if (blocks_.Joining()) return Later(LogInk::Input, Line);
  feed_.Input(Line);
  Show();
}

void LogPanel::ToolOutput(std::uint32_t Job, std::string_view Bytes) {
  std::string spill;  // a Contents' output past its hold, as it came
  if (contents_.Take(Job, Bytes, spill)) return;
  if (!spill.empty()) Bytes = spill;
  if (blocks_.Tool(Job, Bytes)) return;
  promptLast_ = 0;
  if (blocks_.Joining()) return Later(LogInk::Tool, Bytes);
  if (!feed_.Tool(Bytes)) return;
  links_.Scan(feed_.View());
  flowingAt_ = GetTickCount64();
  // The box catches up from its timer, after the pipe's read; a timer armed
  // already is left as it is, so that reads that follow one another at once
  // do not put it off.
  if (!catchUpArmed_) ArmCatchUp(USER_TIMER_MINIMUM);
}

bool LogPanel::JobEnded(std::uint32_t Job, std::string_view EndLine) {
  if (const std::optional<std::string> held = contents_.Release(Job)) {
    contents_.Write(feed_, *held);
    promptLast_ = 0;
    links_.Scan(feed_.View());
  }
  if (blocks_.Close(Job, EndLine)) {
    promptLast_ = 0;
    ShowSoon();
    return true;
  }
  if (!EndLine.empty()) Message(EndLine);
  return false;
}

void LogPanel::WhenJoined(std::function<void()> Then) {
  if (!blocks_.Joining()) {
    whenJoined_ = nullptr;
    return Then();
  }
  whenJoined_ = std::move(Then);
}

// Behind blocks that wait to join the log: joins after them.
void LogPanel::Later(LogInk Ink, std::string_view Text) {
  blocks_.Later(Ink, Text);
  if (!catchUpArmed_) ArmCatchUp(USER_TIMER_MINIMUM);
}

// Ended blocks join the log for about Seconds.
void LogPanel::Join(double Seconds) {
  if (!blocks_.Joining()) return;
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(Seconds * 1000);
  while (blocks_.Join(feed_, kJoinPiece) && GetTickCount64() < until) {
  }
  links_.Scan(feed_.View());
  for (const LogBlocks::Joined& block : blocks_.TakeJoined())
    if (wires_.BlockJoined) wires_.BlockJoined(block.Id, block.LinesBefore, block.LinesAfter);
  if (!blocks_.Joining() && whenJoined_) std::exchange(whenJoined_, nullptr)();
}

// Now when the box has not caught up for a while, else from the timer (the
// one that runs, when it fires as soon: each setting of it is a wait for
// the wineserver under Wine, and a batch of 300 at 15 at once ends a job
// every 11 ms).
void LogPanel::ShowSoon() {
  const ULONGLONG since = GetTickCount64() - shownAt_;
  if (since >= kBlocksShownMs) return Show();
  if (catchUpArmed_ && catchUpMs_ <= kBlocksShownMs - since) return;
  ArmCatchUp(static_cast<UINT>(kBlocksShownMs - since));
}

// A timer that runs at that period already is left to run.
void LogPanel::ArmCatchUp(UINT Ms) {
  if (catchUpArmed_ && catchUpMs_ == Ms) return;
  SetTimer(window_, timerId_, Ms, nullptr);
  catchUpArmed_ = true;
  catchUpMs_ = Ms;
}

// The box catches up now for a while, then from a timer, which yields to
// input and painting. While it holds its reader's place the status bar says
// how much waits, and the timer looks now and then whether they are back.
void LogPanel::Show(bool Turn) {
  const ULONGLONG now = GetTickCount64();
  const bool flowing = now - flowingAt_ < kFlowingMs;
  const bool joining = blocks_.Joining();
  Join(kFlowCatchUp);
  // While output flows or blocks join, the box takes a turn now and then.
  if (Turn && (flowing || joining) && now - boxTurnAt_ < kBoxTurnMs)
    return ArmCatchUp(joining ? USER_TIMER_MINIMUM : static_cast<UINT>(kBoxTurnMs - (now - boxTurnAt_)));
  boxTurnAt_ = now;
  const LogBox::Progress progress = box_.CatchUp(feed_.View(), flowing || joining ? kFlowCatchUp : kLogCatchUp);
  shownAt_ = GetTickCount64();
  const std::string note =
      progress == LogBox::Progress::Held ? LogView::HeldNote(feed_.View().LinesWaiting()) : std::string();
  if (note != note_) {
    note_ = note;
    if (wires_.ShowNote) wires_.ShowNote(note_);
  }
  if (progress == LogBox::Progress::Current && !blocks_.Joining()) {
    if (catchUpArmed_) KillTimer(window_, timerId_);
    catchUpArmed_ = false;
  } else {
    ArmCatchUp(blocks_.Joining()                    ? USER_TIMER_MINIMUM
               : progress == LogBox::Progress::Held ? LogBox::kHeldPollMs
               : flowing                            ? kBoxTurnMs
                                                    : USER_TIMER_MINIMUM);
  }
}

void LogPanel::UpdateMenu(HMENU Menu) const {
  // Clear Log waits for the job's end; Copy needs something selected.
  const bool running = wires_.JobRunning && wires_.JobRunning();
  EnableMenuItem(Menu, menu::clearLog, MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED));
  DWORD from = 0, to = 0;
  SendMessageW(EditTarget(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EnableMenuItem(Menu, menu::copy, MF_BYCOMMAND | (from != to ? MF_ENABLED : MF_GRAYED));
}

// File > Save Log As...: all of the log since the window opened or the last
// Clear, also while a job runs (its output goes on into the log while the
// dialog is open).
void LogPanel::OnSaveLogClicked() {
  const std::wstring path = saver_.Choose(window_);
  if (path.empty()) return;  // cancelled
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  const DWORD error = LogSaver::Save(feed_.Store(), path);
  SetCursor(previous);
  if (error != 0 && wires_.ShowError)
    wires_.ShowError("The log could not be saved to " + Narrow(path) + ": " + SystemMessage(error), MB_ICONERROR);
}

// Copy and Select All act on the name field being edited, otherwise on the log.
HWND LogPanel::EditTarget() const {
  HWND focus = GetFocus();
  wchar_t kind[32] = L"";
  if (focus && IsChild(window_, focus)) GetClassNameW(focus, kind, static_cast<int>(std::size(kind)));
  return _wcsicmp(kind, L"Edit") == 0 ? focus : box_.Box();
}

void LogPanel::OnCopyClicked() { SendMessageW(EditTarget(), WM_COPY, 0, 0); }

void LogPanel::OnSelectAllClicked() {
  HWND target = EditTarget();
  if (target == box_.Box()) SetFocus(target);  // where the selection shows
  SendMessageW(target, EM_SETSEL, 0, -1);
}

// Edit > Clear Log: the only way the log ever shrinks; not while a job runs.
void LogPanel::OnClearLogClicked() {
  if (wires_.JobRunning && wires_.JobRunning()) return;
  blocks_.DropJoining();
  promptLast_ = 0;
  feed_.Clear();
  links_.Clear();
  contents_.Clear();
  Show();
  if (whenJoined_) std::exchange(whenJoined_, nullptr)();  // nothing waits to join now
}

// The box catches up first, so that the line can be selected in it.
void LogPanel::OnNextErrorClicked() {
  Show();
  if (GetFocus() == box_.Box() && contents_.OnLinkChosen(box_.Box(), feed_.View())) return;
  links_.OnNextErrorClicked(box_.Box(), box_.Length(), feed_.View());
}

void LogPanel::OnPreviousErrorClicked() {
  Show();
  links_.OnPreviousErrorClicked(box_.Box(), box_.Length(), feed_.View());
}

}  // namespace tolvane
