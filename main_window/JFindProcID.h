#pragma once

#include <cstdint>
#include <string>

// Looks up every running process other than this program whose executable
// name begins with `sExeName` (case-insensitive) and returns the lowest of
// their ids, or 0 when none matches or the process list cannot be read. With
// `bKillIt` each match is ended with exit code 1 as soon as it is found;
// processes that cannot be opened or ended are passed over silently.
std::int32_t JFindProcID(const std::string& sExeName, bool bKillIt = false);
