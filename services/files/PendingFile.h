// A file written under a temporary name beside its target, put in the
// target's place only once it is complete; until then, and if it never is,
// the target stays exactly as it was (or absent).
//
// The temporary is reserved when the PendingFile is made (created empty, so
// no file of that name is ever overwritten); whoever writes it opens it by
// its name (cmd.exe, for a Decompile's redirection). Commit puts it in the
// target's place (FileChange.h: never over a read-only target, the old one
// to the Recycle Bin, then a rename within one folder); Discard, and the
// destructor when neither was called, remove it (TemporaryRemoval.h: the
// entry itself, never what a link of its name leads to). A file found in use
// (by a tool ended a moment ago) is tried again, for up to kInUseWaitMs.
//
// A temporary left by a Tolvane that ended without its destructor (ended
// from outside, a crash) is removed when a Tolvane next opens the folder
// (Leftovers.h): its name holds the process id.
#pragma once

#include <cstdint>
#include <string>

#include "services/files/FileChange.h"

namespace tolvane {

class PendingFile {
 public:
  // Target as the command line names it (relative to the current folder, or
  // a full path); the temporary goes into the same folder. Source: the file
  // the target's text is made from, which the question before replacing it
  // names.
  explicit PendingFile(const std::string& Target, std::string Source = {});
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& Target() const { return target_; }
  // The temporary as the command line names it.
  const std::string& Temporary() const { return temporary_; }
  const std::string& Source() const { return source_; }
  // 0, or why the temporary could not be made (the system's error code).
  uint32_t Error() const { return error_; }

  // What Commit would do to the target, from the temporary's bytes now.
  FileChange Compare() const;

  // Puts the temporary in the target's place: 0, or the system's error code,
  // ERROR_FILE_READ_ONLY for a read-only target (and the temporary is
  // removed, the target left as it was).
  uint32_t Commit();
  void Discard();
  // Puts the temporary in the place of Other (named as the target is, in its
  // folder) instead, as Commit does: the user keeps the target and has the
  // new text beside it.
  uint32_t CommitAs(const std::string& Other);
  // The target and the temporary by full path.
  std::string FullTarget() const;
  std::string FullTemporary() const;

 private:
  uint32_t CommitTo(const std::wstring& Target);

  std::string target_;
  std::string temporary_;
  std::string source_;
  uint32_t error_ = 0;
  // The same files by full path, whatever the current folder is later.
  std::wstring fullTarget_;
  std::wstring fullTemporary_;
  bool pending_ = true;
};

}  // namespace tolvane
