// The files the jobs and the log write: a job's pending output, the Unpack's
// staging, the log's temporary file and its saving, and what a job left behind;
// the look at a file in the folder (ScriptLook.h) and what the list reads of
// a folder (FolderListing.h); a portable copy's settings
// file (SettingsFile.h) and the whole-file write they share (WholeFileWrite.h).
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "FileChange.h"
#include "FolderListing.h"
#include "Leftovers.h"
#include "LogSaver.h"
#include "PendingFile.h"
#include "ScriptLook.h"
#include "SettingsFile.h"
#include "TempLogFile.h"
#include "UnpackStaging.h"
#include "WholeFileWrite.h"
