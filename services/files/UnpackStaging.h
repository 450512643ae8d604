// The folder an Unpack's tool extracts into, kept apart from the user's
// files until the job has succeeded.
//
// The tool extracts every script of an archive into its current directory,
// replacing files of the same names as it goes: a tool that fails halfway,
// or is stopped, would leave some of the user's scripts replaced and others
// not. It runs instead in a temporary folder made inside the folder the files
// belong in (".tolvane-<pid>-<n>.unpack", which the file list never shows);
// once it has succeeded, Scan tells what the files would change, and Commit
// moves them in, each as a finished file takes its target's place
// (FileChange.h: the old one to the Recycle Bin, never over a read-only one).
// The destructor removes the folder and whatever is still in it, so a failed,
// stopped or refused Unpack leaves the folder as it was (TemporaryRemoval.h:
// a link found there, the tool's or anyone's, is never followed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/files/FileChange.h"

namespace tolvane {

class UnpackStaging {
 public:
  // Makes the temporary folder inside Folder (UTF-8, a full path).
  explicit UnpackStaging(const std::string& Folder);
  ~UnpackStaging();
  UnpackStaging(const UnpackStaging&) = delete;
  UnpackStaging& operator=(const UnpackStaging&) = delete;

  // The temporary folder by full path: the tool's current directory.
  const std::string& Path() const { return path_; }
  // 0, or why the folder could not be made (the system's error code).
  uint32_t Error() const { return error_; }

  // What the extracted files would do to the folder.
  struct Plan {
    std::size_t Replaced = 0;  // existing files that would change
    std::string ReadOnly;      // the first of them the user made read-only, or empty
  };
  Plan Scan();
  // Moves the files in (the same ones as they were are left): 0, or the
  // system's error code and the name of the file it stopped at in Failed.
  uint32_t Commit(std::string& Failed);

 private:
  struct Entry {
    std::string Name;
    FileChange Change;
  };
  std::wstring Staged(const std::string& Name) const;
  std::wstring Target(const std::string& Name) const;

  std::string folder_;
  std::string path_;
  uint32_t error_ = 0;
  bool made_ = false;
  std::vector<Entry> entries_;
};

}  // namespace tolvane
