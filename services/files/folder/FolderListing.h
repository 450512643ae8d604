// What the window reads of a folder: the files a pattern matches, what a
// path given to open names, whether a file is one the list shows, whether a
// name is taken, and how the folder spells a file's name. The window's parts
// only show what this finds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/files/FileRules.h"

namespace tolvane {

// The ordinary files of Directory that Pattern matches, in the folder's
// order, added to Names; false when the folder cannot be read (none of them
// is no failure, and a failure after the first file ends the listing with
// what it has).
bool ListFolder(const std::string& Directory, const std::string& Pattern, std::vector<std::string>& Names);

// What Path opens (a folder, or a script or archive and its folder, the file
// by the name the folder spells it), or nothing and Problem: the message
// that says why not. A folder that cannot be listed is refused here, before
// anything changes.
std::optional<OpenTarget> ExamineOpenTarget(const std::string& Path, std::string& Problem);

// Whether Path is now a file the list shows (IsOrdinaryFile).
bool IsListedFile(const std::string& Path);

// Whether anything (a file or a folder) has the name Path.
bool PathExists(const std::string& Path);

// File of the current folder as the folder spells it ("Level1.QB" for
// "level1.qb"); empty when there is none (a folder of that name is none).
std::string SpelledInFolder(const std::string& File);

}  // namespace tolvane
