// ProgramName: which name the system really starts or opens for a path, and
// whether a file is a program, by that name or by its first bytes.
// Portable: no Windows header (EditorLauncher asks the system for the rest:
// the full and long path, PATHEXT, the first bytes).
//
// The system drops trailing dots and blanks from a path's last part, and a
// "::$DATA" after it names the file's own data: "ed.bat.", "ed.bat " and
// "ed.bat::$DATA" all start ed.bat, which Windows runs under cmd.exe. So
// every check of a name (the tool's or the editor's batch file, a file the
// editor is to open) runs on StartedName, never on the text as typed.
//
// A program is anything the shell would run rather than show: a file whose
// extension is in PATHEXT or in kProgramExtensions, or whose first bytes are
// an executable's ("MZ" for Windows and DOS; "\x7F" "ELF" and "#!" for the
// Unix programs and scripts Wine starts). Measured under Wine 8: the shell's
// "edit" verb on a file whose kind has no edit verb runs the file itself, so
// payload.exe, payload.bat, an MZ file named mz.txt or payload.dat and an
// executable Unix script shell.dat all ran; a plain note.txt did not.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// The extensions that name a program whatever PATHEXT says (in lower case,
// with the dot): Windows' own .com .exe .bat .cmd, and the kinds the shell
// runs by their verbs (shortcuts, screen savers, installers, scripts).
extern const char* const kProgramExtensions[];

// Path as the system takes it: trailing dots and blanks and a "::$DATA"
// (any letter case) dropped from its end, over and over ("a.bat. ::$DATA ."
// is "a.bat").
std::string StartedName(std::string_view Path);

// The extension of Path's last part with its dot ("C:\\a.b\\x.txt": ".txt"),
// "" when that part has no dot.
std::string_view ExtensionOf(std::string_view Path);

// Whether StartedName(Path) is a program's name: its extension (after the
// last dot of its last part) is one of PathExt's (the PATHEXT variable's
// list, ";" between entries) or of kProgramExtensions, in any case; or it
// names a stream of a file ("notes.txt:run.exe": a colon after the drive's).
bool IsProgramName(std::string_view Path, std::string_view PathExt);

// Whether Head, a file's first bytes (two to four of them suffice), begins
// as an executable does.
bool IsProgramStart(std::string_view Head);

}  // namespace tolvane
