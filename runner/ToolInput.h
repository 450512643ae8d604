// ToolInput: the running tools' standard input, as a console gives it. The
// writes never wait for the tool: what it has not taken yet waits in its
// pipe's queue, however much that is. Each names its job, and does nothing
// (false) unless that job's tool runs and its input is open.
#pragma once

#include <cstddef>
#include <string>

#include "runner/JobRunnerListener.h"
#include "runner/JobSlot.h"
#include "runner/RunnerState.h"

namespace tolvane {

class ToolInput {
 public:
  ToolInput(const JobSlots& Slots, JobRunnerListener& Listener, const RunnerState& State)
      : slots_(Slots), listener_(Listener), state_(State) {}

  // Line and a line end (CR LF, as a console sends Enter) for the tool.
  bool Send(JobId Id, const std::string& Line);
  // The end of the input (Ctrl+Z at a console): the tool reads end of file
  // once it has taken what was sent before; JobInputEnded tells when.
  bool End(JobId Id);
  // Whether Send and End would do something now.
  bool Takes(JobId Id);
  // Bytes sent to job Id's tool that it has not taken yet.
  std::size_t Waiting(JobId Id) const;

  // An input that is to end closes once nothing sent waits any more; till
  // then the runner's timer (kEndInputTimer) looks again.
  void CloseOnceTaken();
  // The tool of the slot takes no more input.
  void Close(JobSlot& Of);

 private:
  const JobSlots& slots_;
  JobRunnerListener& listener_;
  const RunnerState& state_;
};

}  // namespace tolvane
