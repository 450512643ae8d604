// The ground every layer stands on: UTF-8 and UTF-16, and (on Windows) the
// handle owners, system paths and errors, system DLL lookup, and the time of
// day.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "Utf8.h"

#ifdef _WIN32
#include "SystemError.h"
#include "SystemFunction.h"
#include "SystemPaths.h"
#include "TimeOfDay.h"
#include "UniqueHandle.h"
#include "WinText.h"
#endif
