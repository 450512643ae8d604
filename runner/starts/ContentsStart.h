// ContentsStart: the start rules of Contents, the tool's listing of the
// UnPack page's archive (tool -p l ARCHIVE).
#pragma once

#include <optional>

#include "runner/starts/JobPlan.h"
#include "runner/starts/JobRefusals.h"
#include "runner/JobRunnerListener.h"
#include "runner/starts/ToolFinder.h"

namespace tolvane {

// Request.Script: the archive as the field names it, which the tool reads
// in the current folder, where it runs. No plan when it is refused (told).
std::optional<JobPlan> ContentsStart(const JobRequest& Request, JobRefusals& Refusals, ToolFinder& Tools);

}  // namespace tolvane
