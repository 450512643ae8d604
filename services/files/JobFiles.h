// The files the jobs and the log write: a job's pending output, the Unpack's
// staging, the log's temporary file and its saving, and what a job left behind;
// the look at a file in the folder (ScriptLook.h) and what the list reads of
// a folder (FolderListing.h); a portable copy's settings
// file (SettingsFile.h) and the whole-file write they share (WholeFileWrite.h).
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "services/files/FileChange.h"
#include "services/files/folder/FolderListing.h"
#include "services/files/Leftovers.h"
#include "services/files/log/LogSaver.h"
#include "services/files/PendingFile.h"
#include "services/files/folder/ScriptLook.h"
#include "services/files/settings/SettingsFile.h"
#include "services/files/log/TempLogFile.h"
#include "services/files/UnpackStaging.h"
#include "services/files/settings/WholeFileWrite.h"
