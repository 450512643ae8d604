// ErrorLine: a tool's line that names a place in a file, as compilers write
// them. Portable: no Windows header.
//
// Recognised, each with an optional "tool: " first (qarn writes
// "qarn: level1.txt:3: unknown directive ..."):
//   FILE:LINE: text        FILE:LINE:COL: text      (gcc, qarn)
//   FILE(LINE): text       FILE(LINE,COL): text     (MSVC)
// The text may be empty. FILE may hold a drive's colon ("C:\mods\a.txt:3:")
// and parentheses ("copy (2).txt(4): ..."): the first place the pattern fits
// ends it. Whether FILE names an existing file is the caller's question.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

struct ErrorLocation {
  std::string File;  // as the line writes it
  int Line = 0;      // from 1
  int Column = 0;    // from 1; 0 when the line gives none
  std::string Text;  // what the line says after the place, blanks before it dropped

  bool operator==(const ErrorLocation& Other) const {
    return File == Other.File && Line == Other.Line && Column == Other.Column;
  }
};

// The place Line (UTF-8, without its line end) names, if it is of one of the
// forms above.
std::optional<ErrorLocation> ParseErrorLine(std::string_view Line);

// "level1.txt:3": how the status bar names a place.
std::string PlaceText(const ErrorLocation& Where);

// The status bar after a failed job whose output named Count places, the
// first First: " Failed: 1 error (level1.txt:3)." (" errors" from two on).
std::string FailedWithErrorsStatus(std::size_t Count, const ErrorLocation& First);

}  // namespace tolvane
