// JobPlan: a job as its start rules have made it, ready for its tool to
// start: the command line and the files the job owns until its end.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/jobs/JobRules.h"
#include "services/files/JobFiles.h"

namespace tolvane {

struct JobPlan {
  JobKind Kind = JobKind::Startup;
  JobCommand Command;
  // A Decompile's, the tool's standard output; a Pack's, the archive the
  // tool writes.
  std::unique_ptr<PendingFile> Output;
  std::unique_ptr<UnpackStaging> Staging;  // an Unpack's folder, the tool's current directory
  std::string Name;                        // what the job works on: the script's name, or the archive
  // A Pack's list file, or a Compile's copy of the NAME.qb its tool replaces.
  std::unique_ptr<PendingFile> Aside;
  std::size_t Scripts = 0;  // how many scripts a Pack packs
};

}  // namespace tolvane
