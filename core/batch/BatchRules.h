// Portable rules of a batch: the queue of its jobs, several at once, and the
// failures that a shared file explains.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "core/batch/BatchQueue.h"
#include "core/batch/SharingWatch.h"
