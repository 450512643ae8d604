// How fast the visible window shows a tool's output, and how responsive it
// stays meanwhile. In one run, under a real display:
//   1. a child prints 8 MiB while the real Form1 shows it (its own ShellPipe
//      at PollInterval 250, its own handlers): MiB/s into the log, the chunk
//      each tick delivered, the time each append and each tick held the
//      user-interface thread, and how long a click on Refresh, posted every
//      100 ms by a second thread, waited to be handled;
//   2. the same child's 8 MiB through a ShellPipe without a window;
//   3. a fresh window's log fed the very chunks of run 1 directly, appended
//      the way the log appends, back to back: what the box itself takes;
//   4. the box fed fixed chunk sizes, for the cost of one append by size.
// The child prints 64-byte lines (log_spew_child). "--sweep" runs part 4
// alone; BENCH_LOG_EACH=1 prints every direct append.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ControlIds.h"
#include "Form1.h"
#include "ShellPipe.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// 8,388,608 bytes, or 131,072 lines of 64. The byte counts of the live run and of the pipe alone
// are compared with it at the end.
constexpr std::size_t kTotal = 8u << 20;

// Seconds on the performance counter, of which only differences mean anything. The frequency does
// not change while the system runs, so it is read once; the clicking thread uses this clock too,
// and initialising a local static is thread-safe.
double Now() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string ExeDir() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of("\\/"));
}

// 8 MiB of 64-byte lines, as a tool prints text.
std::string SpewCommand() { return "\"" + ExeDir() + "\\log_spew_child.exe\" " + std::to_string(kTotal) + " 64"; }

struct Stats {
  double max = 0, median = 0, mean = 0;
  std::size_t count = 0;
};

// Takes a copy, so sorting leaves the caller's order alone. For an even count the median is the
// upper of the two middle values: 1, 2, 3, 4 gives 3. No samples give all zeros.
Stats Summary(std::vector<double> v) {
  Stats s;
  s.count = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.max = v.back();
  s.median = v[v.size() / 2];
  for (double x : v) s.mean += x;
  s.mean /= static_cast<double>(v.size());
  return s;
}

// ---- what the live window does, seen from its controls -------------------

struct LiveRecord {
  // The window procedures found before subclassing are kept beside their windows, because BoxProc
  // and FormProc pass each message on to them.
  HWND box = nullptr;
  WNDPROC boxProc = nullptr;
  HWND form = nullptr;
  WNDPROC formProc = nullptr;
  HWND refresh = nullptr;

  // The colour last set on the selection. BoxProc takes black text for the tool's output and
  // leaves text in other colours out of the counts.
  COLORREF colour = 0;
  bool inAppend = false;
  double appendStart = 0;
  std::size_t appendBytes = 0;
  std::vector<std::string> chunks;  // the tool's text as it reached the box, append by append
  std::vector<double> appendMs;
  std::size_t logged = 0;

  // Guards the two lists below: the clicking thread adds to posted while the window's thread adds
  // to answered and compares their sizes.
  std::mutex mutex;
  std::vector<double> posted;  // click times; posted messages arrive in order
  std::vector<double> answered;
};
// A window procedure receives no pointer of ours, so BoxProc and FormProc reach the record through
// this. It must be set before either is installed.
LiveRecord* g_live = nullptr;

// An append runs from moving the selection to the end until the log has
// scrolled to its newest text.
LRESULT CALLBACK BoxProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  LiveRecord& r = *g_live;
  switch (Message) {
    case EM_EXSETSEL:
      // Only the first selection change starts the clock; further ones before the scroll belong to
      // the same append.
      if (!r.inAppend) {
        r.inAppend = true;
        r.appendStart = Now();
        r.appendBytes = 0;
      }
      break;
    case EM_SETCHARFORMAT:
      if (WParam & SCF_SELECTION) r.colour = reinterpret_cast<const CHARFORMAT2A*>(LParam)->crTextColor;
      break;
    case EM_REPLACESEL:
      if (r.inAppend && r.colour == RGB(0, 0, 0)) {
        const char* text = reinterpret_cast<const char*>(LParam);
        const std::size_t n = std::strlen(text);
        // Opens a chunk at the first text of an append. Later replacements in the same append join
        // it, so chunks correspond to appends and not to messages.
        if (r.appendBytes == 0) r.chunks.emplace_back();
        r.chunks.back().append(text, n);
        r.appendBytes += n;
        r.logged += n;
      }
      break;
    default:
      break;
  }
  // The box handles the message before the clock is read below, so the time of an append includes
  // the final scroll.
  const LRESULT result = CallWindowProcA(r.boxProc, Hwnd, Message, WParam, LParam);
  if (Message == WM_VSCROLL && r.inAppend) {
    // An append that brought no black text ends here without leaving a sample.
    if (r.appendBytes > 0) r.appendMs.push_back((Now() - r.appendStart) * 1000);
    r.inAppend = false;
  }
  return result;
}

LRESULT CALLBACK FormProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  LiveRecord& r = *g_live;
  // The button reports its click to the parent as WM_COMMAND. The time is taken before the form's
  // own handler runs, so a wait covers the delay up to the handling and not the refresh itself.
  if (Message == WM_COMMAND && LOWORD(WParam) == ctl::Command3 && HIWORD(WParam) == BN_CLICKED) {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.answered.push_back(Now());
  }
  return CallWindowProcA(r.formProc, Hwnd, Message, WParam, LParam);
}

std::string StatusText(HWND StatusBar) {
  const LRESULT info = SendMessageA(StatusBar, SB_GETTEXTLENGTHA, 0, 0);
  // The low word of the reply is the length without the terminator. One more byte makes room for
  // it, and the resize below drops it again.
  std::string text(LOWORD(info) + 1, '\0');
  SendMessageA(StatusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(info));
  return text;
}

bool IsPipeTimer(const MSG& Msg) {
  if (Msg.message != WM_TIMER || !Msg.hwnd) return false;
  char cls[64] = "";
  GetClassNameA(Msg.hwnd, cls, sizeof cls);
  return std::strcmp(cls, "TolvaneShellPipeTimer") == 0;
}

// The program's message loop, timing each pipe tick it dispatches.
template <typename Done>
void Loop(Form1& Form, std::vector<double>* TickMs, Done IsDone) {
  // IsDone is asked only after the queue has been drained. The 20 ms limit on the wait makes sure
  // it is asked again even when no message arrives.
  while (!IsDone()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Swallowed, so that only IsDone ends the loop.
      if (msg.message == WM_QUIT) continue;
      if (Form.PreTranslateMessage(msg)) continue;
      TranslateMessage(&msg);
      // Decided before the clock starts, which keeps the class-name lookup out of the measured
      // tick.
      const bool tick = TickMs && IsPipeTimer(msg);
      const double start = tick ? Now() : 0;
      DispatchMessageA(&msg);
      if (tick) TickMs->push_back((Now() - start) * 1000);
    }
  }
}

void Settle(Form1& Form, int Ms) {
  const double end = Now() + Ms / 1000.0;
  Loop(Form, nullptr, [&] { return Now() >= end; });
}

// Append, tick and click are in milliseconds, chunk in KiB. The chunks themselves are handed on so
// that the box can be fed the same pieces later.
struct LiveResult {
  double seconds = 0;
  std::size_t logged = 0;
  std::vector<std::string> chunks;
  Stats append, tick, click, chunk;
  std::size_t unanswered = 0;
};

LiveResult LiveWindow(const std::string& SettingsRoot) {
  LiveResult out;
  Form1 form;
  Form1Options options;
  options.SettingsRoot = SettingsRoot;
  if (!form.Create(options)) {
    std::printf("the window could not be created\n");
    return out;
  }
  Settle(form, 800);  // the start-up run of the tool

  LiveRecord record;
  g_live = &record;
  record.box = form.Control(ctl::rtfOut);
  record.form = form.Hwnd();
  record.refresh = form.Control(ctl::Command3);
  // The call returns the procedure it replaces, which BoxProc needs for forwarding. The window
  // belongs to this thread, so no message is dispatched to BoxProc between the swap and the
  // assignment.
  record.boxProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(record.box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BoxProc)));
  record.formProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(record.form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormProc)));
  HWND status = form.Control(ctl::StatusBar1);
  // The measured loop ends when the status reads " Done.", so the text is replaced first; one
  // still standing from the start-up run would end the loop at once.
  SendMessageA(status, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("benchmark"));

  std::vector<double> ticks;
  std::atomic<bool> stop{false};
  // Started before Run, so the launch of the child counts towards the live time.
  const double start = Now();
  if (form.Pipe()->Run(SpewCommand()) != ShellPipe::RunStarted) {
    std::printf("the child could not be started\n");
    return out;
  }
  std::thread clicker([&] {
    while (!stop) {
      {
        std::lock_guard<std::mutex> lock(record.mutex);
        // Recorded before the click is posted, so an answer can never come ahead of its entry. The
        // lock is released before posting.
        record.posted.push_back(Now());
      }
      // Posting returns at once, so a busy window does not slow the rhythm of clicks; the delay
      // shows up as waiting time instead.
      PostMessageA(record.refresh, BM_CLICK, 0, 0);
      Sleep(100);
    }
  });
  Loop(form, &ticks, [&] { return StatusText(status) == " Done."; });
  out.seconds = Now() - start;
  stop = true;
  // Once the thread has joined, the number of posted clicks is final and the loop below can wait
  // for the answers to catch up, for ten seconds at most.
  clicker.join();
  // Every click posted is answered before the window goes.
  const double deadline = Now() + 10;
  Loop(form, nullptr, [&] {
    std::lock_guard<std::mutex> lock(record.mutex);
    return record.answered.size() >= record.posted.size() || Now() > deadline;
  });

  std::vector<double> waits, sizes;
  {
    std::lock_guard<std::mutex> lock(record.mutex);
    // The first answer is paired with the first post, the second with the second, and so on. With
    // 80 posts and 78 answers there are 78 waits and 2 unanswered clicks.
    for (std::size_t i = 0; i < record.answered.size() && i < record.posted.size(); ++i)
      waits.push_back((record.answered[i] - record.posted[i]) * 1000);
    out.unanswered = record.posted.size() - std::min(record.posted.size(), record.answered.size());
  }
  for (const std::string& c : record.chunks) sizes.push_back(static_cast<double>(c.size()) / 1024);
  out.logged = record.logged;
  out.append = Summary(record.appendMs);
  out.tick = Summary(ticks);
  out.click = Summary(waits);
  out.chunk = Summary(sizes);
  out.chunks = std::move(record.chunks);

  // The old procedures go back before g_live is cleared. The form is declared before the record
  // and so outlives it, and its closing messages must not reach BoxProc or FormProc.
  SetWindowLongPtrA(record.box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record.boxProc));
  SetWindowLongPtrA(record.form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record.formProc));
  g_live = nullptr;
  return out;
}

// ---- ShellPipe alone -----------------------------------------------------

struct Taker : ShellPipeEvents {
  ShellPipe* pipe = nullptr;
  std::size_t bytes = 0;
  bool finished = false;
  void DataArrival(int32_t) override { bytes += pipe->GetData().size(); }
  void ChildFinished() override {
    // Collects whatever the pipe still holds when the child ends, so the last bytes are counted
    // too.
    bytes += pipe->GetData().size();
    finished = true;
  }
};

double PipeAlone() {
  Taker taker;
  ShellPipe pipe(&taker);  // PollInterval 250
  // Taker and pipe need each other: the pipe takes its listener when constructed, so the pointer
  // back can only be set afterwards, and before Run.
  taker.pipe = &pipe;
  const double start = Now();
  if (pipe.Run(SpewCommand()) != ShellPipe::RunStarted) return 0;
  while (!taker.finished) {
    // No timeout is needed, because finished changes only in a callback from the pipe. The queue
    // is emptied before each new wait, since this call wakes only for messages that have newly
    // arrived.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // Read before FinishChild, so the clean-up does not lower the rate.
  const double seconds = Now() - start;
  pipe.FinishChild();
  if (taker.bytes != kTotal) std::printf("  (ShellPipe alone got %zu bytes!)\n", taker.bytes);
  return static_cast<double>(kTotal) / seconds / kMiB;
}

// ---- the box fed directly ------------------------------------------------

// The log's own way of appending tool output (Form1Log.cpp).
void AppendLikeLog(HWND Box, const std::string& Text) {
  // Asks for an exact count in characters, because the selection is set in character positions.
  // The messages that follow are the ones BoxProc watches for: select the end, set the colour,
  // insert, scroll.
  GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
  const LONG end = static_cast<LONG>(SendMessageA(Box, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
  CHARRANGE range{end, end};
  SendMessageA(Box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2A format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = RGB(0, 0, 0);
  SendMessageA(Box, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  // The text is passed as a null-terminated string, so an embedded null would cut it short. FALSE
  // makes the insertion one that cannot be undone.
  SendMessageA(Box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
  SendMessageA(Box, WM_VSCROLL, SB_BOTTOM, 0);
}

struct BoxResult {
  double seconds = 0;
  std::size_t bytes = 0;
  Stats append;
};

// Appends every chunk, back to back, letting the window paint after each.
BoxResult FeedBox(Form1& Form, const std::vector<std::string>& Chunks) {
  BoxResult out;
  HWND box = Form.Control(ctl::rtfOut);
  std::vector<double> ms;
  const double start = Now();
  for (const std::string& c : Chunks) {
    const double t = Now();
    AppendLikeLog(box, c);
    // Taken before the messages are pumped: painting counts in the total seconds, and so in the
    // rate, but not in the time of a single append.
    ms.push_back((Now() - t) * 1000);
    if (std::getenv("BENCH_LOG_EACH")) std::printf("  append %zu: %.1f ms\n", c.size(), ms.back());
    out.bytes += c.size();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  out.seconds = Now() - start;
  out.append = Summary(ms);
  return out;
}

// Creates a new window each time, so no run starts with the text of an earlier one already in the
// box. The start-up work gets 800 ms before feeding begins.
BoxResult FreshBox(const std::string& SettingsRoot, const std::vector<std::string>& Chunks) {
  Form1 form;
  Form1Options options;
  options.SettingsRoot = SettingsRoot;
  if (!form.Create(options)) return {};
  Settle(form, 800);
  return FeedBox(form, Chunks);
}

// The child's text (log_spew_child.cpp).
std::string SpewText(std::size_t Bytes) {
  std::string text;
  // The loop adds whole rows and may pass Bytes by up to 63, so there is room for one more row
  // before the final cut.
  text.reserve(Bytes + 64);
  for (std::size_t n = 0; text.size() < Bytes; ++n) {
    char head[32];
    const int len = std::snprintf(head, sizeof head, "line %08zu ", n);
    std::string row(head, static_cast<std::size_t>(len));
    // The head is 14 characters long: "line ", eight digits and a space. Dots fill it to 62, and
    // the line end makes 64.
    row.resize(62, '.');
    text += row + "\r\n";
  }
  text.resize(Bytes);
  return text;
}

// The last piece may be shorter. Chunk must not be 0, or the loop would never advance.
std::vector<std::string> Cut(const std::string& Text, std::size_t Chunk) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < Text.size(); at += Chunk) out.push_back(Text.substr(at, Chunk));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sweepOnly = argc > 1 && std::strcmp(argv[1], "--sweep") == 0;
  CreateDirectoryA("Z:\\tmp", nullptr);
  // The process id in the folder name, and in the registry key below, keeps runs at the same time
  // apart.
  const std::string dir = "Z:\\tmp\\tolvane-bench-log-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string script = dir + "\\one.qb";  // something for Refresh to list
  CloseHandle(CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(dir.c_str());
  const std::string root = "Software\\TolvaneBench\\log-" + std::to_string(GetCurrentProcessId());

  std::printf("visible log, 8 MiB from a child, output pipe of %d KiB, PollInterval %d ms\n",
              ShellPipe::OutputPipeSize / 1024, ShellPipe::DefaultPollInterval);
  std::fflush(stdout);
  LiveResult live;
  double pipeAlone = 0;
  BoxResult box;
  if (!sweepOnly) {
    live = LiveWindow(root);
    pipeAlone = PipeAlone();
    // Must come after LiveWindow, since it replays the chunks recorded there.
    box = FreshBox(root, live.chunks);
  }

  const std::string text = SpewText(kTotal);
  struct BySize {
    std::size_t kib;
    BoxResult r;
  };
  std::vector<BySize> bySize;
  for (std::size_t kib : {64u, 128u, 256u, 512u, 1024u}) {
    // Takes 2 MiB or four chunks, whichever is more: 64 KiB gives 32 appends, 512 KiB gives 4, and
    // 1024 KiB uses 4 MiB to give 4 as well.
    std::vector<std::string> chunks = Cut(text.substr(0, std::max<std::size_t>(2048u * 1024, 4 * kib * 1024)), kib * 1024);
    bySize.push_back({kib, FreshBox(root, chunks)});
  }
  // Every window that used this key has been destroyed by now.
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());

  const double liveRate = live.logged / live.seconds / kMiB;
  const double boxRate = box.bytes / box.seconds / kMiB;
  std::printf("\n%-44s %10s %10s\n", "", "MiB/s", "ratio");
  std::printf("%-44s %10.3f %10.3f\n", "visible log (window, ShellPipe, handlers)", liveRate, 1.0);
  // The live rate is divided by the rate of this row: 2 MiB/s live against 8 here prints 0.250.
  std::printf("%-44s %10.3f %10.3f\n", "ShellPipe alone (no window)", pipeAlone, liveRate / pipeAlone);
  std::printf("%-44s %10.3f %10.3f\n", "rich-text box fed the same chunks directly", boxRate, liveRate / boxRate);
  std::printf("  (ratio: visible log / that row)\n");
  if (live.logged != kTotal) std::printf("  (the log got %zu bytes!)\n", live.logged);

  std::printf("\n%-44s %10s %10s %10s %6s\n", "", "max", "median", "mean", "count");
  std::printf("%-44s %10.1f %10.1f %10.1f %6zu\n", "chunk per tick, KiB", live.chunk.max, live.chunk.median,
              live.chunk.mean, live.chunk.count);
  std::printf("%-44s %10.1f %10.1f %10.1f %6zu\n", "append in the live log, ms", live.append.max,
              live.append.median, live.append.mean, live.append.count);
  std::printf("%-44s %10.1f %10.1f %10.1f %6zu\n", "whole tick (timer message), ms", live.tick.max,
              live.tick.median, live.tick.mean, live.tick.count);
  std::printf("%-44s %10.1f %10.1f %10.1f %6zu\n", "click posted -> handled, ms", live.click.max,
              live.click.median, live.click.mean, live.click.count);
  std::printf("%-44s %10.1f %10.1f %10.1f %6zu\n", "same chunks, direct append, ms", box.append.max,
              box.append.median, box.append.mean, box.append.count);
  if (live.unanswered) std::printf("  (%zu clicks unanswered!)\n", live.unanswered);

  std::printf("\nrich-text box fed fixed chunks directly (fresh window each):\n");
  std::printf("%10s %10s %12s %12s\n", "chunk KiB", "MiB/s", "median ms", "max ms");
  for (const BySize& b : bySize)
    std::printf("%10zu %10.3f %12.1f %12.1f\n", b.kib, b.r.bytes / b.r.seconds / kMiB, b.r.append.median,
                b.r.append.max);
  // The aim is only printed for the reader; no figure is compared with it, and the exit code is 0
  // either way.
  std::printf("\nwall time of the live run: %.2f s; the aim: log >= 0.80 of the box, clicks within 500 ms\n",
              live.seconds);
  std::fflush(stdout);

  // Windows will not remove a folder that is a process's current directory, nor one that still
  // holds a file, so both are dealt with before RemoveDirectoryA.
  SetCurrentDirectoryA(previous);
  DeleteFileA(script.c_str());
  RemoveDirectoryA(dir.c_str());
  return 0;
}
