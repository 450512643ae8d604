// LogPanel: the log below the pages. It owns the rich-text box rtfOut (its
// LogBox), what has been logged (LogFeed: the store Save Log As writes and
// the view the box shows), the box's catch-up timer, the note of a reader's
// held place, and the log's commands: File > Save Log As..., Edit > Copy,
// Select All and Clear Log.
//
// Its way in: Message for the program's own (red) lines, ToolOutput for a
// tool's bytes. A job that runs beside others is kept apart (KeepApart,
// LogBlocks.h) and shown as one block when it ends (JobEnded). What it needs of the rest of the window comes through its
// Wiring: whether a job runs (Clear Log waits for its end), a box for an
// error, and where the held place's note is shown (the status bar).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "LogBlocks.h"
#include "LogBox.h"
#include "LogFeed.h"
#include "LogSaver.h"
#include "LogView.h"
#include "SystemCodePage.h"

class LogPanel {
 public:
  struct Wiring {
    std::function<bool()> JobRunning;
    std::function<void(const std::string& Text, UINT Icon)> ShowError;
    std::function<void(const std::string& Note)> ShowNote;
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
  // Job's output (StartLine first) is kept until it ends, then shown whole.
  void KeepApart(std::uint32_t Job, std::string StartLine) { blocks_.Open(Job, std::move(StartLine)); }
  // Job has ended: its block, if it was kept apart, then EndLine.
  void JobEnded(std::uint32_t Job, std::string_view EndLine);
  // Bytes kept for jobs still running (on the log's temporary files).
  std::uint64_t KeptApart() const { return blocks_.Kept(); }

  // Whether the box shows everything logged (it catches up in steps,
  // between which the window answers its user).
  bool Shown() const { return feed_.View().BoxCurrent(); }
  // How much the log holds (all of it, shown or not), bytes of UTF-8.
  std::uint64_t LoggedBytes() const { return feed_.Store().Size(); }

  UINT_PTR TimerId() const { return timerId_; }
  // The window's WM_TIMER for TimerId: the box catches up.
  void OnCatchUpTimer() { Show(); }
  // The Edit menu as it opens: Clear Log while no job runs, Copy while
  // something is selected (in the log, or in the name field being edited).
  void UpdateMenu(HMENU Menu) const;

  void OnSaveLogClicked();
  void OnCopyClicked();
  void OnSelectAllClicked();
  void OnClearLogClicked();

 private:
  void Show();
  HWND EditTarget() const;

  UINT_PTR timerId_;
  HWND window_ = nullptr;
  Wiring wires_;
  SystemCodePage ansi_;
  LogFeed feed_{ansi_};
  LogBlocks blocks_;
  LogBox box_;
  LogSaver saver_;
  std::string note_;
};
