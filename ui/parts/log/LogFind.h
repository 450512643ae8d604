// LogFind: Edit > Find... (Ctrl+F), Find Next (F3) and Find Previous
// (Shift+F3) in the log, beside the log panel (LogPanel.h).
//
// The find box is the system's (FindTextW of comdlg32, loaded from the
// system folder when first asked for): modeless, so its messages go through
// PreTranslateMessage (IsDialogMessage), and it tells its owner through the
// registered FINDMSGSTRING message, which the window hands to
// OnFindMessage.
//
// The search runs over the whole log in order: the part the box no longer
// shows (a trimmed box, LogView.h: the saved log's first lines, searched in
// the saved log, LogSearch.h), then what the box shows, and round again. A
// match in the box is selected and scrolled into view; one in the part not
// shown is told in the status bar by its line in the saved log ("Found
// "needle" in the part not shown: line 12,345 of the saved log."), which
// File > Save Log As... writes out, and the next search goes on from there.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/log/LogModel.h"

namespace tolvane {

class LogFind {
 public:
  struct Wiring {
    std::function<HWND()> Box;                           // the log's box now (a trim makes it again)
    std::function<const LogFeed&()> Feed;                // what is logged: the view and the saved log
    std::function<void(const std::string&)> ShowStatus;  // the status bar's text
  };

  LogFind() = default;
  LogFind(const LogFind&) = delete;
  LogFind& operator=(const LogFind&) = delete;

  void Attach(HWND Window, Wiring Wires);
  // The registered message the find box sends its owner.
  UINT Message() const { return message_; }
  HWND Dialog() const { return dialog_; }
  // The find box's keyboard (Tab, Enter, Esc, its mnemonics). True when handled.
  bool PreTranslateMessage(MSG& Msg);

  // Edit > Find...: opens the find box, or brings it to the front.
  void OnFindClicked();
  // F3 (Down) and Shift+F3: the next match, or the find box while nothing
  // has been looked for.
  void OnFindNextClicked(bool Down);
  // The find box's message: Find Next pressed, or the box closed.
  void OnFindMessage();

  // What the search is on, as the status bar says it.
  static std::string FoundHiddenText(const std::string& Wanted, std::uint64_t Line);
  static std::string NotFoundText(const std::string& Wanted);

 private:
  void Search(bool Down);
  void Tell(const std::string& Status);

  HWND window_ = nullptr;
  Wiring wires_;
  UINT message_ = 0;
  HWND dialog_ = nullptr;
  wchar_t wanted_[256] = L"";
  FINDREPLACEW request_{};
  // Where the last match in the part not shown began (units of the saved
  // log), while the search is there.
  std::optional<std::uint64_t> hiddenAt_;
  bool told_ = false;  // the status bar shows a text of the search
};

}  // namespace tolvane
