// OpenedFile: a file the user's editor is to open, as the system will open
// it, and whether it is text: the Windows side of ProgramName.h's rule.
//
// The path is the one the system opens: made full by GetFullPathNameW (which
// drops trailing dots and blanks), without a "::$DATA", and in its long form
// (GetLongPathNameW: "PAYLOA~1.EXE" is payload.exe, "NOTES~1.PS1" may be
// notes.ps1xml). It is text when that path names an existing file that is
// no program by its name (PATHEXT, ProgramName.h's list) and whose first
// bytes could be read and are no executable's. A file that cannot be read
// is not known to be text, and is treated as a program.
//
// The whole check costs about 175 us a file under Wine, against 6 us for
// the file's look-up by name alone (its open and read of four bytes are
// most of it), and 1.2 ms when the path holds a "~" and so is asked for its
// long form (bench_error_links).
#pragma once

#include <string>

namespace tolvane {

struct OpenedFile {
  std::string Path;   // as the system opens it; "" when the path cannot be made full
  bool Text = false;  // an existing file, no program by its name or its first bytes

  static OpenedFile Of(const std::string& Path);
};

}  // namespace tolvane
