// FolderWatch: the names of a folder's files that change, as the system
// reports them (ReadDirectoryChangesW), told on the thread that started it.
//
// A worker thread waits on the overlapped read of the folder's changes (and
// on the end of the watch); what it reads goes into a list it shares with
// the watch, and one message to the watch's own message-only window wakes
// the starting thread for each gather (not for each change: the rest wait
// for the gather's timer). The changes are told from there in gathers: once
// GatherMs has passed without a new one, or MaxGatherMs after the first, so
// an Unpack of 500 files (about 60 ms of changes under Wine) is one report,
// and a steady stream still shows at least once a second. Each change keeps
// the tick (GetTickCount64) at which the worker read it: a settle rule that
// counts quiet time does not wait for the gather.
//
// Only the folder's own files (not its subfolders'): names made, deleted,
// renamed, written, resized or given other attributes. When the system lost
// changes (its buffer overflowed) a report says so instead: read the whole
// folder again. A folder whose changes are not reported (some network
// folders) cannot be watched: Start says so, and Refresh stays the way.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

struct FolderChange {
  enum Kind { Added, Removed, Modified, RenamedFrom, RenamedTo } What = Modified;
  std::string Name;        // the file's name in the folder, UTF-8
  std::uint64_t Tick = 0;  // GetTickCount64 when it was read
};

struct FolderReport {
  std::vector<FolderChange> Changes;  // in the order they happened
  bool Lost = false;                  // changes were lost: the folder must be read again
};

class FolderWatch {
 public:
  static constexpr unsigned kGatherMs = 100;
  static constexpr unsigned kMaxGatherMs = 1000;

  using Listener = std::function<void(const FolderReport& Report)>;

  FolderWatch();
  ~FolderWatch();  // ends the watch; nothing more is told
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches Folder from now on (an earlier watch ends); Told gets each gather
  // on this thread, from its message loop. False when the folder's changes
  // cannot be watched.
  bool Start(const std::string& Folder, Listener Told);
  // Ends the watch; what it read and has not told is dropped.
  void Stop();
  bool Watching() const { return worker_ != nullptr; }

 private:
  class Worker;
  void OnWoken();
  void ArmGather(std::uint64_t Ms);
  void OnGatherTimer();
  static LRESULT CALLBACK WindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);

  HWND window_ = nullptr;
  std::unique_ptr<Worker> worker_;
  Listener told_;
  FolderReport gathered_;
  std::uint64_t firstGathered_ = 0;  // the tick of the gather's first change
  std::uint64_t lastRead_ = 0;       // and of its last
  bool timerOn_ = false;             // a gather's timer runs
};

}  // namespace tolvane
