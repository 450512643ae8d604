// The name fields' texts as a user types them. Portable: no Windows header.
//
// A job adds its extension to a name field's text (".qb" for the script to
// decompile, ".txt" for the text file it writes and for the script to
// compile). A user who types the whole file name, "level1.qb", means that
// file, not "level1.qb.qb"; so a text that already ends with the extension,
// in any case, is used without it.
//
// A device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, and the console's
// CONIN$ and CONOUT$) names no file in any folder, with or without an
// extension: "NUL.txt" would swallow a decompiled script, "CON" would write
// it to a console nobody sees. Such a name is refused before anything runs.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Text without a trailing Extension (".qb"), compared without regard to the
// case of ASCII letters; any other text as it is.
std::string NameAsTyped(const std::string& Text, std::string_view Extension);

// The text a name field shows for the file Name + Extension, which the job
// reads back as exactly that file: Name as it is, or, when Name itself ends
// with Extension (the file "a.qb.qb", Name "a.qb"), the whole file name, so
// that NameAsTyped drops only the one Extension the job adds again.
// NameAsTyped(FieldTextFor(Name, E), E) == Name for every Name.
std::string FieldTextFor(const std::string& Name, std::string_view Extension);

// The same name carried over to a field whose job adds Extension, from Text,
// a file name or another field's text, which names it for the extension From:
// FieldTextFor(NameAsTyped(Text, From), Extension). The file a.txt.qb (From
// ".qb") gives "a.txt" for ".qb" and "a.txt.txt" for ".txt".
std::string FieldTextFrom(const std::string& Text, std::string_view From, std::string_view Extension);

// Whether the last part of Name (after any folder) is a device name: the
// part up to its first dot, trailing blanks and a trailing colon ignored,
// is one of the device names in any case ("nul", "Com3.txt", "lpt1 .qb",
// "sub\aux", "CON:"). The superscript digits that Windows also takes after
// COM and LPT (COM¹, in UTF-8) count too.
bool IsDeviceName(std::string_view Name);

// The message box text that refuses a device name in Field ("txt file name").
std::string DeviceNameRefusal(const std::string& Field, const std::string& Name);

// A change of folder: whether a name field's text goes. A field that named
// a file of the old folder is emptied (a Decompile after File > Recent
// Folders ran on with the old folder's "level1" and failed with the tool's
// "cannot open"), unless the user typed that name and the new folder has
// the file too. A name of no file there (a text still to be made) stays.
bool EmptiedByFolderChange(bool Picked, bool InOldFolder, bool InNewFolder);

// Whether the tool field names no program at all: empty, or blanks only.
// cmd.exe then runs nothing and may still end with exit code 0 (Wine's does,
// after creating its redirection target), which a job would take for the
// tool's success, and a Decompile would put an empty file in place of
// NAME.txt; so the jobs that go through cmd.exe refuse it.
bool NamesNoProgram(std::string_view ToolField);
extern const char kNoToolRefusal[];

}  // namespace tolvane
