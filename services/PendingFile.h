// A file written under a temporary name beside its target, put in the
// target's place only once it is complete; until then, and if it never is,
// the target stays exactly as it was (or absent).
//
// The temporary is reserved when the PendingFile is made (created empty, so
// no file of that name is ever overwritten); whoever writes it opens it by
// its name (cmd.exe, for a Decompile's redirection). Commit renames it over
// the target in one step (MoveFileExW replacing an existing file: a rename
// within one folder, which the file system does atomically); Discard, and the
// destructor when neither was called, remove it.
//
// A process ended a moment ago (a tool whose job was stopped) may still hold
// the temporary open: ending a process and closing its handles are not one
// step. A file found in use is therefore tried again, for up to kInUseWaitMs.
#pragma once

#include <cstdint>
#include <string>

class PendingFile {
 public:
  static constexpr int kInUseWaitMs = 2000;

  // Target as the command line names it (relative to the current folder, or
  // a full path); the temporary goes into the same folder.
  explicit PendingFile(const std::string& Target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& Target() const { return target_; }
  // The temporary as the command line names it.
  const std::string& Temporary() const { return temporary_; }

  // Puts the temporary in the target's place: 0, or the system's error code
  // (and the temporary is removed, the target left as it was).
  uint32_t Commit();
  void Discard();

 private:
  std::string target_;
  std::string temporary_;
  // The same files by full path, whatever the current folder is later.
  std::wstring fullTarget_;
  std::wstring fullTemporary_;
  bool pending_ = true;
};
