// JobStarts: the start rules of each kind of job, before its tool runs: the
// name checks and refusals, the tool found (ToolFinder), each name as the
// tool can read it, the command line and the job's own files. Each gives a
// JobPlan, or tells why the job does not run (JobRefusals). Pack and
// Contents have theirs apart (PackStart.h, ContentsStart.h).
#pragma once

#include <optional>
#include <string>

#include "runner/batch/BackgroundLaunch.h"
#include "runner/starts/JobPlan.h"
#include "runner/starts/JobRefusals.h"
#include "runner/JobRunnerListener.h"
#include "runner/starts/PackStart.h"
#include "runner/starts/ToolFinder.h"

namespace tolvane {

class JobStarts {
 public:
  JobStarts(JobRefusals& Refusals, ToolFinder& Tools) : refusals_(Refusals), tools_(Tools), pack_(Refusals, Tools) {}

  // The job Request asks for; no plan when it does not run. Start-up's run
  // with an empty tool field runs nothing and says nothing.
  // OutputAtLaunch: a Decompile's plan has no Output; its tool's start makes
  // it (DecompileOutput).
  std::optional<JobPlan> Plan(const JobRequest& Request, bool OutputAtLaunch = false);
  // The text a Decompile of Request writes, named after its script QbName.
  static BackgroundLaunch::Output DecompileOutput(const JobRequest& Request, const std::string& QbName);

 private:
  std::optional<JobPlan> Startup(const JobRequest& Request);
  std::optional<JobPlan> Decompile(const JobRequest& Request, bool OutputAtLaunch);
  std::optional<JobPlan> Compile(const JobRequest& Request);
  std::optional<JobPlan> Unpack(const JobRequest& Request);

  JobRefusals& refusals_;
  ToolFinder& tools_;
  PackStart pack_;
};

}  // namespace tolvane
