// LogErrors: the lines of a tool's in the log that name a place in an
// existing file (ErrorLine.h) that the resolver accepts (ErrorLinks: a text
// file, never a program), which the log shows as links, F4 and Shift+F4
// step through, and a failed job's status counts. Portable: no Windows header.
//
// Lines are known by their numbers in the log's view (LogView::Line), which
// stay while a line is shown; a trim drops the errors of the lines it takes,
// a Clear all of them. Only lines that have ended are looked at: an ended
// line never changes, so each is judged once, and its file is resolved then,
// against the folder its job ran in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/log/ErrorLine.h"
#include "core/log/LogView.h"

namespace tolvane {

struct LoggedError {
  std::uint64_t Number = 0;  // the line's in the view
  ErrorLocation Where;       // as the line writes it
  std::string Path;          // the file's full path
};

class LogErrors {
 public:
  // The full path of the existing file a line names (relative to the job's
  // folder, or absolute); "" when there is none or it is no link's.
  using Resolver = std::function<std::string(const std::string& File)>;

  // The tool's lines View has ended since the last look.
  void Scan(const LogView& View, const Resolver& Resolve);
  // The log was emptied.
  void Clear();

  const std::deque<LoggedError>& All() const { return errors_; }
  // The first error on line Number or after it (All().end() when none).
  std::deque<LoggedError>::const_iterator From(std::uint64_t Number) const;
  // The error on line Number, or null.
  const LoggedError* OnLine(std::uint64_t Number) const;

  // A job starts: its errors are those of the lines from here on, and F4
  // goes to the first of them.
  void JobStarts(const LogView& View);
  // The job's errors so far, and the first of them (null when none).
  std::size_t JobCount() const;
  const LoggedError* JobFirst() const;

  // F4, Shift+F4: the error after (before) the one gone to last, which
  // becomes the one gone to; null at the end (start), which changes nothing.
  const LoggedError* Next();
  const LoggedError* Previous();
  // The user went to the error on line Number (a double-click, Enter).
  void GoneTo(std::uint64_t Number) { current_ = static_cast<std::int64_t>(Number); }

 private:
  std::deque<LoggedError> errors_;
  std::uint64_t scanned_ = 0;  // lines before this one have been looked at
  std::uint64_t jobFrom_ = 0;
  std::int64_t current_ = -1;  // the line gone to last; -1: before the first
};

}  // namespace tolvane
