// JobRefusals: how a job that was asked for and does not run says why: a
// box of the listener's for a job of its own, a red line inside a batch (a
// batch does not wait for the user at each refused name; the name then
// counts as failed), and whether it met a file another process held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/jobs/JobRules.h"
#include "runner/JobRunnerListener.h"
#include "runner/RunnerState.h"

namespace tolvane {

class JobRefusals {
 public:
  JobRefusals(JobRunnerListener& Listener, const RunnerState& State) : listener_(Listener), state_(State) {}

  // Why the job does not run; no job comes of it.
  std::nullopt_t Refuse(const std::string& Text);
  // A name field holding a device name: says so and runs nothing.
  bool DeviceNameRefused(const char* Field, const std::string& Text);
  // A file the tool cannot be given by a name it reads exactly (ToolNames.h).
  bool NameRefused(const toolnames::PassedName& Name);
  // The temporary file or folder could not be made (a folder without write
  // access, a missing one): the job does not run, and the log says why.
  std::nullopt_t NotWritable(const std::string& What, std::uint32_t SystemError);
  // The red line of a job that was to run and did not: a single job's status
  // bar says " Failed." with it (a batch's progress and its end keep the bar).
  void NotStarted(JobKind Kind, const std::string& Line);

  // Whether the job that did not start met a sharing violation; the batch
  // clears it before each start.
  bool SharingMet() const { return sharing_; }
  void SharingMet(bool Met) { sharing_ = Met; }

 private:
  JobRunnerListener& listener_;
  const RunnerState& state_;
  bool sharing_ = false;
};

}  // namespace tolvane
