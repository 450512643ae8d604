// Whole-file reading and replacing, the only places qarn touches the file system.
#pragma once

#include <string>

namespace qarn {

// Reads a regular file whole. On failure returns false and sets `error` to a
// phrase such as "cannot open: no such file".
bool ReadWholeFile(const std::string& path, std::string& data, std::string& error);

// Writes `data` to a new temporary file in the directory of `path`, then
// renames it over `path`; on failure nothing is left behind and `path` is as
// it was.
bool SaveFile(const std::string& path, const std::string& data, std::string& error);

// The part of `path` after its last directory separator (and, on Windows, drive colon).
std::string BaseName(const std::string& path);
// The part of `path` up to and including its last separator; empty for a plain name.
std::string DirPart(const std::string& path);

}  // namespace qarn
