#include "CompileOnSave.h"

#include <algorithm>

#include "Base.h"
#include "FileRules.h"

namespace tolvane {

namespace {

using tolvane::FileStamp;
using tolvane::SaveSettler;

bool IsScript(const std::string& Name, const WIN32_FILE_ATTRIBUTE_DATA& Data) {
  return MatchesPattern(Name, "*.txt") &&
         (Data.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) == 0;
}

FileStamp StampOf(const WIN32_FILE_ATTRIBUTE_DATA& Data) {
  return {(static_cast<std::uint64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow,
          (static_cast<std::uint64_t>(Data.ftLastWriteTime.dwHighDateTime) << 32) | Data.ftLastWriteTime.dwLowDateTime};
}

// The script File in the current folder as it is now. Its writer has closed
// it when it opens for reading with writers shut out.
SaveSettler::Look LookAt(const std::string& File) {
  SaveSettler::Look look;
  const std::wstring path = Widen(File);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) || !IsScript(File, data)) {
    look.Is = SaveSettler::Look::Gone;
    return look;
  }
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    look.Is = SaveSettler::Look::Busy;
    return look;
  }
  CloseHandle(file);
  // The stamp after the open: a write that ended in between is in it.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) look.Is = SaveSettler::Look::Gone;
  look.Stamp = StampOf(data);
  return look;
}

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

void CompileOnSave::OnFolderChanged(const tolvane::FolderReport& Report) {
  if (!on_) return;
  for (const tolvane::FolderChange& change : Report.Changes) {
    if (!MatchesPattern(change.Name, "*.txt")) continue;
    if (change.What == tolvane::FolderChange::Removed || change.What == tolvane::FolderChange::RenamedFrom)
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
  if (!Start.Writes.empty()) writes_[Id] = Start.Writes;
}

// Inside the pipe's tick: the stamp is taken now, the compile waits for the timer.
void CompileOnSave::OnJobEnded(JobId Id) {
  const auto written = writes_.find(Id);
  if (written != writes_.end()) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (on_ && GetFileAttributesExW(Widen(written->second).c_str(), GetFileExInfoStandard, &data))
      settler_.OwnWrite(written->second, StampOf(data));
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
  if (const std::optional<std::string> file = settler_.Take(Now(), running, LookAt))
    wires_.Compile(*file, *file + " saved");
  Arm(false);
}

// The timer for the next file due (Now: at once, a job has ended); none
// while a job runs, whose end arms it again.
void CompileOnSave::Arm(bool AtOnce) {
  if (!window_ || !on_) return;
  const std::optional<std::int64_t> due = settler_.NextDue();
  if (!due) return;
  if (!AtOnce && wires_.JobRunning && wires_.JobRunning()) return;
  const std::int64_t wait = AtOnce ? 0 : std::max<std::int64_t>(0, *due - Now());
  SetTimer(window_, timerId_, static_cast<UINT>(std::max<std::int64_t>(USER_TIMER_MINIMUM, wait)), nullptr);
}

}  // namespace tolvane
