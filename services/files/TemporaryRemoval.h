// Removing a temporary of Tolvane's (a job's ".tmp" file, an Unpack's
// ".unpack" folder, the log's temporary beside a saved log, or one that an
// ended Tolvane left): the entry of that name itself, never what it leads to.
//
// Anyone who may write the scripts folder can put a link of a temporary's
// name there (a symbolic link or junction to another folder, a link to a
// file), or the tool can turn its temporary into one. Removing by name would
// then clear the flags of, and delete, the files at the other end. So the
// entry is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), and every check
// and the removal go through that one handle:
//   - a link or junction (any reparse point) is removed itself, its target
//     untouched;
//   - a folder's files are removed only when the folder is a real one, each
//     of them checked the same way, and no link inside it is followed (its
//     real subfolders are kept: the tool makes none, and a folder that still
//     holds something stays);
//   - a file with other names (a hard link) loses this name only: its
//     read-only flag, which belongs to the file, is left as it is.
// Wine 8 follows links whatever the flag says (measured: the handle is the
// target's, and removing through it deleted the target; a link to a folder
// shows FILE_ATTRIBUTE_REPARSE_POINT by name, one to a file nothing at all).
// There the handle's final path, which is the target's, gives it away: an
// entry whose final path is not its folder's and its own name is left as it
// is (ERROR_STOPPED_ON_SYMLINK). The same check catches a folder that is
// swapped for a link while its files are removed.
#pragma once

#include <string>

namespace tolvane {

// Removes the temporary at Path (a full path): a file, or a folder with the
// files in it. True when nothing of that name is left (removed, or never
// there); false with the system's error code as the last error otherwise
// (ERROR_STOPPED_ON_SYMLINK: a link this system follows, left as it is; a
// file in use: ERROR_SHARING_VIOLATION or ERROR_ACCESS_DENIED, as for
// RetryWhileInUse).
bool RemoveTemporary(const std::wstring& Path);

}  // namespace tolvane
