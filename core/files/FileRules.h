// Portable rules for files: display names, patterns, open targets and the
// program's arguments.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "FileNames.h"
#include "ListedNames.h"
#include "NameFilter.h"
#include "OpenTarget.h"
#include "ProgramArguments.h"
#include "RecentFolders.h"
#include "SaveSettler.h"
#include "TextFold.h"
