// The ground every layer stands on: UTF-8 and UTF-16, and (on Windows) the
// handle owners, system paths and errors, system DLL lookup, and the time of
// day.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "base/Utf8.h"

#ifdef _WIN32
#include "base/SystemError.h"
#include "base/SystemFunction.h"
#include "base/SystemPaths.h"
#include "base/TimeOfDay.h"
#include "base/UniqueHandle.h"
#include "base/WinText.h"
#endif
