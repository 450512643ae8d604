// The parts the main window is composed of; each owns its controls, their
// handlers and their state.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "CompileOnSave.h"
#include "DialogTemplate.h"
#include "EditorDialog.h"
#include "EditorPart.h"
#include "FileListPart.h"
#include "FormControls.h"
#include "InputLinePart.h"
#include "JobPagesPart.h"
#include "JobsAtOncePart.h"
#include "LogBox.h"
#include "LogFind.h"
#include "LogPanel.h"
#include "ProblemsPart.h"
#include "RecentFoldersMenu.h"
#include "ReplaceDialog.h"
#include "StatusBarPart.h"
