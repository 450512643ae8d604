// PackStart: the start rules of a Pack, one job that makes an archive of
// the listed scripts, and whether a tool offers a list file for names that
// fit on no command line.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "runner/starts/JobPlan.h"
#include "runner/starts/JobRefusals.h"
#include "runner/JobRunnerListener.h"
#include "runner/starts/ToolFinder.h"

namespace tolvane {

class PackStart {
 public:
  PackStart(JobRefusals& Refusals, ToolFinder& Tools) : refusals_(Refusals), tools_(Tools) {}

  // Request.Script: the archive, with its extension; Request.Scripts: the
  // list's .qb files by their own names. No plan when it is refused (told).
  std::optional<JobPlan> Plan(const JobRequest& Request);

 private:
  bool OffersListFile(const std::string& Tool);

  JobRefusals& refusals_;
  ToolFinder& tools_;
  std::optional<std::pair<std::string, bool>> listFileOffered_;  // a tool, and whether it offers @LIST
};

}  // namespace tolvane
