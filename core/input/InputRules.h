// Portable rules of the input line: its history (Up and Down) and which
// running tools wait for input.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "core/input/InputHistory.h"
#include "core/input/InputWaits.h"
