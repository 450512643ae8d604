// BackgroundLaunch: a child's start on a thread of the system's pool.
#include "runner/BackgroundLaunch.h"

#include <utility>

#include "base/Base.h"

namespace tolvane {

UniqueHandle OpenForTool(const std::string& File) {
  const std::string full = FullPath(File);
  return UniqueHandle(CreateFileW(Widen(full.empty() ? File : full).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

BackgroundLaunch::BackgroundLaunch(HWND Window, UINT Message, LPARAM Ticket, std::string CommandLine,
                                   ShellPipe::RunOptions Options, UniqueHandle OutputFile, Output MakeOutput)
    : work_(std::make_shared<Work>(Work{Window, Message, Ticket, std::move(CommandLine), std::move(Options),
                                        std::move(OutputFile), UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
                                        ShellPipe::Launched(), std::move(MakeOutput), MadeOutput()})) {
  work_->Options.StdOutput = work_->OutputFile.get();
  auto share = std::make_unique<std::shared_ptr<Work>>(work_);
  if (work_->Done && TrySubmitThreadpoolCallback(&BackgroundLaunch::PoolCallback, share.get(), nullptr)) {
    share.release();  // the callback's now
    return;
  }
  work_->Run();
}

void CALLBACK BackgroundLaunch::PoolCallback(PTP_CALLBACK_INSTANCE /*Instance*/, PVOID Context) {
  // Once Done is set the BackgroundLaunch may be destroyed; this share keeps Work alive for Run's
  // last line.
  const std::unique_ptr<std::shared_ptr<Work>> share(static_cast<std::shared_ptr<Work>*>(Context));
  (*share)->Run();
}

// The output file first, when one is wanted; the tool starts only with it.
bool BackgroundLaunch::Work::Prepare() {
  if (Wanted.Target.empty()) return true;
  Made.File = std::make_unique<PendingFile>(Wanted.Target, Wanted.Source);
  if (Made.File->Error()) return false;
  OutputFile = OpenForTool(Made.File->Temporary());
  if (!OutputFile) {
    Made.OpenError = GetLastError();
    return false;
  }
  Options.StdOutput = OutputFile.get();
  return true;
}

void BackgroundLaunch::Work::Run() {
  if (Prepare()) Launched = ShellPipe::Launch(CommandLine, Options);
  OutputFile.reset();  // the child holds its own
  if (Done) SetEvent(Done.get());
  PostMessageW(Window, Message, 0, Ticket);
}

// The child ends before its output file goes, both here.
BackgroundLaunch::~BackgroundLaunch() {
  const MadeOutput output = TakeOutput();
  const ShellPipe::Launched untaken = Take();
}

ShellPipe::Launched BackgroundLaunch::Take() {
  if (!work_) return ShellPipe::Launched();
  if (work_->Done) WaitForSingleObject(work_->Done.get(), INFINITE);
  return std::move(work_->Launched);
}

BackgroundLaunch::MadeOutput BackgroundLaunch::TakeOutput() {
  if (!work_) return MadeOutput();
  if (work_->Done) WaitForSingleObject(work_->Done.get(), INFINITE);
  return std::move(work_->Made);
}

}  // namespace tolvane
