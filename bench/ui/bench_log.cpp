// What a tool's output costs the visible window: memory, how long a click
// waits, and how fast the log shows it. Under a real display, the real
// Form1 (its own ShellPipe at PollInterval 250, its own handlers and log)
// shows the output of log_spew_child, while a second thread posts a click on
// Refresh every 100 ms and the window's answer to each is timed.
//
// Cases, each in a process of its own so that its peak working set is its
// own (Wine keeps the counters from /proc: they are real):
//   lines20, lines200   20 MB and 200 MB of 80-byte lines
//   line64k, line2m, line50m   one line of 64 KB, 2 MB, 50 MB
//   rate    8 MiB of 80-byte lines: the visible log's rate against the log's
//           own append code (LogFeed + LogBox, on a box of its own) fed the
//           text directly in pieces of one pipe read, and against a bare
//           rich-text box, in three rounds taken in turn
//   flood   the job time of a tool that writes 50 MB and 300 MB of lines to
//           its standard error, against the same tool writing to a file and
//           a bare blocking read loop on a pipe of the window's size
//   blocks  eight blocks of 300 MB (BENCH_LOG_BLOCK_MB) kept apart, as jobs
//           beside others leave them, joining the log at once: the longest
//           wait of a click meanwhile
// "bench_log" runs them all; "bench_log CASE" runs one. The log's bounds can
// be changed for a run: BENCH_LOG_WIDTH, BENCH_LOG_MAX_UNITS,
// BENCH_LOG_MAX_LINES, BENCH_LOG_KEEP_UNITS, BENCH_LOG_KEEP_LINES.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Base.h"
#include "bench/BenchClock.h"
#include "bench/ui/ClickProbe.h"
#include "ui/Form1.h"
#include "ui/parts/FormParts.h"
#include "services/files/JobFiles.h"
#include "core/log/LogModel.h"
#include "ui/parts/log/LogPanel.h"
#include "bench/ui/LogSpew.h"
#include "pipe/ShellPipe.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"
#include "ui/Form1TestAccess.h"

using namespace tolvane;

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kMB = 1e6;

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

std::size_t FromEnv(const char* Name, std::size_t Default) {
  const char* value = std::getenv(Name);
  return value && *value ? std::strtoull(value, nullptr, 10) : Default;
}

LogView::Limits BoundsFromEnv() {
  LogView::Limits b;
  b.Width = FromEnv("BENCH_LOG_WIDTH", b.Width);
  b.MaxUnits = FromEnv("BENCH_LOG_MAX_UNITS", b.MaxUnits);
  b.MaxLines = FromEnv("BENCH_LOG_MAX_LINES", b.MaxLines);
  b.KeepUnits = FromEnv("BENCH_LOG_KEEP_UNITS", b.KeepUnits);
  b.KeepLines = FromEnv("BENCH_LOG_KEEP_LINES", b.KeepLines);
  return b;
}

struct Stats {
  double max = 0, median = 0, p99 = 0;
  std::size_t count = 0;
};

Stats Summary(std::vector<double> v) {
  Stats s;
  s.count = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.max = v.back();
  s.median = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  return s;
}

void Settle(Form1* Form, int Ms) {
  const double end = Now() + Ms / 1000.0;
  Loop(Form, [&] { return Now() >= end; });
}

// ---- the live window ------------------------------------------------------

struct LiveResult {
  bool ok = false;
  double seconds = 0;
  Stats click;
  std::size_t unanswered = 0;
  double peakMB = 0, endMB = 0, startMB = 0;
  std::size_t shownUnits = 0;
  double doneSeconds = 0;  // the job's end (" Done."), the box perhaps still catching up
};

// The child writes Bytes of lines of Line bytes (one line when Line == Bytes),
// to its standard error with ToError.
LiveResult LiveWindow(std::size_t Bytes, std::size_t Line, bool ToError = false) {
  LiveResult out;
  Form1 form;
  Form1Options options;
  options.SettingsRoot = "Software\\TolvaneBench\\log-" + std::to_string(GetCurrentProcessId());
  options.LogBounds = BoundsFromEnv();
  if (!form.Create(options)) {
    std::printf("the window could not be created\n");
    return out;
  }
  Settle(&form, 800);  // the start-up run of the tool
  out.startMB = Memory().WorkingSetSize / kMB;

  HWND status = form.Control(ctl::statusBar);
  SendMessageA(status, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("benchmark"));

  // The child runs as a job of the window's own: the Unpack job, with the
  // child as the tool and its sizes as the archive's name.
  SetWindowTextA(form.Control(ctl::toolField), (ModuleDirectory() + "\\log_spew_child.exe").c_str());
  SetWindowTextA(form.Control(ctl::archiveField),
                 (std::to_string(Bytes) + " " + std::to_string(Line) + (ToError ? " err" : "")).c_str());
  const double start = Now();
  SendMessageA(form.Control(ctl::unpackButton), BM_CLICK, 0, 0);
  if (!form.JobRunning()) {
    std::printf("the child could not be started\n");
    return out;
  }
  ClickProbe clicks(form.Hwnd(), form.Control(ctl::refreshButton));
  Loop(&form, [&] {
    if (out.doneSeconds == 0 && StatusText(status) == " Done.") out.doneSeconds = Now() - start;
    return out.doneSeconds > 0 && Form1TestAccess::LogShown(form);
  });
  out.seconds = Now() - start;
  clicks.Finish(&form);
  out.click = Summary(clicks.WaitsMs());
  out.unanswered = clicks.Unanswered();
  const PROCESS_MEMORY_COUNTERS memory = Memory();
  out.peakMB = memory.PeakWorkingSetSize / kMB;
  out.endMB = memory.WorkingSetSize / kMB;
  GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
  out.shownUnits = static_cast<std::size_t>(
      SendMessageW(form.Control(ctl::logBox), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
  RegDeleteTreeA(HKEY_CURRENT_USER, options.SettingsRoot.c_str());
  out.ok = true;
  return out;
}

// ---- the box fed directly -------------------------------------------------

// A rich-text box of its own over the window's log, of its class, style and
// size, so that the window's own box (and the LogBox that holds it) is left
// alone.
HWND BoxOverLog(Form1& Form) {
  HWND log = Form.Control(ctl::logBox);
  wchar_t kind[64] = L"";
  GetClassNameW(log, kind, 64);
  RECT place;
  GetWindowRect(log, &place);
  MapWindowPoints(nullptr, Form.Hwnd(), reinterpret_cast<POINT*>(&place), 2);
  // With the log's vertical bar, which the log's box drops from its style
  // while its text fits (as the start-up run's does): a box without it
  // takes text faster, and the bare box was measured so.
  HWND box = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(log, GWL_EXSTYLE)), kind, L"",
                             static_cast<DWORD>(GetWindowLongPtrW(log, GWL_STYLE)) | WS_VSCROLL, place.left, place.top,
                             place.right - place.left, place.bottom - place.top, Form.Hwnd(), nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return box;
}

// MiB/s of Text into a box over a fresh window's log, in pieces of Piece
// bytes, the window painting between them: through the log's own code (the
// decoder, the store on a temporary file and the view of LogFeed, then
// LogBox), or appended bare at the box's end.
double FeedBox(const std::string& Text, std::size_t Piece, bool Bare) {
  Form1 form;
  Form1Options options;
  options.SettingsRoot = "Software\\TolvaneBench\\log-" + std::to_string(GetCurrentProcessId());
  if (!form.Create(options)) return 0;
  Settle(&form, 800);
  HWND rtf = BoxOverLog(form);
  if (!rtf) return 0;
  SystemCodePage ansi;
  LogFeed feed(ansi, TempLogFile::Create(), BoundsFromEnv());
  LogBox box;
  box.Attach(rtf, reinterpret_cast<HFONT>(SendMessageW(form.Control(ctl::fileList), WM_GETFONT, 0, 0)));
  const double start = Now();
  for (std::size_t at = 0; at < Text.size(); at += Piece) {
    const std::string piece = Text.substr(at, Piece);
    if (Bare) {
      CHARRANGE end{-1, -1};
      SendMessageW(rtf, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
      std::wstring wide(piece.begin(), piece.end());
      SETTEXTEX how{ST_SELECTION, 1200};
      SendMessageW(rtf, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(wide.c_str()));
      SendMessageW(rtf, WM_VSCROLL, SB_BOTTOM, 0);
    } else if (feed.Tool(piece)) {
      box.CatchUp(feed.View(), 1e9);
    }
    Pump(nullptr);
  }
  const double seconds = Now() - start;
  RegDeleteTreeA(HKEY_CURRENT_USER, options.SettingsRoot.c_str());
  return Text.size() / seconds / kMiB;
}

// ---- cases ----------------------------------------------------------------

struct Case {
  const char* name;
  const char* title;
  std::size_t bytes;
  std::size_t line;  // == bytes: one line
};
const Case kCases[] = {
    {"lines20", "20 MB of 80-byte lines", 20000000, 80},  {"lines200", "200 MB of 80-byte lines", 200000000, 80},
    {"line64k", "one line of 64 KB", 65536, 65536},       {"line2m", "one line of 2 MB", 2000000, 2000000},
    {"line50m", "one line of 50 MB", 50000000, 50000000},
};

void PrintHeader() {
  const LogView::Limits b = BoundsFromEnv();
  std::printf(
      "log bounds: pieces of %zu, trimmed past %zu units / %zu lines to %zu / %zu; output pipe %d KiB, "
      "PollInterval %d ms\n",
      b.Width, b.MaxUnits, b.MaxLines, b.KeepUnits, b.KeepLines, ShellPipe::OutputPipeSize / 1024,
      ShellPipe::DefaultPollInterval);
  std::printf("%-26s %8s %8s %9s %9s %9s %9s %9s %6s %9s\n", "", "s", "MiB/s", "peak MB", "end MB", "click max",
              "p99 ms", "median", "clicks", "box units");
  std::fflush(stdout);
}

int RunCase(const Case& C) {
  const LiveResult r = LiveWindow(C.bytes, C.line);
  if (!r.ok) return 1;
  std::printf("%-26s %8.1f %8.2f %9.1f %9.1f %9.0f %9.0f %9.0f %6zu %9zu\n", C.title, r.seconds,
              C.bytes / r.seconds / kMiB, r.peakMB, r.endMB, r.click.max, r.click.p99, r.click.median, r.click.count,
              r.shownUnits);
  if (r.unanswered) std::printf("  (%zu clicks unanswered!)\n", r.unanswered);
  std::fflush(stdout);
  return 0;
}

// The machine is shared: one run of each measure can differ from the next by
// a third, so the three are taken in turn, round after round, and each
// one's median is compared.
constexpr int kRateRounds = 3;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int RunRate() {
  const std::size_t bytes = 8u << 20;
  const std::string text = LogSpewText(bytes, 80);
  std::vector<double> live, logCode, bare;
  std::vector<double> clickMax;
  std::printf("\n8 MiB of 80-byte lines, MiB/s, %d rounds\n%-6s %10s %10s %10s %10s %10s %10s\n", kRateRounds, "round",
              "visible", "log code", "bare box", "vis/bare", "code/bare", "click max");
  for (int round = 1; round <= kRateRounds; ++round) {
    const LiveResult r = LiveWindow(bytes, 80);
    if (!r.ok) return 1;
    live.push_back(bytes / r.seconds / kMiB);
    clickMax.push_back(r.click.max);
    logCode.push_back(FeedBox(text, ShellPipe::OutputPipeSize, false));
    bare.push_back(FeedBox(text, ShellPipe::OutputPipeSize, true));
    std::printf("%-6d %10.3f %10.3f %10.3f %10.3f %10.3f %7.0f ms\n", round, live.back(), logCode.back(), bare.back(),
                live.back() / bare.back(), logCode.back() / bare.back(), clickMax.back());
    std::fflush(stdout);
  }
  const double liveRate = Median(live);
  std::printf("\nmedians, MiB/s (ratio: the visible log / that row)\n");
  std::printf("%-52s %8.3f %8.3f\n", "visible log (window, ShellPipe, handlers, store)", liveRate, 1.0);
  std::printf("%-52s %8.3f %8.3f\n", "the log's append code (LogFeed, LogBox) fed pieces", Median(logCode),
              liveRate / Median(logCode));
  std::printf("%-52s %8.3f %8.3f\n", "the bare rich-text box fed the same pieces", Median(bare),
              liveRate / Median(bare));
  std::printf("%-52s %8.3f %8.3f (the append code / the bare box)\n", "", Median(logCode),
              Median(logCode) / Median(bare));
  std::printf("clicks while live: the longest wait of each round's longest, %.0f ms\n",
              *std::max_element(clickMax.begin(), clickMax.end()));
  std::fflush(stdout);
  return 0;
}

// ---- floods ---------------------------------------------------------------

// Seconds log_spew_child takes to write Bytes of 80-byte lines to its
// standard error: on a file, or on a pipe of the window's size read by a
// plain blocking loop.
double BareFlood(std::size_t Bytes, bool Pipe) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueHandle read, write;
  const std::string file = "flood-" + std::to_string(GetCurrentProcessId()) + ".txt";
  if (Pipe) {
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inherit, ShellPipe::OutputPipeSize)) return 0;
    read.reset(r);
    write.reset(w);
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  } else {
    write.reset(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  }
  std::string line = "\"" + ModuleDirectory() + "\\log_spew_child.exe\" " + std::to_string(Bytes) + " 80 err";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdError = write.get();
  si.hStdOutput = write.get();
  PROCESS_INFORMATION pi{};
  const double start = Now();
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return 0;
  const UniqueHandle process(pi.hProcess), thread(pi.hThread);
  if (Pipe) {
    write.reset();
    std::vector<char> buffer(ShellPipe::OutputPipeSize);
    DWORD got = 0;
    while (ReadFile(read.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
    }
  }
  WaitForSingleObject(process.get(), INFINITE);
  return Now() - start;
}

int RunFlood() {
  std::printf(
      "\na tool's flood to its standard error, 80-byte lines: the job's end (\" Done.\") and the box's,\n"
      "against the tool writing to a file and to a pipe read by a bare blocking loop\n");
  std::printf("%-8s %9s %9s %9s %9s %9s %9s %9s\n", "", "job s", "shown s", "file s", "loop s", "job/loop", "peak MB",
              "click max");
  for (const std::size_t mb : {50u, 300u}) {
    const std::size_t bytes = mb * 1000000u;
    const LiveResult r = LiveWindow(bytes, 80, true);
    if (!r.ok) return 1;
    const double file = BareFlood(bytes, false), loop = BareFlood(bytes, true);
    std::printf("%5zu MB %9.2f %9.2f %9.2f %9.2f %9.2f %9.1f %6.0f ms\n", mb, r.doneSeconds, r.seconds, file, loop,
                loop > 0 ? r.doneSeconds / loop : 0.0, r.peakMB, r.click.max);
    std::fflush(stdout);
  }
  return 0;
}

// ---- blocks joining the log -------------------------------------------------

// A window of the benchmark's own with the log's box and a button to click:
// a LogPanel on it, its timer served as the program's window serves it.
class BlocksHost {
 public:
  BlocksHost() {
    SystemDll(L"riched20.dll");
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TolvaneBenchBlocks";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"blocks", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr,
                              nullptr, wc.hInstance, this);
    button_ = CreateWindowExW(0, L"BUTTON", L"Refresh", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(2)), nullptr, nullptr);
    box_ = CreateWindowExW(WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, L"",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 10, 40,
                           860, 500, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(3)), nullptr, nullptr);
    panel_.Open(BoundsFromEnv(), {[] { return false; }, nullptr, nullptr, nullptr});
    panel_.Attach(window_, box_, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  }
  ~BlocksHost() { DestroyWindow(window_); }
  HWND Window() const { return window_; }
  HWND Button() const { return button_; }
  LogPanel& Panel() { return panel_; }

 private:
  static LRESULT CALLBACK Proc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_NCCREATE)
      SetWindowLongPtrW(Hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams));
    auto* self = reinterpret_cast<BlocksHost*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA));
    if (self && Message == WM_TIMER && WParam == self->panel_.TimerId()) {
      self->panel_.OnCatchUpTimer();
      return 0;
    }
    return DefWindowProcW(Hwnd, Message, WParam, LParam);
  }

  HWND window_ = nullptr, button_ = nullptr, box_ = nullptr;
  LogPanel panel_{1};
};

int RunBlocks() {
  const std::size_t blockBytes = FromEnv("BENCH_LOG_BLOCK_MB", 300) * 1000000u;
  constexpr int kBlocks = 8;
  BlocksHost host;
  LogPanel& panel = host.Panel();
  const std::string text = LogSpewText(4u << 20, 80);
  for (int job = 1; job <= kBlocks; ++job) {
    panel.KeepApart(job, "start of job " + std::to_string(job));
    for (std::size_t at = 0; at < blockBytes; at += text.size())
      panel.ToolOutput(job, std::string_view(text).substr(0, std::min(text.size(), blockBytes - at)));
  }
  Pump(nullptr);
  const double start = Now();
  ClickProbe clicks(host.Window(), host.Button());
  for (int job = 1; job <= kBlocks; ++job) {
    panel.JobEnded(job, "end of job " + std::to_string(job));
    Pump(nullptr);
  }
  Loop(nullptr, [&] { return panel.Shown(); });
  const double seconds = Now() - start;
  clicks.Finish(nullptr);
  const Stats waits = Summary(clicks.WaitsMs());
  std::printf(
      "\n%d blocks of %zu MB joining the log: %.1f s (%.1f MB/s), clicks: %zu, wait max %.0f ms, "
      "p99 %.0f ms, median %.0f ms; peak working set %.1f MB\n",
      kBlocks, blockBytes / 1000000, seconds, kBlocks * blockBytes / kMB / seconds, waits.count, waits.max, waits.p99,
      waits.median, Memory().PeakWorkingSetSize / kMB);
  std::fflush(stdout);
  return 0;
}

// Runs "bench_log CASE" as a process of its own and waits for it.
int RunChild(const char* Name) {
  const std::string self = ModulePath();
  std::string line = "\"" + self + "\" " + Name;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 1;
  const UniqueHandle process(pi.hProcess), thread(pi.hThread);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
  // Something for Refresh to list, in a folder of the run's own.
  CreateDirectoryA("Z:\\tmp", nullptr);
  const std::string dir = "Z:\\tmp\\tolvane-bench-log-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string script = dir + "\\one.qb";
  CloseHandle(CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(dir.c_str());

  int result = 0;
  if (argc > 1) {
    const std::string name = argv[1];
    if (!std::getenv("BENCH_LOG_ALL")) PrintHeader();
    if (name == "rate") {
      result = RunRate();
    } else if (name == "flood") {
      result = RunFlood();
    } else if (name == "blocks") {
      result = RunBlocks();
    } else {
      result = 2;
      for (const Case& c : kCases)
        if (name == c.name) result = RunCase(c);
    }
  } else {
    PrintHeader();
    SetEnvironmentVariableA("BENCH_LOG_ALL", "1");
    for (const Case& c : kCases) result |= RunChild(c.name);
    result |= RunChild("rate");
    result |= RunChild("flood");
    result |= RunChild("blocks");
    std::printf(
        "\nthe aim: clicks within 100 ms, 200 MB of output under 300 MB, the visible log >= 0.90 of the bare box, "
        "a 50 MB flood's job within 2 s and 300 MB within 10 s\n");
  }

  SetCurrentDirectoryA(previous);
  DeleteFileA(script.c_str());
  RemoveDirectoryA(dir.c_str());
  return result;
}
