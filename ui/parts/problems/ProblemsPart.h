// ProblemsPart: Job > Problems (Ctrl+Shift+M), a window of its own beside the
// main one with every error line of the last job or batch in a list view
// (file, line, message, the job), in the list's order (ProblemList.h). It
// fills as jobs end and empties when the next job or batch starts.
// Double-click or Enter on a row opens the file at its line in the user's
// editor; F4 and Shift+F4 in the list go to the next and the previous row
// and open it (in the main window they keep walking the log's errors, in
// the log's order); Esc closes the window.
//
// The list is virtual (LVS_OWNERDATA): rows are asked for as they show, so
// a batch of 300 failed scripts costs nothing until the list is looked at.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/log/LogModel.h"

namespace tolvane {

class ProblemsPart {
 public:
  static const char kTitle[];  // "Problems"
  enum : int { kList = 0x401 };
  struct Wiring {
    std::function<void(const std::string& Path, int Line)> OpenInEditor;
    HFONT Font = nullptr;  // the dialogs' font (owned by the window)
  };

  ProblemsPart() = default;
  ~ProblemsPart();
  ProblemsPart(const ProblemsPart&) = delete;
  ProblemsPart& operator=(const ProblemsPart&) = delete;

  void Attach(HWND Owner, Wiring Wires);

  // Job > Problems: the window shown and in front, the list focused.
  void OnProblemsClicked();
  // Job Id starts; a single job, or a batch's first, empties the list.
  // LinesEnded: the log's ended lines now (the job's output follows them,
  // unless it is kept apart until its end).
  void JobStarted(std::uint32_t Id, bool InBatch, bool Apart, std::uint64_t LinesEnded, std::string What);
  // Job Id has ended and its output is in the log: its error lines join the
  // list. LinesBefore: the log's ended lines before its end was logged.
  // A job beside others: its lines from LinesBefore to LinesAfter, once its
  // block has joined the log.
  void JobEnded(std::uint32_t Id, const LogErrors& Errors, const LogView& View, std::uint64_t LinesBefore,
                std::uint64_t LinesAfter = UINT64_MAX);
  // The batch is over; the status bar's text when it failed
  // (" Failed: 12 errors in 5 files."), "" when its jobs wrote no error line.
  std::string BatchEnded();

  const ProblemList& Problems() const { return problems_; }
  HWND Window() const { return window_; }
  HWND List() const { return list_; }

  // Its window's messages (OwnedWindow.h).
  LRESULT OnMessage(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);

 private:
  struct Running {
    std::uint64_t From = 0;  // its first line; for one kept apart: set at its end
    bool Apart = false;
    std::string What;
  };
  void Create();
  void Refill();
  void OnListActivated();                   // Enter, double-click
  void OnListKeyDown(WORD Key);             // F4, Shift+F4, Esc
  void OnListGetText(NMLVDISPINFOW& Info);  // a cell as it shows
  void GoTo(std::size_t Index);

  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  Wiring wires_;
  ProblemList problems_;
  std::map<std::uint32_t, Running> running_;
  bool inBatch_ = false;  // a batch has started a job: its problems are the list's
  std::wstring cell_;     // the text of the cell last asked for
};

}  // namespace tolvane
