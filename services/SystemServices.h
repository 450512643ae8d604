// What the jobs and the window ask of Windows: the settings, where the tool is
// and how it reads names, whether a tool of the folder is trusted, the code
// page, finding and ending processes, the folder picker and the file dialog,
// whether a file to open is text.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "services/shell/EditorLauncher.h"
#include "services/shell/FileDialog.h"
#include "services/shell/FolderPicker.h"
#include "services/FolderWatch.h"
#include "services/processes/ProcessFinder.h"
#include "services/shell/OpenedFile.h"
#include "services/Settings.h"
#include "services/SystemCodePage.h"
#include "services/tool/ToolLookup.h"
#include "services/tool/ToolTrust.h"
