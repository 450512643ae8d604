#include "ui/parts/log/InputLinePart.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "base/Base.h"
#include "ui/parts/FormControls.h"

namespace tolvane {

namespace {
// How often the cue looks at what waits while something does: the pipe
// writes at each of its ticks, 250 ms apart while the tool prints nothing.
constexpr UINT kWaitingPollMs = 250;
// Ctrl+Z as a character (the edit control would take it for Undo).
constexpr WPARAM kCtrlZ = 0x1A;
}  // namespace

const char InputLinePart::kReadyCue[] = "Enter sends the line to the tool; Ctrl+Z ends its input";
const char InputLinePart::kEndedCue[] = "the tool's input has ended";

std::string InputLinePart::WaitingCue(std::size_t Bytes) {
  return "waiting: " + std::to_string(Bytes) + " bytes not yet taken by the tool";
}

void InputLinePart::Attach(HWND Window, HWND Line, HWND Caption, Wiring Wires) {
  window_ = Window;
  line_ = Line;
  caption_ = Caption;
  wires_ = std::move(Wires);
  EnableWindow(line_, FALSE);
  // Both just made where the layout puts them.
  auto place = [Window](HWND Control) {
    RECT r{};
    GetWindowRect(Control, &r);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&r), 2);
    return PixelRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  if (caption_) Place(place(caption_), place(line_));
}

void InputLinePart::Place(const PixelRect& Caption, const PixelRect& Line) {
  captionPlace_ = Caption;
  linePlace_ = Line;
  FitCaptionToText();
}

// The caption's text measured in its font (a static draws it at its left
// edge, without margins).
void InputLinePart::FitCaptionToText() {
  if (!caption_ || !line_) return;
  const int width = TextExtentIn(caption_, Widen(ControlText(caption_))).cx;
  const CaptionRow row = FitCaption(captionPlace_, linePlace_, width);
  SetWindowPos(caption_, nullptr, row.Caption.Left, row.Caption.Top, row.Caption.Width, row.Caption.Height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(line_, nullptr, row.Field.Left, row.Field.Top, row.Field.Width, row.Field.Height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each change of the line's state is a call to the system, and under Wine a
// wait for its server, which every process of the prefix shares: in a batch
// of 300 scripts at 15 at once, switching the line off and on again for each
// job cost 0.9 ms a job on the window's thread. So the line is switched only
// when its state changes: on while any job's tool runs, off once none does.
void InputLinePart::JobStarted(JobId Id) {
  running_.push_back({Id, false});
  Answer(running_.back());
  if (!IsWindowEnabled(line_)) EnableWindow(line_, TRUE);
  ShowCue();
}

void InputLinePart::InputEnded(JobId Id) {
  for (Running& job : running_)
    if (job.Id == Id) job.Ended = true;
  if (Id != job_) return;
  ended_ = true;
  SetReadOnly(true);
  ShowCue();
}

// The line answers the last started of the jobs still running; when none
// runs it is disabled.
void InputLinePart::JobEnded(JobId Id) {
  waits_.Ended(Id);
  ShowTarget();
  if (Id == 0) running_.clear();
  running_.erase(std::remove_if(running_.begin(), running_.end(), [Id](const Running& Job) { return Job.Id == Id; }),
                 running_.end());
  if (Id != job_ && Id != 0) return;
  if (!running_.empty()) {
    Answer(running_.back());
    ShowCue();
    return;
  }
  job_ = 0;
  ended_ = false;
  StopTimer();
  if (GetFocus() == line_ && wires_.FocusElsewhere) wires_.FocusElsewhere();
  EnableWindow(line_, FALSE);
  ShowCue();
}

void InputLinePart::Answer(const Running& Job) {
  job_ = Job.Id;
  ended_ = Job.Ended;
  SetReadOnly(ended_);
}

void InputLinePart::SetReadOnly(bool ReadOnly) {
  if (readOnly_ == ReadOnly) return;
  readOnly_ = ReadOnly;
  SendMessageW(line_, EM_SETREADONLY, ReadOnly ? TRUE : FALSE, 0);
}

// The timer once: setting it again for each piece of output or each job
// would be a call to the system each time for a timer that runs already.
void InputLinePart::StartTimer() {
  if (timerOn_) return;
  timerOn_ = SetTimer(window_, timerId_, kWaitingPollMs, nullptr) != 0;
}

void InputLinePart::StopTimer() {
  if (!timerOn_) return;
  KillTimer(window_, timerId_);
  timerOn_ = false;
}

bool InputLinePart::CanEndInput() const { return Target() != 0 && wires_.TakesInput && wires_.TakesInput(Target()); }

void InputLinePart::ToolOutput(JobId Id, const std::string& Bytes) {
  if (Id == 0) return;
  waits_.Output(Id, Bytes, GetTickCount64());
  if (waits_.Watching()) StartTimer();
  ShowTarget();  // a tool that prints again waits no more
}

// A tool that has just begun to wait: the line answers the first of those
// that wait, and takes the keyboard unless another field has it (the user is
// typing there); from the log, a list or a button it moves.
void InputLinePart::LookForWaits() {
  const std::vector<std::uint32_t> begun = waits_.Look(GetTickCount64());
  if (begun.empty()) return;
  if (wires_.Waits)
    for (const JobId id : begun) wires_.Waits(id);
  ShowTarget();
  if (!IsWindowEnabled(line_)) {
    SetReadOnly(false);
    EnableWindow(line_, TRUE);
  }
  HWND focus = GetFocus();
  wchar_t kind[16] = L"";
  if (focus) GetClassNameW(focus, kind, 16);
  const bool typing = focus && focus != line_ && IsChild(window_, focus) && lstrcmpiW(kind, L"Edit") == 0;
  if (!typing && (!focus || IsChild(window_, focus) || focus == window_)) SetFocus(line_);
}

// The caption names the job an answer goes to while one waits, and the
// status bar says what it waits for.
void InputLinePart::ShowTarget() {
  const JobId target = waits_.First();
  if (target == shownTarget_) return;
  shownTarget_ = target;
  const std::string name = target != 0 && wires_.NameOf ? wires_.NameOf(target) : std::string();
  if (caption_) {
    SetControlText(caption_, InputWaits::Caption(name));
    FitCaptionToText();
  }
  if (target != 0 && wires_.ShowStatus) wires_.ShowStatus(InputWaits::StatusText(name));
}

bool InputLinePart::PreTranslateMessage(const MSG& Msg) {
  if (!line_ || Msg.hwnd != line_ || !IsWindowEnabled(line_)) return false;
  if (Msg.message == WM_KEYDOWN) {
    switch (Msg.wParam) {
      case VK_RETURN:
        OnInputLineEnter();
        return true;
      case VK_UP:
        OnInputLineUp();
        return true;
      case VK_DOWN:
        OnInputLineDown();
        return true;
      default:
        return false;
    }
  }
  if (Msg.message == WM_CHAR && Msg.wParam == kCtrlZ) {
    OnEndInputClicked();
    return true;
  }
  return false;
}

void InputLinePart::OnInputLineEnter() {
  if (SendText()) SetText(std::string());
}

void InputLinePart::OnInputLineUp() {
  if (const auto text = history_.Up(Text())) SetText(*text);
}

void InputLinePart::OnInputLineDown() {
  if (const auto text = history_.Down()) SetText(*text);
}

void InputLinePart::OnEndInputClicked() {
  if (!CanEndInput()) return;
  if (!Text().empty() && SendText()) SetText(std::string());
  const JobId target = Target();
  if (target != 0 && wires_.End(target)) {
    waits_.Answered(target);
    ShowTarget();
    if (target == job_) SetReadOnly(true);
  }
  ShowCue();
}

// The line's text to the tool, into the history and the log; false when the
// tool takes no input now. The tool gets well-formed UTF-8: an unpaired
// surrogate (an edit control holds any 16-bit units) goes as U+FFFD, and the
// log and the history show what was sent.
bool InputLinePart::SendText() {
  const std::string text = utf8::WellFormed(Text());
  const JobId target = Target();
  if (target == 0 || !wires_.Send || !wires_.Send(target, text)) return false;
  waits_.Answered(target);  // the next one that waits, if any, is answered next
  ShowTarget();
  history_.Add(text);
  if (wires_.Echo) wires_.Echo(target, text);
  ShowCue();
  return true;
}

std::string InputLinePart::Text() const { return ControlText(line_); }

// The caret at the end, where typing goes on.
void InputLinePart::SetText(const std::string& Text) {
  SetControlText(line_, Text);
  SendMessageW(line_, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

// The cue says what the tool has not taken yet, or that its input has
// ended; it is looked at again while something waits. Shown also while the
// line has the focus (where the user looks after Enter).
void InputLinePart::ShowCue() {
  const std::size_t waiting = job_ != 0 && wires_.Waiting ? wires_.Waiting(job_) : 0;
  std::string cue;
  if (waiting > 0)
    cue = WaitingCue(waiting);
  else if (ended_)
    cue = kEndedCue;
  else if (job_ != 0)
    cue = CanEndInput() ? kReadyCue : "";
  const std::wstring wide = Widen(cue);
  if (wide != cue_) {
    cue_ = wide;
    SendMessageW(line_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue_.c_str()));
    InvalidateRect(line_, nullptr, TRUE);  // the edit control does not paint a new cue by itself
  }
  if (waiting > 0 || waits_.Watching())
    StartTimer();
  else
    StopTimer();
}

}  // namespace tolvane
