#include "services/FolderWatch.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

#include "base/Base.h"

namespace tolvane {

namespace {

const wchar_t kWindowClass[] = L"TolvaneFolderWatch";
constexpr UINT kWokenMessage = WM_APP + 1;
constexpr UINT_PTR kGatherTimer = 1;
// 64 KB: the most a read of a network folder's changes may ask for; a local
// one takes about 800 changes of 20-character names in it before the system
// reports that it lost some.
constexpr std::size_t kBufferWords = 16384;
constexpr DWORD kWatched = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_ATTRIBUTES;

FolderChange::Kind KindOf(DWORD Action) {
  switch (Action) {
    case FILE_ACTION_ADDED:
      return FolderChange::Added;
    case FILE_ACTION_REMOVED:
      return FolderChange::Removed;
    case FILE_ACTION_RENAMED_OLD_NAME:
      return FolderChange::RenamedFrom;
    case FILE_ACTION_RENAMED_NEW_NAME:
      return FolderChange::RenamedTo;
    default:
      return FolderChange::Modified;
  }
}

}  // namespace

// The folder's handle, its overlapped read and the thread that waits on it.
class FolderWatch::Worker {
 public:
  Worker(HWND Window, UniqueHandle Folder, UniqueHandle Done, UniqueHandle Stop)
      : window_(Window),
        folder_(std::move(Folder)),
        done_(std::move(Done)),
        stop_(std::move(Stop)),
        buffer_(kBufferWords) {
    overlapped_.hEvent = done_.get();
  }
  ~Worker() {
    SetEvent(stop_.get());
    if (thread_.joinable()) thread_.join();
  }

  // The first read, on the starting thread: false when the folder's changes
  // cannot be read.
  bool Begin() {
    if (!Issue()) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  // What was read since the last call; the next read wakes the window again.
  FolderReport Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = false;
    return std::exchange(read_, FolderReport());
  }

 private:
  bool Issue() {
    return ReadDirectoryChangesW(folder_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof(DWORD)),
                                 FALSE, kWatched, nullptr, &overlapped_, nullptr) != FALSE;
  }

  void Run() {
    const HANDLE waits[] = {stop_.get(), done_.get()};
    for (;;) {
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
      DWORD bytes = 0;
      const bool read = GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE) != FALSE;
      if (!read && GetLastError() == ERROR_OPERATION_ABORTED) return;
      Tell(read ? bytes : 0);
      if (!Issue()) {
        Tell(0);
        return;
      }
    }
    // The read in flight writes into buffer_ until it is cancelled.
    CancelIoEx(folder_.get(), &overlapped_);
    DWORD bytes = 0;
    GetOverlappedResult(folder_.get(), &overlapped_, &bytes, TRUE);
  }

  // Bytes of change records in buffer_, or 0: changes were lost.
  void Tell(DWORD Bytes) {
    const std::uint64_t tick = GetTickCount64();
    FolderReport report;
    report.Lost = Bytes == 0;
    const auto* at = reinterpret_cast<const BYTE*>(buffer_.data());
    while (Bytes != 0) {
      const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
      report.Changes.push_back({KindOf(record->Action),
                                Narrow(std::wstring(record->FileName, record->FileNameLength / sizeof(wchar_t))),
                                tick});
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    read_.Lost |= report.Lost;
    for (FolderChange& change : report.Changes) read_.Changes.push_back(std::move(change));
    if (!woken_) woken_ = PostMessageW(window_, kWokenMessage, 0, 0) != FALSE;
  }

  HWND window_;
  UniqueHandle folder_, done_, stop_;
  OVERLAPPED overlapped_{};
  std::vector<DWORD> buffer_;  // DWORD-aligned, as the records must be
  std::thread thread_;
  std::mutex mutex_;
  FolderReport read_;
  bool woken_ = false;
};

FolderWatch::FolderWatch() = default;

FolderWatch::~FolderWatch() {
  Stop();
  if (window_) DestroyWindow(window_);
}

bool FolderWatch::Start(const std::string& Folder, Listener Told) {
  Stop();
  if (!window_) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);  // fails harmlessly when already registered
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  UniqueHandle folder(CreateFileW(Widen(Folder).c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr)), stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!folder || !done || !stop) return false;
  auto worker = std::make_unique<Worker>(window_, std::move(folder), std::move(done), std::move(stop));
  if (!worker->Begin()) return false;
  worker_ = std::move(worker);
  told_ = std::move(Told);
  return true;
}

void FolderWatch::Stop() {
  worker_.reset();
  if (window_) KillTimer(window_, kGatherTimer);
  timerOn_ = false;
  gathered_ = FolderReport();
  firstGathered_ = 0;
  told_ = nullptr;
}

// The first read of a gather arms its timer; the reads that follow wait in
// the worker, which wakes the window no more until the timer takes them. A
// batch writes a file every few milliseconds (343 wakes in a 3.3 s batch of
// 300 scripts at 8 at once), and each wake and each new setting of the timer
// is a wait for the wineserver under Wine; now the window wakes once per
// kGatherMs at most while changes flow, the gather rule unchanged.
void FolderWatch::OnWoken() {
  if (!worker_ || timerOn_) return;
  ArmGather(kGatherMs);
}

void FolderWatch::ArmGather(std::uint64_t Ms) {
  timerOn_ = SetTimer(window_, kGatherTimer, static_cast<UINT>(std::max<std::uint64_t>(USER_TIMER_MINIMUM, Ms)),
                      nullptr) != 0;
}

// Told once the changes pause for kGatherMs, and at most kMaxGatherMs after
// the first (by the ticks at which the worker read them).
void FolderWatch::OnGatherTimer() {
  if (worker_) {
    FolderReport read = worker_->Take();
    const std::uint64_t now = GetTickCount64();
    if (gathered_.Changes.empty() && !gathered_.Lost && (read.Lost || !read.Changes.empty()))
      firstGathered_ = read.Changes.empty() ? now : read.Changes.front().Tick;
    if (read.Lost || !read.Changes.empty()) lastRead_ = read.Changes.empty() ? now : read.Changes.back().Tick;
    gathered_.Lost |= read.Lost;
    for (FolderChange& change : read.Changes) gathered_.Changes.push_back(std::move(change));
    const std::uint64_t quiet = now - std::min(now, lastRead_), age = now - std::min(now, firstGathered_);
    if ((gathered_.Lost || !gathered_.Changes.empty()) && quiet < kGatherMs && age < kMaxGatherMs)
      return ArmGather(std::min<std::uint64_t>(kGatherMs - quiet, kMaxGatherMs - age));
  }
  KillTimer(window_, kGatherTimer);
  timerOn_ = false;
  FolderReport report = std::exchange(gathered_, FolderReport());
  firstGathered_ = 0;
  const Listener told = told_;  // the listener may stop or restart the watch
  if (told && (report.Lost || !report.Changes.empty())) told(report);
}

LRESULT CALLBACK FolderWatch::WindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* self = reinterpret_cast<FolderWatch*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA));
  if (self && Message == kWokenMessage) {
    self->OnWoken();
    return 0;
  }
  if (self && Message == WM_TIMER && WParam == kGatherTimer) {
    self->OnGatherTimer();
    return 0;
  }
  return DefWindowProcW(Hwnd, Message, WParam, LParam);
}

}  // namespace tolvane
