// Portable rules of a batch: the queue of its jobs, several at once, and the
// failures that a shared file explains.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "BatchQueue.h"
#include "SharingWatch.h"
