// A file written whole or not at all: its bytes go into a temporary beside
// it (".tolvane-<pid>-<n>.tmp", TemporaryFileBeside, Job.h), which is flushed
// to the disk and only then renamed over the file (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: one step within a
// folder). A reader finds the old bytes or the new ones, never a part; a
// write that fails (a full disk, a stick pulled out, the file held open by
// another program for longer than kInUseWaitMs) leaves the file byte for
// byte as it was, and no temporary (removed as itself: TemporaryRemoval.h).
// A temporary that a crash left is removed when a Tolvane next opens that
// folder (Leftovers.h): its name holds the process id.
//
// The rename goes over a read-only file under Wine, not under Windows:
// callers that must keep one check first (FileChange.h: IsReadOnlyFile).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/Base.h"

namespace tolvane {

class WholeFileWrite {
 public:
  // Makes the temporary beside Path (a full path).
  explicit WholeFileWrite(std::wstring Path);
  // A temporary not put in place is removed.
  ~WholeFileWrite();
  WholeFileWrite(const WholeFileWrite&) = delete;
  WholeFileWrite& operator=(const WholeFileWrite&) = delete;

  // Appends Bytes to the temporary; false when they could not all be
  // written, or there is no temporary (Error says why).
  bool Write(std::string_view Bytes);
  // Flushes the temporary and puts it in Path's place: 0 or the system's
  // error. The temporary is gone either way.
  DWORD Commit();
  // 0, or why the temporary could not be made or written.
  DWORD Error() const { return error_; }

 private:
  void Discard();

  std::wstring path_;
  std::wstring temporary_;
  UniqueHandle file_;
  DWORD error_ = 0;
};

// Bytes as Path's whole content, by a WholeFileWrite: 0 or the system's error.
DWORD WriteWholeFile(const std::wstring& Path, std::string_view Bytes);

}  // namespace tolvane
