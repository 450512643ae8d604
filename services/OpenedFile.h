// OpenedFile: a file the user's editor is to open, as the system will open
// it, and whether it is text: the Windows side of ProgramName.h's rule.
//
// The path is the one the system opens: made full by GetFullPathNameW (which
// drops trailing dots and blanks), without a "::$DATA", and in its long form
// (GetLongPathNameW: "PAYLOA~1.EXE" is payload.exe, "NOTES~1.TXT" may be
// notes.txt.exe's). It is text when that path names an existing file that is
// no program by its name (PATHEXT, ProgramName.h's list) and whose first
// bytes could be read and are no executable's. A file that cannot be read
// is not known to be text, and is treated as a program.
//
// Reading the first bytes costs one open and one read: about 60 us under
// Wine (bench_log's links), against 40 us for the look-up of the name alone.
#pragma once

#include <string>

namespace tolvane {

struct OpenedFile {
  std::string Path;   // as the system opens it; "" when the path cannot be made full
  bool Text = false;  // an existing file, no program by its name or its first bytes

  static OpenedFile Of(const std::string& Path);
};

}  // namespace tolvane
