// LogPanel: the log below the pages. It owns the rich-text box logBox (its
// LogBox), what has been logged (LogFeed: the store Save Log As writes and
// the view the box shows), the box's catch-up timer, the note of a reader's
// held place, the links of lines that name a place in a file (ErrorLinks),
// and the log's commands: File > Save Log As..., Edit > Copy, Select All,
// Clear Log, Job > Next Error and Previous Error.
//
// Its way in: Message for the program's own (red) lines, ToolOutput for a
// tool's bytes, Input for what was sent to the tool (blue). A job that runs
// beside others is kept apart (KeepApart, LogBlocks.h) and shown as one block
// when it ends (JobEnded); one that waits for input is shown so far at once
// (JobWaits), so that its prompt is seen before it is answered. What it needs of the rest of the window comes through its
// Wiring: whether a job runs (Clear Log waits for its end), a box for an
// error, and where the held place's note is shown (the status bar).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/parts/log/ContentsLog.h"
#include "ui/parts/log/ErrorLinks.h"
#include "services/files/JobFiles.h"
#include "ui/parts/log/LogBox.h"
#include "core/log/LogModel.h"
#include "services/SystemServices.h"

namespace tolvane {

class LogPanel {
 public:
  struct Wiring {
    std::function<bool()> JobRunning;
    std::function<void(const std::string& Text, UINT Icon)> ShowError;
    std::function<void(const std::string& Note)> ShowNote;
    // A link of the log chosen: its file opened at its line in the editor.
    std::function<void(const std::string& Path, int Line)> OpenInEditor;
    // A script name of a Contents table chosen ("level1.qb", ContentsLog.h).
    std::function<void(const std::string& Script)> PickScript;
    // Job's block has joined the log whole, its lines from LinesBefore to
    // LinesAfter (its errors are read from those lines now).
    std::function<void(std::uint32_t Job, std::uint64_t LinesBefore, std::uint64_t LinesAfter)> BlockJoined;
  };

  // TimerId: a timer id of the window's own, used for nothing else.
  explicit LogPanel(UINT_PTR TimerId) : timerId_(TimerId) {}
  LogPanel(const LogPanel&) = delete;
  LogPanel& operator=(const LogPanel&) = delete;

  // Before the window's controls are made: where the log is kept (a file of
  // the user's temporary folder, else memory) and how much the box holds.
  void Open(const LogView::Limits& Bounds, Wiring Wires);
  // Takes over Box, the rich-text box just made from the layout table in
  // Window, with the log's font at the height of Font.
  void Attach(HWND Window, HWND Box, HFONT Font);
  // The log's fixed-pitch font again at the height of Font (a new DPI).
  void UseFontLike(HFONT Font) { box_.UseFontLike(Font); }
  // The box now (a trim or Clear makes it again).
  HWND Box() const { return box_.Box(); }

  // A line of the program's, in red on a line of its own.
  void Message(std::string_view Text);
  // Bytes a tool wrote (job Job's: kept apart while it is).
  void ToolOutput(std::string_view Bytes) { ToolOutput(0, Bytes); }
  void ToolOutput(std::uint32_t Job, std::string_view Bytes);
  // Job's output (StartLine first) is kept until it ends, then joins the
  // log whole, in steps (LogBlocks.h).
  void KeepApart(std::uint32_t Job, std::string StartLine) { blocks_.Open(Job, std::move(StartLine)); }
  // Job is a Contents: its output is held until it ends, then shown as a
  // table of links (ContentsLog.h).
  void KeepForContents(std::uint32_t Job) { contents_.Hold(Job); }
  // Job has ended: its block, if it was kept apart (its table, for a
  // Contents), then EndLine. True when its block joins the log later, in
  // steps (Wiring::BlockJoined tells when it has).
  bool JobEnded(std::uint32_t Job, std::string_view EndLine);
  // Then once every ended block has joined the log (at once when none
  // waits); a later call, or ForgetWhenJoined, drops one not yet run.
  void WhenJoined(std::function<void()> Then);
  void ForgetWhenJoined() { whenJoined_ = nullptr; }
  // Bytes kept for jobs still running (on the log's temporary files).
  std::uint64_t KeptApart() const { return blocks_.Kept(); }
  // Job waits for input: if it is kept apart, what it has written so far
  // joins the log now under Line (LogBlocks::ShowSoFar).
  void JobWaits(std::uint32_t Job, std::string_view Line);
  // A line sent to the tool's input, after its prompt in an ink of its own.
  void Input(std::string_view Line);
  // The same for a line sent to Job: when Job is kept apart and its prompt
  // is not what the log ends with (another's came after it, or it was not
  // shown), the line goes under Heading, so that it cannot be read as the
  // answer to another's prompt.
  void Input(std::uint32_t Job, std::string_view Line, std::string_view Heading);

  // Whether the box shows everything logged (it catches up in steps,
  // between which the window answers its user).
  bool Shown() const { return feed_.View().BoxCurrent() && !blocks_.Joining(); }
  // How much the log holds (all of it, shown or not), bytes of UTF-8.
  std::uint64_t LoggedBytes() const { return feed_.Store().Size(); }
  // What is logged: the view the box shows and the saved log (Edit > Find...).
  const LogFeed& Feed() const { return feed_; }

  UINT_PTR TimerId() const { return timerId_; }
  // The window's WM_TIMER for TimerId: the box catches up.
  void OnCatchUpTimer() { Show(true); }
  // The Edit menu as it opens: Clear Log while no job runs, Copy while
  // something is selected (in the log, or in the name field being edited).
  void UpdateMenu(HMENU Menu) const;

  void OnSaveLogClicked();
  void OnCopyClicked();
  void OnSelectAllClicked();
  void OnClearLogClicked();

  // The log's links (ErrorLinks.h): a job starts, and the status bar after
  // its failure ("" when its output named no file's place); a double-click
  // in the box, Enter in it; Job > Next Error (F4), Previous Error
  // (Shift+F4). A name of a Contents table is picked by a click on it, and
  // by a double-click, Enter, or F4 while the box has the focus, on its line.
  void JobStarts() { links_.JobStarts(feed_.View()); }
  std::string FailedStatus() const { return links_.FailedStatus(); }
  const LogErrors& Errors() const { return links_.Errors(); }
  void OnLogDoubleClicked() { OnLinkChosen(); }
  void OnLogEnterPressed() { OnLinkChosen(); }
  void OnNextErrorClicked();
  void OnPreviousErrorClicked();

 private:
  // Turn: from the timer, which keeps to the box's turns (kBoxTurnMs); the
  // program's own lines show at once.
  void Show(bool Turn = false);
  void ShowSoon();
  void Later(LogInk Ink, std::string_view Text);
  void Join(double Seconds);
  void ArmCatchUp(UINT Ms);
  HWND EditTarget() const;
  void OnLinkChosen() {
    if (!contents_.OnLinkChosen(box_.Box(), feed_.View())) links_.OnLinkChosen(box_.Box(), feed_.View());
  }

  // Blocks of jobs beside others are shown at most this often: each showing
  // costs a catch-up and a repaint of the whole box, about 12 ms under Wine,
  // and eight jobs at once end some 30 times a second.
  static constexpr ULONGLONG kBlocksShownMs = 100;
  // A tool's output counts as flowing this long after its last read. While
  // it flows the box catches up from its timer, in turns of kFlowCatchUp
  // between the pipe's reads, and never inside a read: with a catch-up of
  // 100 ms inside each read of 384 KiB the tool waited on a full pipe for
  // the box, and the visible log took 3.3 MiB/s while the bare box took 4.8
  // (a 50 MB flood's job: 16.7 s). What the box has not reached when the
  // view is trimmed is then passed over, as at any trim: it is in the saved
  // log, and the note at the box's top says how much (LogView.h).
  static constexpr ULONGLONG kFlowingMs = 100;
  ULONGLONG flowingAt_ = 0;
  // While output flows or blocks join, the box takes a turn of kFlowCatchUp
  // at most this often, and the pipe (or the blocks) the time between: with
  // a turn after every read the box took 15 of the 17.7 s a 300 MB flood's
  // job took (bench_log).
  static constexpr ULONGLONG kBoxTurnMs = 100;
  ULONGLONG boxTurnAt_ = 0;
  // Bytes of an ended block given to the log between two looks at the
  // clock: about 2 ms (the log's append code takes some 8 ns a byte).
  static constexpr std::size_t kJoinPiece = 256 * 1024;
  bool catchUpArmed_ = false;  // the catch-up timer runs
  UINT catchUpMs_ = 0;         // at this period
  ULONGLONG shownAt_ = 0;

  UINT_PTR timerId_;
  HWND window_ = nullptr;
  Wiring wires_;
  std::function<void()> whenJoined_;
  SystemCodePage ansi_;
  LogFeed feed_{ansi_};
  LogBlocks blocks_;
  LogBox box_;
  ErrorLinks links_;
  ContentsLog contents_;
  LogSaver saver_;
  std::string note_;
  // The job kept apart whose prompt the log ends with (JobWaits); 0: none.
  std::uint32_t promptLast_ = 0;
};

}  // namespace tolvane
