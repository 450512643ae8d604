// Portable rules of the jobs: command lines, a job and its outcome, the name
// fields, the tool's names rule and its manifest, the tools the user trusts,
// the names of programs, an archive's listing.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "AppManifest.h"
#include "ArchiveListing.h"
#include "CommandLine.h"
#include "EditorCommand.h"
#include "FollowingField.h"
#include "FormText.h"
#include "Job.h"
#include "NameField.h"
#include "ProgramName.h"
#include "ToolNames.h"
#include "TrustedTools.h"
