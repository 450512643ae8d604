// ErrorLinks: the log's lines that name a place in an existing text file
// (LogErrors.h; a program is none, OpenedFile.h), shown underlined as links
// in the log's box, and the ways to them: a double-click on one or Enter
// with the caret on its line, F4 (the next) and Shift+F4 (the previous),
// each of which selects the line, scrolls it into view and opens the file
// at that line in the user's editor.
//
// Beside the log panel, which feeds it what it logs (Scan) and lets it mark
// what the box has been given (Mark, from LogBox's catch-up, while the box
// is not drawn). A relative name counts from the current folder when its
// line ends: the folder the job that wrote it runs in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/log/LogModel.h"

namespace tolvane {

// Units From to To of Box underlined, as the log shows a link (the box's
// selection is moved: the caller puts it back).
void UnderlineLink(HWND Box, LONG From, LONG To);

class ErrorLinks {
 public:
  // Opens Path at Line in the user's editor.
  using Opener = std::function<void(const std::string& Path, int Line)>;

  ErrorLinks() = default;
  ErrorLinks(const ErrorLinks&) = delete;
  ErrorLinks& operator=(const ErrorLinks&) = delete;

  void SetOpener(Opener Open) { open_ = std::move(Open); }

  // The lines View has ended since the last look.
  void Scan(const LogView& View);
  // The log was emptied.
  void Clear() {
    errors_.Clear();
    judged_.clear();
  }
  // Underlines the links the box (Length units of View, rebuilt or not since
  // the last call) now holds.
  void Mark(HWND Box, const LogView& View, LONG Length, bool Rebuilt);

  // A job starts; its errors so far, and the status bar after its failure
  // ("" when it wrote none).
  void JobStarts(const LogView& View) {
    errors_.JobStarts(View);
    judged_.clear();
  }
  std::string FailedStatus() const;
  const LogErrors& Errors() const { return errors_; }

  // A double-click in the box, or Enter in it: the link on the caret's line.
  void OnLinkChosen(HWND Box, const LogView& View);
  // F4, Shift+F4, the box holding Length units of View. A beep at the end.
  void OnNextErrorClicked(HWND Box, LONG Length, const LogView& View) { GoTo(Box, Length, View, errors_.Next()); }
  void OnPreviousErrorClicked(HWND Box, LONG Length, const LogView& View) {
    GoTo(Box, Length, View, errors_.Previous());
  }

 private:
  void GoTo(HWND Box, LONG Length, const LogView& View, const LoggedError* Error);
  // The existing text file Name names (relative to the current folder, or
  // absolute), "" when there is none or it is a program (OpenedFile.h):
  // "payload.exe:1: error" is no link, so neither F4 nor a click opens it.
  std::string TextFileOf(const std::string& Name);

  static constexpr std::size_t kJudgedKept = 1024;

  LogErrors errors_;
  std::uint64_t markFrom_ = 0;  // lines from here on may still lack their underline
  Opener open_;
  // The files judged since the job began, by full path: the path to open, or "".
  std::unordered_map<std::string, std::string> judged_;
};

}  // namespace tolvane
