// ProblemList: every error line of the last job or batch (Job > Problems),
// gathered from the log's errors (LogErrors.h) as each job ends, in the
// list's order: by file (letter case ignored, as the file system compares
// names), then line and column, then as written. F4 and Shift+F4 in the list
// walk that order. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/log/LogErrors.h"
#include "core/log/LogView.h"

namespace tolvane {

struct Problem {
  std::string Path;     // the file's full path
  std::string File;     // as the line names it
  int Line = 0;         // from 1
  int Column = 0;       // from 1; 0: none given
  std::string Message;  // what the line says after the place
  std::string Job;      // the job that wrote it: "Compile level1"
};

class ProblemList {
 public:
  // The next job or batch starts.
  void Clear();
  // Job's error lines: those of Errors on View's lines from From on (the
  // job's output, ended).
  void AddJob(const LogErrors& Errors, const LogView& View, std::uint64_t From, const std::string& Job,
              std::uint64_t To = UINT64_MAX);
  void Add(Problem Added);

  const std::vector<Problem>& All() const { return problems_; }
  std::size_t FileCount() const;

  // F4, Shift+F4: the problem after (before) the current one, which becomes
  // current; none at the end (start), which changes nothing.
  std::optional<std::size_t> Next();
  std::optional<std::size_t> Previous();
  // The user went to problem Index (a double-click, Enter).
  void GoneTo(std::size_t Index) { current_ = Index; }
  std::optional<std::size_t> Current() const { return current_; }

 private:
  std::vector<Problem> problems_;
  std::optional<std::size_t> current_;
};

// The status bar after a failed batch whose jobs wrote Errors error lines
// naming Files files: " Failed: 12 errors in 5 files." (" 1 error in 1 file").
std::string FailedProblemsStatus(std::size_t Errors, std::size_t Files);

}  // namespace tolvane
