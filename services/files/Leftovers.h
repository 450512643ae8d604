// Temporary files and folders that a Tolvane which ended without cleaning up
// (ended from outside, a crash, a power cut) left in a scripts folder.
//
// A job's temporary file (".tolvane-<pid>-<n>.tmp") or an Unpack's folder
// (".tolvane-<pid>-<n>.unpack") is named after the process that made it. One
// whose process no longer runs belongs to no one and is removed when a
// Tolvane opens the folder (start-up, Open Folder, a drop). One whose process
// still runs is kept: that Tolvane may be writing it. (A process id used
// again by some other program keeps its file until that program ends; that
// errs on the side of leaving a file.) What is removed is the entry of that
// name itself (TemporaryRemoval.h): a link or junction named as a leftover is
// removed, never followed, and a folder's files only when it is a real one.
#pragma once

#include <string>

namespace tolvane {

// Removes the leftovers in Folder (UTF-8).
void RemoveLeftovers(const std::string& Folder);

}  // namespace tolvane
