// BackgroundCommit: a batch Decompile's text compared with NAME.txt and, when
// there is none yet, put in its place, on a thread of the system's pool. On
// the window's thread the compare and the rename cost 1.85 ms a job under
// Wine (bench_batch 300, 15 at once), each call waiting on a wineserver the
// batch's processes keep busy.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "runner/batch/PoolDone.h"
#include "services/files/JobFiles.h"

namespace tolvane {

class BackgroundCommit {
 public:
  // What was found and done: a text that replaces one, or is the same, is
  // left to the window's thread (its question, its removal).
  struct Placed {
    std::unique_ptr<PendingFile> File;
    FileChange Change = FileChange::Same;
    bool Committed = false;  // it was a new file, and Commit ran
    uint32_t Error = 0;      // Commit's
  };

  // Compares File (and commits a new one) on a thread of the pool (on this
  // one when the pool takes no work), then posts Message with WParam 0 and
  // LParam Ticket to Window.
  BackgroundCommit(HWND Window, UINT Message, LPARAM Ticket, std::unique_ptr<PendingFile> File);
  // Waits for the work; a file not taken goes with it (PendingFile).
  ~BackgroundCommit();
  BackgroundCommit(const BackgroundCommit&) = delete;
  BackgroundCommit& operator=(const BackgroundCommit&) = delete;

  LPARAM Ticket() const { return work_->Done.Ticket(); }
  // Waits for the work and gives its result; once.
  Placed Take();

 private:
  struct Work {
    Work(HWND Window, UINT Message, LPARAM Ticket) : Done(Window, Message, Ticket) {}
    PoolDone Done;  // once Result is written
    Placed Result;
    void Run();
  };
  static void CALLBACK PoolCallback(PTP_CALLBACK_INSTANCE Instance, PVOID Context);

  std::shared_ptr<Work> work_;
};

}  // namespace tolvane
