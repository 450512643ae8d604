// How arg_echo writes text: controls and bytes above 0x7E as \xNN, so every
// argument stays on its own line of plain ASCII whatever its code page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tolvane {

inline std::string Escaped(std::string_view Bytes) {
  std::string out;
  for (const char byte : Bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace tolvane
