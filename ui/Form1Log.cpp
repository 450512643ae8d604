// Form1: what the runner tells of the jobs that is the log's: the tool's
// output and the runner's own red lines go to the log panel (LogPanel.h).
#include "ui/Form1.h"

namespace tolvane {

// The tool's bytes, decoded into the log (kept apart while the job runs
// beside others).
void Form1::JobOutput(JobId Id, const std::string& Bytes) {
  logPanel_.ToolOutput(Id, Bytes);
  inputLine_.ToolOutput(Id, Bytes);  // a prompt, then silence: the tool waits for input
}

// The runner's own red lines: a job that did not run, an error after a
// job's end.
void Form1::RunnerLine(const std::string& Line, const std::string& Status) {
  LogMessage(Line);
  if (!Status.empty()) SetStatusText(Status);
}

}  // namespace tolvane
