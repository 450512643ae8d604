// For the window's own tests and benchmarks: the runner's pipe and its
// events (tests raise them as the pipe would), and how far the log's box has
// caught up. Not part of the interface for hosts.
#pragma once

#include <cstdint>

#include "ui/Form1.h"

namespace tolvane {

class Form1TestAccess {
 public:
  // The runner's pipe (the one single jobs use), and its events as the pipe raises them.
  static ShellPipe* Pipe(Form1& Form) { return Form.runner_.Pipe(); }
  static ShellPipeEvents& PipeEvents(Form1& Form) { return Form.runner_.PipeEvents(); }
  // Whether the log's box shows everything logged (it catches up in steps,
  // between which the window answers its user).
  static bool LogShown(const Form1& Form) { return Form.logPanel_.Shown(); }
  // How much the log holds (all of it, what the box shows or not), bytes of UTF-8.
  static std::uint64_t LoggedBytes(const Form1& Form) { return Form.logPanel_.LoggedBytes(); }
  // Output of jobs running beside others, kept until they end.
  static std::uint64_t LogKeptApart(const Form1& Form) { return Form.logPanel_.KeptApart(); }
};

}  // namespace tolvane
