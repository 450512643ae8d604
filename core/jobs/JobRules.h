// Portable rules of the jobs: command lines, a job and its outcome, the name
// fields, the tool's names rule and its manifest, the tools the user trusts,
// the names of programs, an archive's listing.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "core/jobs/commands/AppManifest.h"
#include "core/jobs/ArchiveListing.h"
#include "core/jobs/commands/CommandLine.h"
#include "core/jobs/commands/EditorCommand.h"
#include "core/jobs/fields/FollowingField.h"
#include "core/jobs/fields/FormText.h"
#include "core/jobs/Job.h"
#include "core/jobs/fields/NameField.h"
#include "core/jobs/commands/ProgramName.h"
#include "core/jobs/commands/ToolNames.h"
#include "core/jobs/TrustedTools.h"
