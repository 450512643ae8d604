// The text log_spew_child writes, for benchmarks that feed the same text
// directly: numbered lines of Line bytes each with their CR LF, cut to Bytes.
#pragma once

#include <cstdio>
#include <string>

namespace tolvane {

inline std::string LogSpewText(std::size_t Bytes, std::size_t Line) {
  std::string text;
  text.reserve(Bytes + Line);
  for (std::size_t n = 0; text.size() < Bytes; ++n) {
    char head[32];
    const int len = std::snprintf(head, sizeof head, "line %08zu ", n);
    std::string row(head, static_cast<std::size_t>(len));
    row.resize(Line - 2, '.');
    text += row;
    text += "\r\n";
  }
  text.resize(Bytes);
  return text;
}

}  // namespace tolvane
