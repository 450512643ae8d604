// The log tests' look at what a feed's store holds.
#pragma once

#include <string>
#include <string_view>

#include "LogFeed.h"

namespace tolvane {

// Everything Feed's store holds, in one string.
inline std::string Stored(const LogFeed& Feed) {
  std::string out;
  Feed.Store().CopyTo([&](std::string_view Piece) {
    out += Piece;
    return true;
  });
  return out;
}

}  // namespace tolvane
