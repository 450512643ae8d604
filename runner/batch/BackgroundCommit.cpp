// BackgroundCommit: a batch Decompile's text put in place on a thread of the pool.
#include "runner/batch/BackgroundCommit.h"

#include <utility>

namespace tolvane {

BackgroundCommit::BackgroundCommit(HWND Window, UINT Message, LPARAM Ticket, std::unique_ptr<PendingFile> File)
    : work_(std::make_shared<Work>(Window, Message, Ticket)) {
  work_->Result.File = std::move(File);
  auto share = std::make_unique<std::shared_ptr<Work>>(work_);
  if (TrySubmitThreadpoolCallback(&BackgroundCommit::PoolCallback, share.get(), nullptr)) {
    share.release();  // the callback's now
    return;
  }
  work_->Run();
}

void CALLBACK BackgroundCommit::PoolCallback(PTP_CALLBACK_INSTANCE /*Instance*/, PVOID Context) {
  const std::unique_ptr<std::shared_ptr<Work>> share(static_cast<std::shared_ptr<Work>*>(Context));
  (*share)->Run();
}

void BackgroundCommit::Work::Run() {
  if (PendingFile* file = Result.File.get()) {
    Result.Change = file->Compare();
    if (Result.Change == FileChange::Creates) {
      Result.Error = file->Commit();
      Result.Committed = true;
    }
  }
  Done.Tell();
}

BackgroundCommit::~BackgroundCommit() { const Placed untaken = Take(); }

BackgroundCommit::Placed BackgroundCommit::Take() {
  work_->Done.Wait();
  return std::move(work_->Result);
}

}  // namespace tolvane
