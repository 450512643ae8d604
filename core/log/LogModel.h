// The log's model, portable: what the tool wrote decoded, kept in full, and the
// part the window's box shows.
//
// Other folders include this header, not the ones it gathers (its face in
// tools/layers.txt).
#pragma once

#include "core/log/LogBlocks.h"
#include "core/log/LogErrors.h"
#include "core/log/LogFeed.h"
#include "core/log/LogSearch.h"
#include "core/log/LogStore.h"
#include "core/log/LogView.h"
#include "core/log/OutputDecoder.h"
#include "core/log/ProblemList.h"
