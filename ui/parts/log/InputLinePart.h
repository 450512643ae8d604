// InputLinePart: the input line under the log (inputLine, captioned "Input:" by
// inputLabel), through which the user answers the running tool: Enter sends the
// line to the tool's standard input (the log shows it in an ink of its own),
// Up and Down recall what was sent while the window is open
// (InputHistory.h), Ctrl+Z in the line or Job > End Input (the window's
// Ctrl+Shift+Z) ends the tool's input, so a tool waiting for a line reads
// end of file and takes its default.
//
// The line is enabled while a job's tool runs (beside others: it sends to
// the last started of those still running), read-only once that tool's
// input has ended, and disabled while none runs. The part never touches the pipe: it
// asks the window's runner through its Wiring. A tool that does not read
// never holds up the window: what it has not taken waits in the runner's
// queue, and the line's cue says how much ("waiting: 1048576 bytes not yet
// taken by the tool").
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/input/InputRules.h"
#include "runner/JobRunner.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

class InputLinePart {
 public:
  struct Wiring {
    // The runner's (JobRunner.h) SendInput, EndInput, TakesInput, InputWaiting.
    std::function<bool(JobId Id, const std::string& Line)> Send;
    std::function<bool(JobId Id)> End;
    std::function<bool(JobId Id)> TakesInput;
    std::function<std::size_t(JobId Id)> Waiting;
    // A line sent to job Id, for the log.
    std::function<void(JobId Id, const std::string& Line)> Echo;
    // Job Id has just begun to wait for input (its prompt is for the log).
    std::function<void(JobId Id)> Waits;
    // The line is disabled while it has the focus: where the keyboard goes.
    std::function<void()> FocusElsewhere;
    // What job Id works on ("level1"), for the caption and the status bar.
    std::function<std::string(JobId Id)> NameOf;
    // A tool waits for input: the status bar's text (InputWaits.h).
    std::function<void(const std::string& Status)> ShowStatus;
  };

  // The cue of an empty line while its tool takes input and nothing waits.
  static const char kReadyCue[];
  static const char kEndedCue[];
  // "waiting: N bytes not yet taken by the tool"
  static std::string WaitingCue(std::size_t Bytes);

  // TimerId: a timer id of the window's own, used for nothing else.
  explicit InputLinePart(UINT_PTR TimerId) : timerId_(TimerId) {}
  InputLinePart(const InputLinePart&) = delete;
  InputLinePart& operator=(const InputLinePart&) = delete;

  // Takes over the line Line of Window, and its caption Caption, just made
  // from the layout table.
  void Attach(HWND Window, HWND Line, HWND Caption, Wiring Wires);
  // Where the layout puts the caption and the line (at each size and DPI):
  // the caption takes the width of its text, the line the rest of the row
  // (FitCaption), so "Input (a_long_level_name):" shows whole.
  void Place(const PixelRect& Caption, const PixelRect& Line);
  // Bytes job Id's tool printed: a prompt followed by a second of silence
  // waits for input (InputWaits.h). The line then answers that tool: its
  // caption names it, the status bar says so, and the line takes the
  // keyboard unless the user is typing in another field.
  void ToolOutput(JobId Id, const std::string& Bytes);

  // Job Id's tool runs: the line sends to it.
  void JobStarted(JobId Id);
  // Job Id's input has ended (the runner tells): the line becomes read-only.
  void InputEnded(JobId Id);
  // Job Id is over: the line is disabled.
  void JobEnded(JobId Id);

  // Enter, Up, Down and Ctrl+Z in the line (the window's loop offers each
  // message first, after its shortcuts): true when handled.
  bool PreTranslateMessage(const MSG& Msg);
  // Whether Job > End Input can be chosen.
  bool CanEndInput() const;

  UINT_PTR TimerId() const { return timerId_; }
  // The window's WM_TIMER for TimerId: the cue follows what still waits,
  // and a look for tools that wait for input.
  void OnWaitingTimer() {
    LookForWaits();
    ShowCue();
  }

  void OnInputLineEnter();
  void OnInputLineUp();
  void OnInputLineDown();
  // Ctrl+Z in the line, and Job > End Input: what the line holds is sent
  // first, then the input ends.
  void OnEndInputClicked();

 private:
  std::string Text() const;
  void SetText(const std::string& Text);
  void ShowCue();
  bool SendText();
  // The job the line answers: the first that waits for input, else the last started.
  JobId Target() const { return waits_.First() != 0 ? waits_.First() : job_; }
  void LookForWaits();
  void ShowTarget();
  void FitCaptionToText();
  // A job whose tool runs, and whether its input has ended.
  struct Running {
    JobId Id = 0;
    bool Ended = false;
  };
  // The line sends to Job from now on.
  void Answer(const Running& Job);
  void SetReadOnly(bool ReadOnly);
  void StartTimer();
  void StopTimer();

  UINT_PTR timerId_;
  HWND window_ = nullptr;
  HWND line_ = nullptr;
  HWND caption_ = nullptr;
  Wiring wires_;
  JobId job_ = 0;  // the job whose tool the line sends to; 0: none
  bool ended_ = false;
  std::vector<Running> running_;  // in the order they started
  bool readOnly_ = false;         // as the line was last set
  bool timerOn_ = false;
  std::wstring cue_;
  InputHistory history_;
  InputWaits waits_;
  JobId shownTarget_ = 0;  // the job the caption names
  PixelRect captionPlace_{}, linePlace_{};  // the layout's, before the caption is fitted
};

}  // namespace tolvane
