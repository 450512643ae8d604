// The bytes the test child writes for "out:N" / "err:N": byte i of the
// child's whole output, so that a lost, doubled or reordered piece shows.
#pragma once

#include <cstdint>

namespace tolvane {

inline char PatternByte(uint64_t Index) { return static_cast<char>(33 + (Index + Index / 97 + Index / 9973) % 90); }

}  // namespace tolvane
