// Portable rules of the input line: its history (Up and Down) and which
// running tools wait for input.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "InputHistory.h"
#include "InputWaits.h"
