// Helpers for building damaged and hostile files in tests.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "script_tool/include/qarn/formats.h"

namespace qarn::test {

inline void Store32(std::string& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void Store16(std::string& file, std::size_t at, std::uint16_t v) {
  file[at] = static_cast<char>(v & 0xFF);
  file[at + 1] = static_cast<char>(v >> 8);
}

// Makes the header of a compiled script or archive agree with its body again:
// body size, then checksum. Files shorter than a header are left alone.
inline void Reseal(std::string& file) {
  if (file.size() < 24) return;
  Store32(file, 16, static_cast<std::uint32_t>(file.size() - 24));
  std::uint32_t crc = Crc32(file.data() + 8, 12);
  crc = Crc32(file.data() + 24, file.size() - 24, crc);
  Store32(file, 20, crc);
}

inline std::string CompileOrDie(const std::string& text) {
  auto r = Compile(text);
  if (!r.ok) throw std::runtime_error("does not compile: " + r.problem.message);
  return r.value;
}

}  // namespace qarn::test
