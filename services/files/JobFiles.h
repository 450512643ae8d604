// The files the jobs and the log write: a job's pending output, the Unpack's
// staging, the log's temporary file and its saving, and what a job left behind;
// and the look at a file in the folder (ScriptLook.h).
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "FileChange.h"
#include "Leftovers.h"
#include "LogSaver.h"
#include "PendingFile.h"
#include "ScriptLook.h"
#include "TempLogFile.h"
#include "UnpackStaging.h"
