// The live handles of this process, found by probing handle values: the
// system's own count (GetProcessHandleCount) is a stub under Wine.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvane {

// Calls Visit(value, flags) for every live handle, lowest value first, with
// its GetHandleInformation flags. Handle values are handed out low first, so
// the table ends where a run of 4096 values is unused.
template <typename Visitor>
void ForEachHandle(Visitor&& Visit) {
  uintptr_t lastUsed = 0;
  for (uintptr_t value = 4; value < lastUsed + 4 * 4096; value += 4) {
    DWORD flags = 0;
    if (!GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) continue;
    lastUsed = value;
    Visit(value, flags);
  }
}

}  // namespace tolvane
