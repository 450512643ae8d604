// The parts the main window is composed of; each owns its controls, their
// handlers and their state.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "ui/parts/list/CompileOnSave.h"
#include "ui/parts/DialogTemplate.h"
#include "ui/parts/jobs/BatchPart.h"
#include "ui/parts/jobs/EditorDialog.h"
#include "ui/parts/jobs/EditorPart.h"
#include "ui/parts/list/FileListPart.h"
#include "ui/parts/FormControls.h"
#include "ui/parts/log/InputLinePart.h"
#include "ui/parts/jobs/JobPagesPart.h"
#include "ui/parts/jobs/JobsAtOncePart.h"
#include "ui/parts/jobs/JobsPart.h"
#include "ui/parts/log/LogBox.h"
#include "ui/parts/log/LogFind.h"
#include "ui/parts/log/LogPanel.h"
#include "ui/parts/problems/ProblemsPart.h"
#include "ui/parts/list/RecentFoldersMenu.h"
#include "ui/parts/diff/ReplaceDialog.h"
#include "ui/parts/StatusBarPart.h"
