// LogFeed: what is written to the log, on its way to the log's store (all of
// it, for Save Log As..., LogStore.h) and its view (what the box shows,
// LogView.h). Portable: no Windows header; the window shows the view in its
// box (LogBox.h).
//
// A tool's bytes are decoded first (OutputDecoder.h). The program's own lines
// end with CR LF and start on a line of their own: after tool text that did
// not end its line, a CR LF (or the LF of a CR it ended with) comes first.
// The end of a character the decoder holds back for the tool's next read is
// given up before such a line, so that the line never splits a character and
// the tool's text stays whole before it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/log/LogStore.h"
#include "core/log/LogView.h"
#include "core/log/OutputDecoder.h"

namespace tolvane {

class LogFeed {
 public:
  // Ansi must outlive the feed; File may be null (the store keeps the log in
  // memory).
  explicit LogFeed(const AnsiCodePage& Ansi, std::unique_ptr<LogStore::Medium> File = nullptr,
                   const LogView::Limits& Bounds = LogView::Limits())
      : decoder_(Ansi), store_(std::move(File)), view_(Bounds) {}

  // Bytes a tool wrote; false when they added no text (all held back).
  bool Tool(std::string_view Bytes);
  // One line of the program's (without its line end).
  void Message(std::string_view Line);
  // A line sent to the tool's input (without its line end), as a console
  // echoes it: after the tool's prompt, ending the line.
  void Input(std::string_view Line);
  // Empties the log; bytes held back are dropped.
  void Clear();

  const LogStore& Store() const { return store_; }
  LogView& View() { return view_; }
  const LogView& View() const { return view_; }

 private:
  bool Add(const std::string& Text, LogInk Ink);

  OutputDecoder decoder_;
  char last_ = '\n';  // the last byte logged ('\n' when none)
  LogStore store_;
  LogView view_;
};

}  // namespace tolvane
