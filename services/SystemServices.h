// What the jobs and the window ask of Windows: the settings, where the tool is
// and how it reads names, whether a tool of the folder is trusted, the code
// page, finding and ending processes, the folder picker and the file dialog,
// whether a file to open is text.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "EditorLauncher.h"
#include "FileDialog.h"
#include "FolderPicker.h"
#include "FolderWatch.h"
#include "JFindProcID.h"
#include "OpenedFile.h"
#include "Settings.h"
#include "SystemCodePage.h"
#include "ToolLookup.h"
#include "ToolTrust.h"
