// The log's model, portable: what the tool wrote decoded, kept in full, and the
// part the window's box shows.
//
// Other folders include this header, not the ones it gathers.
#pragma once

#include "LogBlocks.h"
#include "LogErrors.h"
#include "LogFeed.h"
#include "LogSearch.h"
#include "LogStore.h"
#include "LogView.h"
#include "OutputDecoder.h"
#include "ProblemList.h"
