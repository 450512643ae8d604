#include "ui/parts/list/CompileOnSave.h"

#include <algorithm>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "services/files/JobFiles.h"

namespace tolvane {

namespace {

std::int64_t Now() { return static_cast<std::int64_t>(GetTickCount64()); }

}  // namespace

void CompileOnSave::Attach(HWND Window, Wiring Wires) {
  window_ = Window;
  wires_ = std::move(Wires);
}

void CompileOnSave::SetOn(bool On) {
  on_ = On;
  if (!on_) {
    settler_.Clear();
    if (window_) KillTimer(window_, timerId_);
  }
}

void CompileOnSave::OnFolderChanged(const FolderReport& Report) {
  if (!on_) return;
  for (const FolderChange& change : Report.Changes) {
    if (!MatchesPattern(change.Name, "*.txt")) continue;
    if (change.What == FolderChange::Removed || change.What == FolderChange::RenamedFrom)
      settler_.Gone(change.Name);
    else
      settler_.Changed(change.Name, static_cast<std::int64_t>(change.Tick));
  }
  Arm(false);
}

void CompileOnSave::OnFolderEntered() {
  settler_.Clear();
  if (window_) KillTimer(window_, timerId_);
}

void CompileOnSave::OnJobStarted(JobId Id, const JobStart& Start) {
  if (starting_) compile_ = Id;
  if (!Start.Writes.empty()) writes_[Id] = Start.Writes;
}

// Inside the pipe's tick: the stamp is taken now, the compile waits for the timer.
void CompileOnSave::OnJobEnded(JobId Id) {
  if (compile_ != 0 && Id == compile_) {
    settler_.CompileEnded(Now());
    compile_ = 0;
  }
  const auto written = writes_.find(Id);
  if (written != writes_.end()) {
    if (const std::optional<FileStamp> stamp = on_ ? StampOfFile(written->second) : std::nullopt)
      settler_.OwnWrite(written->second, *stamp);
    writes_.erase(written);
  }
  Arm(true);
}

void CompileOnSave::OnBatchEnded() { Arm(true); }

void CompileOnSave::OnTimer() {
  KillTimer(window_, timerId_);
  if (!on_) return;
  if (wires_.InTick && wires_.InTick()) return Arm(true);
  const bool running = wires_.JobRunning && wires_.JobRunning();
  if (const std::optional<std::string> file = settler_.Take(Now(), running, LookAtScript)) {
    // From before its tool can write; the runner tells its start (a single
    // job's, inside Start) and its end.
    settler_.CompileStarted(Now());
    starting_ = true;
    wires_.Compile(*file, *file + " saved");
    starting_ = false;
    if (compile_ == 0) settler_.CompileEnded(Now());  // it was refused
  }
  Arm(false);
}

// The timer for the next file due (Now: at once, a job has ended); none
// while a job runs, whose end arms it again.
void CompileOnSave::Arm(bool AtOnce) {
  if (!window_ || !on_) return;
  const std::optional<std::int64_t> due = settler_.NextDue();
  if (!due) return;
  // A call with AtOnce skips this test, so a job's end arms the timer even if JobRunning still
  // says yes.
  if (!AtOnce && wires_.JobRunning && wires_.JobRunning()) return;
  // Due at 5000 with the clock at 4700 waits 300 ms; an overdue file gets 0, raised to the timer's
  // minimum below.
  const std::int64_t wait = AtOnce ? 0 : std::max<std::int64_t>(0, *due - Now());
  SetTimer(window_, timerId_, static_cast<UINT>(std::max<std::int64_t>(USER_TIMER_MINIMUM, wait)), nullptr);
}

}  // namespace tolvane
