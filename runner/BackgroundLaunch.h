// BackgroundLaunch: one child's start on a thread of the system's pool.
// Process creation costs Wine about 28 ms, most of it waiting for the new
// process to come up; a batch that started its jobs on the window's thread
// spent more than half of that thread's time there (bench_batch, 100 jobs
// eight at once: 2.95 s of 5.6 s busy), so the window answered late and the
// jobs started no faster than one after another.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/Base.h"
#include "pipe/ShellPipe.h"

namespace tolvane {

class BackgroundLaunch {
 public:
  // Starts CommandLine (ShellPipe::Launch) on a thread of the pool (on this
  // one when the pool takes no work) and posts Message with WParam 0 and
  // LParam Ticket to Window once it is done. OutputFile, the child's
  // standard output when set, stays open until then.
  BackgroundLaunch(HWND Window, UINT Message, LPARAM Ticket, std::string CommandLine, ShellPipe::RunOptions Options,
                   UniqueHandle OutputFile);
  // Waits for the start; a child not taken ends with its job.
  ~BackgroundLaunch();
  BackgroundLaunch(const BackgroundLaunch&) = delete;
  BackgroundLaunch& operator=(const BackgroundLaunch&) = delete;

  LPARAM Ticket() const { return work_->Ticket; }
  // Waits for the start and gives it; once.
  ShellPipe::Launched Take();

 private:
  // What the pool's thread works with; it holds a share until it is done.
  struct Work {
    HWND Window;
    UINT Message;
    LPARAM Ticket;
    std::string CommandLine;
    ShellPipe::RunOptions Options;
    UniqueHandle OutputFile;
    UniqueHandle Done;  // set once Launched is written
    ShellPipe::Launched Launched;
    void Run();
  };
  static void CALLBACK PoolCallback(PTP_CALLBACK_INSTANCE Instance, PVOID Context);

  std::shared_ptr<Work> work_;
};

}  // namespace tolvane
