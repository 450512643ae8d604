// BackgroundLaunch: a child's start on a thread of the system's pool.
#include "runner/BackgroundLaunch.h"

#include <utility>

namespace tolvane {

BackgroundLaunch::BackgroundLaunch(HWND Window, UINT Message, LPARAM Ticket, std::string CommandLine,
                                   ShellPipe::RunOptions Options, UniqueHandle OutputFile)
    : work_(std::make_shared<Work>(
          Work{Window, Message, Ticket, std::move(CommandLine), std::move(Options), std::move(OutputFile),
               UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)), ShellPipe::Launched()})) {
  work_->Options.StdOutput = work_->OutputFile.get();
  auto share = std::make_unique<std::shared_ptr<Work>>(work_);
  if (work_->Done && TrySubmitThreadpoolCallback(&BackgroundLaunch::PoolCallback, share.get(), nullptr)) {
    share.release();  // the callback's now
    return;
  }
  work_->Run();
}

void CALLBACK BackgroundLaunch::PoolCallback(PTP_CALLBACK_INSTANCE /*Instance*/, PVOID Context) {
  const std::unique_ptr<std::shared_ptr<Work>> share(static_cast<std::shared_ptr<Work>*>(Context));
  (*share)->Run();
}

void BackgroundLaunch::Work::Run() {
  Launched = ShellPipe::Launch(CommandLine, Options);
  OutputFile.reset();  // the child holds its own
  if (Done) SetEvent(Done.get());
  PostMessageW(Window, Message, 0, Ticket);
}

BackgroundLaunch::~BackgroundLaunch() { const ShellPipe::Launched untaken = Take(); }

ShellPipe::Launched BackgroundLaunch::Take() {
  if (!work_) return ShellPipe::Launched();
  if (work_->Done) WaitForSingleObject(work_->Done.get(), INFINITE);
  return std::move(work_->Launched);
}

}  // namespace tolvane
