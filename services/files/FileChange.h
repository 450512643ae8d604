// Putting a finished file in the place of a file the user has, and telling
// beforehand whether that changes anything.
//
// A job's tool writes beside the user's file (a temporary file, an Unpack's
// temporary folder); the finished file then takes the target's name in one
// rename within the folder. A target the user has made read-only is never
// replaced (Windows refuses to rename over it; Wine renames over it and the
// flag is gone with the old file). The old target goes to the Recycle Bin
// where its volume has one, so a replaced text the user had edited can be
// restored from there (Wine: the Unix home's trash, for files on its device,
// under $XDG_DATA_HOME/Trash or ~/.local/share/Trash when that folder
// exists; elsewhere Wine, like Windows without a bin, deletes it).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace tolvane {

// What putting Made in Target's place would do.
enum class FileChange {
  Creates,   // no file of Target's name yet
  Same,      // Target holds the very same bytes: nothing to do
  Replaces,  // Target exists and differs
};
FileChange CompareFiles(const std::wstring& Made, const std::wstring& Target);

bool IsReadOnlyFile(const std::wstring& Path);

// Puts Made in Target's place: 0, ERROR_FILE_READ_ONLY for a read-only
// Target (both then stay as they are), or the system's error code.
uint32_t PutInPlace(const std::wstring& Made, const std::wstring& Target);

// Target was replaced by a tool that writes it itself (a Compile's NAME.qb);
// OldCopy holds what it was, copied before the tool ran. The old file goes
// to the Recycle Bin under Target's name, as PutInPlace sends a replaced
// one: Target moves to Spare (a free name beside it), OldCopy to Target, and
// Spare is put in place. 0, or the system's error code (Target then holds
// the tool's file still, where it can).
uint32_t RecycleOldCopy(const std::wstring& OldCopy, const std::wstring& Target, const std::wstring& Spare);

// How long a file found in use is tried again: a process ended a moment ago
// (a tool whose job was stopped) may still hold it open, since ending a
// process and closing its handles are not one step.
constexpr int kInUseWaitMs = 2000;

// Runs Step until it succeeds or fails for another reason than the file
// being in use; 0 or the last error. Removing a file that is being removed
// (a handle to it still open) fails with "access denied" too.
template <typename Step>
uint32_t RetryWhileInUse(bool AccessDeniedMeansInUse, Step step) {
  for (int waited = 0;; waited += 10) {
    if (step()) return 0;
    const DWORD error = GetLastError();
    const bool inUse = error == ERROR_SHARING_VIOLATION || (AccessDeniedMeansInUse && error == ERROR_ACCESS_DENIED);
    if (!inUse || waited >= kInUseWaitMs) return error;
    Sleep(10);
  }
}

// File's bytes (up to 2 GB), or false and Why: the system's sentence for
// the error.
bool ReadWholeFile(const std::string& File, std::string& Bytes, std::string& Why);

}  // namespace tolvane
