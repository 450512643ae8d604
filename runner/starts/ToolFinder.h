// ToolFinder: the tool a job runs, as the jobs start it: found beside
// Tolvane.exe, on the PATH or in the current folder (ToolLookup.h), asked
// for before one that came with the folder runs (ToolTrust.h), and the code
// page it reads its command line in.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/jobs/JobRules.h"
#include "runner/starts/JobRefusals.h"
#include "runner/JobRunnerListener.h"
#include "runner/RunnerState.h"
#include "services/SystemServices.h"

namespace tolvane {

class ToolFinder {
 public:
  ToolFinder(JobRunnerListener& Listener, JobRefusals& Refusals, RunnerState& State)
      : listener_(Listener), refusals_(Refusals), state_(State) {}

  // Where the user's trust in the tools that came with a folder is kept.
  // Without it every such tool is asked for at every job, and nothing is kept.
  void KeepTrustIn(const SettingsStore& Store, const std::string& AppName) { trust_.emplace(Store, AppName); }

  // The tool named by ToolText by full path; empty, after a red line that
  // says why (and Kind's status), when it cannot be run.
  std::string Find(const std::string& ToolText, JobKind Kind);
  // Whether the tool at Path, found only in the current folder, may run.
  bool FolderToolAllowed(const std::string& Path, JobKind Kind);
  // The code page the tool at Path reads its command line in.
  unsigned CodePageOf(const std::string& Path);
  // A batch reads its tool's manifest once, afresh for each batch.
  void BatchBegins() { batchCodePage_.reset(); }

 private:
  JobRunnerListener& listener_;
  JobRefusals& refusals_;
  RunnerState& state_;
  std::optional<ToolTrust> trust_;
  std::optional<std::pair<std::string, unsigned>> batchCodePage_;  // the batch's tool and its code page
};

}  // namespace tolvane
