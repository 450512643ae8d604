// BackgroundLaunch: a child's start on a thread of the system's pool.
#include "runner/batch/BackgroundLaunch.h"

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
                                   ShellPipe::RunOptions Options, UniqueHandle OutputFile, Output MakeOutput,
                                   UINT EndedMessage)
    : work_(std::make_shared<Work>(Window, Message, Ticket)) {
  work_->EndedMessage = EndedMessage;
  work_->CommandLine = std::move(CommandLine);
  work_->Options = std::move(Options);
  work_->OutputFile = std::move(OutputFile);
  work_->Wanted = std::move(MakeOutput);
  work_->Options.StdOutput = work_->OutputFile.get();
  auto share = std::make_unique<std::shared_ptr<Work>>(work_);
  if (TrySubmitThreadpoolCallback(&BackgroundLaunch::PoolCallback, share.get(), nullptr)) {
    share.release();  // the callback's now
    return;
  }
  work_->EndedMessage = 0;  // no waiting on this thread
  work_->Run(nullptr);
}

void CALLBACK BackgroundLaunch::PoolCallback(PTP_CALLBACK_INSTANCE Instance, PVOID Context) {
  const std::unique_ptr<std::shared_ptr<Work>> share(static_cast<std::shared_ptr<Work>*>(Context));
  (*share)->Run(Instance);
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

// The child's end is watched by a handle of this thread's own: the one the
// launch gave goes to the pipe, which closes it when it lets the child go.
void BackgroundLaunch::Work::Run(PTP_CALLBACK_INSTANCE Instance) {
  if (Prepare()) Launched = ShellPipe::Launch(CommandLine, Options);
  OutputFile.reset();  // the child holds its own
  const UniqueHandle process(EndedMessage && Launched.ProcessId()
                                 ? OpenProcess(SYNCHRONIZE, FALSE, Launched.ProcessId())
                                 : nullptr);
  Done.Tell();
  if (!process) return;
  if (Instance) CallbackMayRunLong(Instance);  // the pool starts another thread for the next start
  if (WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0) Done.Post(EndedMessage);
}

// The child ends before its output file goes, both here.
BackgroundLaunch::~BackgroundLaunch() {
  const MadeOutput output = TakeOutput();
  const ShellPipe::Launched untaken = Take();
}

ShellPipe::Launched BackgroundLaunch::Take() {
  if (!work_) return ShellPipe::Launched();
  work_->Done.Wait();
  return std::move(work_->Launched);
}

BackgroundLaunch::MadeOutput BackgroundLaunch::TakeOutput() {
  if (!work_) return MadeOutput();
  work_->Done.Wait();
  return std::move(work_->Made);
}

}  // namespace tolvane
