// What the file list reads of a folder: the files a pattern matches, what a
// path given to open names, and whether a file is one the list shows. The
// list part only shows what this finds.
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

}  // namespace tolvane
