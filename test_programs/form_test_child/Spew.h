// The output of "form_test_child spew BYTES", shared with the tests that check it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tolvane {

// Numbered lines of 64 bytes each (LF-terminated), cut to exactly Bytes.
inline std::string SpewText(std::size_t Bytes) {
  std::string text;
  text.reserve(Bytes + 64);
  for (std::size_t line = 0; text.size() < Bytes; ++line) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "line %08zu of the test child's output, padded to 64 bytes ..\n", line);
    text.append(buf, 64);
  }
  text.resize(Bytes);
  return text;
}

// One line of Bytes, digits and spaces, without a line end.
inline std::string LongLine(std::size_t Bytes) {
  std::string text;
  text.reserve(Bytes + 16);
  for (std::size_t n = 0; text.size() < Bytes; ++n) text += std::to_string(n) + " ";
  text.resize(Bytes);
  return text;
}

}  // namespace tolvane
