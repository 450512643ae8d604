// The window with its jobs under test: a fresh folder as the current
// directory, a settings root of the test's own, message boxes answered, and
// the tools of the build at hand (qarn.exe, the demo folder, the hanging
// stand-in).
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "Form1.h"
#include "FormFixture.h"
#include "FormTestSupport.h"
#include "Settings.h"
#include "WinText.h"

namespace jobstest {

using namespace formtest;

inline const char kAppName[] = "TolvaneJobsTest";

inline std::string ReadFileBytes(const std::string& Path) {
  HANDLE file = CreateFileW(Widen(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

inline bool FileExists(const std::string& Path) {
  return GetFileAttributesW(Widen(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder made by the build's demo target, next to bin.
inline std::string DemoDir() { return ExeDir() + "\\..\\demo"; }

// Whether the process list still shows Pid.
inline bool Listed(DWORD Pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    found = entry.th32ProcessID == Pid;
  CloseHandle(snapshot);
  return found;
}

// A process watched through a handle of its own; ended (99) if still running
// at the end of the test.
class Watched {
 public:
  explicit Watched(DWORD Pid)
      : pid_(Pid),
        handle_(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, Pid)) {}
  ~Watched() {
    if (!handle_) return;
    if (WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT) {
      TerminateProcess(handle_, 99);
      WaitForSingleObject(handle_, 5000);
    }
    CloseHandle(handle_);
  }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  DWORD Pid() const { return pid_; }
  void End(UINT Code) const { TerminateProcess(handle_, Code); }
  // The exit code once ended within WaitMs, else STILL_ACTIVE.
  DWORD ExitCode(DWORD WaitMs) const {
    if (WaitForSingleObject(handle_, WaitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(handle_, &code);
    return code;
  }

 private:
  DWORD pid_;
  HANDLE handle_;
};

class JobsFixture : public FormFixture {
 protected:
  JobsFixture() : FormFixture("jobs") {}

  void TearDown() override {
    FormFixture::TearDown();
    for (const char* name : {"TOLVANE_HANG_READY", "TOLVANE_HANG_MS", "TOLVANE_HANG_EXIT"})
      SetEnvironmentVariableA(name, nullptr);
  }

  // Opens the window and waits for start-up's run of the tool to end, so
  // that each job starts from " Done." with the log read so far marked.
  Form1& Open() {
    Form1Options options;
    options.AppName = kAppName;
    CreateForm(options);
    EXPECT_TRUE(WaitDone());
    Mark();
    return *form_;
  }

  void SetField(int Id, const std::string& Value) { SetWindowTextW(C(Id), Widen(Value).c_str()); }
  void Mark() { mark_ = Log().size(); }
  std::string NewLog() const { return Log().substr(mark_); }
  COLORREF NewLogColourAt(std::size_t Offset) const {
    return LogColourAt(C(ctl::rtfOut), static_cast<LONG>(mark_ + Offset));
  }
  void ShowTab(int Index) { ClickTab(C(ctl::TabStrip1), Index); }  // from 0

  // The settings entry, or "<missing>".
  std::string SavedTool() const {
    return SettingsStore(root_).GetSetting(kAppName, ToolSetting::Section, ToolSetting::Key, "<missing>");
  }
  void ForgetTool() const { RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str()); }

  // Runs a job to its end: the start text shows when the handler returns,
  // and EndStatus once the child has finished.
  void RunJob(int Button, const char* StartText, const char* EndStatus = " Done.") {
    Mark();
    Click(Button);
    EXPECT_EQ(Status(), StartText);
    WaitStatus(EndStatus);
  }

  // Asserts that the new log is Output in black followed by the red time
  // line with Ending (" complete.", " failed, exit code 2.", " stopped.").
  void ExpectOutputThenTimeLine(const std::string& Output, const std::string& Ending = " complete.") {
    const std::string log = NewLog();
    ASSERT_GE(log.size(), Output.size() + 2) << log;
    EXPECT_EQ(log.substr(0, Output.size()), Output);
    const std::string last = log.substr(Output.size());
    EXPECT_EQ(last.back(), '\r');
    EXPECT_TRUE(IsTimeLine(last.substr(0, last.size() - 1), Ending)) << "[" << last << "]";
    if (!Output.empty()) {
      EXPECT_EQ(NewLogColourAt(0), RGB(0, 0, 0));
      EXPECT_EQ(NewLogColourAt(Output.size() - 1), RGB(0, 0, 0));
    }
    EXPECT_EQ(NewLogColourAt(Output.size()), RGB(255, 0, 0));
    EXPECT_EQ(NewLogColourAt(log.size() - 2), RGB(255, 0, 0));
  }

  void CopyIn(const std::string& From, const std::string& Name) {
    ASSERT_TRUE(CopyFileW(Widen(From).c_str(), Widen(dir_.File(Name)).c_str(), FALSE))
        << From << " error " << GetLastError();
  }
  void CopyDemo(const std::string& Name) { CopyIn(DemoDir() + "\\" + Name, Name); }

  // Puts the hanging stand-in in the folder as qarn.exe and makes the event
  // it sets once it has written its lines and begun to wait.
  HANDLE UseHangingTool() {
    CopyIn(ExeDir() + "\\hang_tool.exe", "qarn.exe");
    readyName_ = "tolvane-jobs-hang-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++readyCount_);
    SetEnvironmentVariableA("TOLVANE_HANG_READY", readyName_.c_str());
    ready_.reset(CreateEventA(nullptr, TRUE, FALSE, readyName_.c_str()));
    return ready_.get();
  }

  // Puts the stand-in in the folder as qarn.exe, made to write its lines and
  // end at once with ExitCode.
  void UseExitingTool(int ExitCode) {
    CopyIn(ExeDir() + "\\hang_tool.exe", "qarn.exe");
    SetEnvironmentVariableA("TOLVANE_HANG_MS", "0");
    SetEnvironmentVariableA("TOLVANE_HANG_EXIT", std::to_string(ExitCode).c_str());
  }

  // Temporary files a Decompile may have left in the folder.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(dir_.File(".tolvane-*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
  }

  // Which of Decompile, Compile, Unpack can be pressed, and Job > Stop.
  std::vector<bool> JobButtons() const {
    return {IsWindowEnabled(C(ctl::Command1)) != FALSE, IsWindowEnabled(C(ctl::Command2)) != FALSE,
            IsWindowEnabled(C(ctl::Command4)) != FALSE};
  }
  bool StopEnabled() const {
    const UINT state = GetMenuState(GetMenu(form_->Hwnd()), menu::stop, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
  }

  // A hanging Decompile of level1: the job's cmd.exe and the tool under it,
  // watched, once the tool has written its lines.
  void StartHangingDecompile(std::unique_ptr<Watched>& Cmd, std::unique_ptr<Watched>& Tool) {
    CopyDemo("level1.qb");
    HANDLE ready = UseHangingTool();
    if (!form_) Open();
    SetField(ctl::Text1, "level1");
    SetField(ctl::Text2, "level1");
    ShowTab(1);
    Click(ctl::Command1);
    ASSERT_EQ(Status(), " Running decompiler query...");
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 10000));
    DWORD cmdPid = 0, toolPid = 0;
    FindJobProcesses(cmdPid, toolPid);
    Cmd = std::make_unique<Watched>(cmdPid);
    Tool = std::make_unique<Watched>(toolPid);
    ASSERT_TRUE(*Cmd && *Tool);
  }

  // The job's cmd.exe and the tool under it.
  void FindJobProcesses(DWORD& Cmd, DWORD& Tool) {
    Cmd = Tool = 0;
    const std::vector<DWORD> cmds = ChildProcesses(GetCurrentProcessId(), "cmd.exe");
    ASSERT_EQ(cmds.size(), 1u);
    const std::vector<DWORD> tools = ChildProcesses(cmds[0], "qarn.exe");
    ASSERT_EQ(tools.size(), 1u);
    Cmd = cmds[0];
    Tool = tools[0];
  }

  // A copy of the sleeper named Name, started by the test (not by the
  // window), in a folder of its own; running once constructed.
  class Outsider {
   public:
    explicit Outsider(const std::string& Name) {
      path_ = folder_.File(Name);
      if (!CopyFileA((ExeDir() + "\\sleeper.exe").c_str(), path_.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy the sleeper to " << path_;
        return;
      }
      STARTUPINFOA si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      std::string line = "\"" + path_ + "\" 60000";
      if (!CreateProcessA(path_.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                          nullptr, folder_.Path().c_str(), &si, &pi)) {
        ADD_FAILURE() << "cannot start " << path_;
        return;
      }
      // Past its start-up (a console program ended while starting leaves a
      // console host behind under Wine).
      HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ("tolvane-sleeper-" + std::to_string(pi.dwProcessId)).c_str());
      ResumeThread(pi.hThread);
      EXPECT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
      CloseHandle(ready);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      watched_ = std::make_unique<Watched>(pi.dwProcessId);
    }
    ~Outsider() { watched_.reset(); }  // ended before its folder goes
    DWORD Pid() const { return watched_ ? watched_->Pid() : 0; }
    DWORD ExitCode(DWORD WaitMs) const { return watched_ ? watched_->ExitCode(WaitMs) : 0; }

   private:
    TempDir folder_;
    std::string path_;
    std::unique_ptr<Watched> watched_;
  };

  struct EventCloser {
    void operator()(HANDLE h) const {
      if (h) CloseHandle(h);
    }
  };

  std::size_t mark_ = 0;
  std::string readyName_;
  int readyCount_ = 0;
  std::unique_ptr<void, EventCloser> ready_;
};

}  // namespace jobstest
