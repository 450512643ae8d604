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
      : pid_(Pid), handle_(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, Pid)) {}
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
    if (!readyName_.empty()) SetEnvironmentVariableA("TOLVANE_HANG_READY", nullptr);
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
  std::string SavedTool() const { return SettingsStore(root_).GetSetting(kAppName, ToolSetting::Section, ToolSetting::Key, "<missing>"); }
  void ForgetTool() const { RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str()); }

  // Runs a job to its end: the start text shows when the handler returns,
  // and " Done." once the child has finished.
  void RunJob(int Button, const char* StartText) {
    Mark();
    Click(Button);
    EXPECT_EQ(Status(), StartText);
    WaitDone();
  }

  // Asserts that the new log is Output in black followed by the red time line.
  void ExpectOutputThenTimeLine(const std::string& Output) {
    const std::string log = NewLog();
    ASSERT_GE(log.size(), Output.size() + 2) << log;
    EXPECT_EQ(log.substr(0, Output.size()), Output);
    const std::string last = log.substr(Output.size());
    EXPECT_EQ(last.back(), '\r');
    EXPECT_TRUE(IsTimeLine(last.substr(0, last.size() - 1))) << "[" << last << "]";
    if (!Output.empty()) {
      EXPECT_EQ(NewLogColourAt(0), RGB(0, 0, 0));
      EXPECT_EQ(NewLogColourAt(Output.size() - 1), RGB(0, 0, 0));
    }
    EXPECT_EQ(NewLogColourAt(Output.size()), RGB(255, 0, 0));
    EXPECT_EQ(NewLogColourAt(log.size() - 2), RGB(255, 0, 0));
  }

  void CopyIn(const std::string& From, const std::string& Name) {
    ASSERT_TRUE(CopyFileW(Widen(From).c_str(), Widen(dir_.File(Name)).c_str(), FALSE)) << From << " error " << GetLastError();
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
