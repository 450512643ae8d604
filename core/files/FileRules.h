// Portable rules for files: display names, patterns, open targets and the
// program's arguments.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "core/files/FileNames.h"
#include "core/files/ListedNames.h"
#include "core/files/NameFilter.h"
#include "core/files/OpenTarget.h"
#include "core/files/ProgramArguments.h"
#include "core/files/RecentFolders.h"
#include "core/files/SaveSettler.h"
#include "core/files/TextFold.h"
