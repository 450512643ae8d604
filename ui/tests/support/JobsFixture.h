// The window with its jobs under test: a fresh folder as the current
// directory, a settings root of the test's own, message boxes answered, and
// the tools of the build at hand (qarn.exe, the demo folder, the hanging
// stand-in).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "base/Base.h"
#include "ui/Form1.h"
#include "ui/tests/support/FormFixture.h"
#include "ui/tests/support/FormTestSupport.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

namespace jobstest {

using namespace formtest;

inline const char kAppName[] = "TolvaneJobsTest";

// The folder made by the build's demo target, next to bin.
inline std::string DemoDir() { return ExeDir() + "\\..\\demo"; }

// The lines of Text (LF ends, as qarn writes them), and back.
inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < Text.size();) {
    const std::size_t end = Text.find('\n', at);
    lines.push_back(Text.substr(at, end - at));
    at = end == std::string::npos ? Text.size() : end + 1;
  }
  return lines;
}
inline std::string Joined(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\n";
  return text;
}

// From a test's hand on a thread of its own, while the window's thread runs
// the replace question: presses its Show Differences and waits for the
// differences dialog in front; null when none came.
inline HWND ShowDifferences(HWND Question) {
  PostMessageW(Question, WM_COMMAND, MAKEWPARAM(ReplaceDialog::kShowDifferences, BN_CLICKED), 0);
  HWND differences = nullptr;
  PollUntil([&] {
    differences = FindShown(GetCurrentProcessId(), [](HWND Hwnd) { return WindowText(Hwnd) == DiffDialog::kTitle; });
    return differences != nullptr && GetForegroundWindow() == differences;
  });
  return differences != nullptr && GetForegroundWindow() == differences ? differences : nullptr;
}

// The last line of a log (its paragraphs end with "\r"), without the "\r".
inline std::string LastLine(const std::string& Log) {
  if (Log.size() < 2) return std::string();
  const std::size_t start = Log.rfind('\r', Log.size() - 2);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return Log.substr(from, Log.size() - 1 - from);
}

// A process watched through a handle of its own; ended (99) if still running
// at the end of the test.
class Watched {
 public:
  explicit Watched(DWORD Pid)
      : pid_(Pid),
        handle_(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, Pid)) {}
  ~Watched() {
    if (handle_ && WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(handle_.get(), 99);
      WaitForSingleObject(handle_.get(), 5000);
    }
  }
  explicit operator bool() const { return static_cast<bool>(handle_); }
  DWORD Pid() const { return pid_; }
  void End(UINT Code) const { TerminateProcess(handle_.get(), Code); }
  // The exit code once ended within WaitMs, else STILL_ACTIVE.
  DWORD ExitCode(DWORD WaitMs) const {
    if (WaitForSingleObject(handle_.get(), WaitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(handle_.get(), &code);
    return code;
  }

 private:
  DWORD pid_;
  UniqueHandle handle_;
};

// The Unix home's trash, which Wine's Recycle Bin is for files on its
// device: $XDG_DATA_HOME/Trash, a folder of the build for this run (made
// here when missing: Wine deletes outright where it finds no trash).
class UnixTrash {
 public:
  UnixTrash() {
    char value[1024];
    const DWORD n = GetEnvironmentVariableA("XDG_DATA_HOME", value, sizeof value);
    if (n == 0 || n >= sizeof value || value[0] != '/') return;
    unix_ = std::string(value, n) + "/Trash";
    path_ = "Z:" + Backslashed(unix_);
    CreateDirectoryA(("Z:" + Backslashed(value)).c_str(), nullptr);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  bool Present() const { return !path_.empty() && GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // The bytes of the file the trash holds from the place Original (a Unix
  // path), taken out of the trash; nothing when it holds none from there.
  std::optional<std::string> TakeBack(const std::string& Original) const {
    WIN32_FIND_DATAA data;
    const UniqueFind find(FindFirstFileA((path_ + "\\info\\*.trashinfo").c_str(), &data));
    if (!find) return std::nullopt;
    do {
      const std::string info = path_ + "\\info\\" + data.cFileName;
      if (ReadFileBytes(info).find("\nPath=" + Original + "\n") == std::string::npos) continue;
      const std::string name(data.cFileName, std::string(data.cFileName).size() - std::string(".trashinfo").size());
      const std::string file = path_ + "\\files\\" + name;
      std::string bytes = ReadFileBytes(file);
      DeleteFileA(file.c_str());
      DeleteFileA(info.c_str());
      return bytes;
    } while (FindNextFileA(find.get(), &data));
    return std::nullopt;
  }

 private:
  static std::string Backslashed(std::string Path) {
    for (char& c : Path)
      if (c == '/') c = '\\';
    return Path;
  }
  std::string unix_;
  std::string path_;
};

class JobsFixture : public FormFixture {
 protected:
  JobsFixture() : FormFixture("jobs") {}

  void TearDown() override {
    FormFixture::TearDown();
    for (const char* name : {"TOLVANE_HANG_READY", "TOLVANE_HANG_MS", "TOLVANE_HANG_EXIT", "TOLVANE_HANG_CRASH",
                             "TOLVANE_HANG_FLOOD", "TOLVANE_INPUT_MODE"})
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
  // The colour at byte Offset of NewLog(), at its place in the box (UTF-16 units).
  COLORREF NewLogColourAt(std::size_t Offset) const {
    const std::string log = Log();
    const std::size_t at = utf8::ToUtf16(std::string_view(log).substr(0, mark_ + Offset)).size();
    return LogColourAt(C(ctl::logBox), static_cast<LONG>(at));
  }
  void ShowTab(int Index) { ClickTab(C(ctl::jobTabs), Index); }  // from 0

  // The settings entry, or "<missing>".
  std::string SavedTool() const {
    return SettingsStore(root_).GetSetting(kAppName, ToolSetting::Section, ToolSetting::Key, "<missing>");
  }
  void ForgetTool() const {
    RegDeleteKeyValueA(HKEY_CURRENT_USER, (root_ + "\\" + kAppName + "\\" + ToolSetting::Section).c_str(),
                       ToolSetting::Key);
  }
  // The file Name of the folder trusted as the jobs' tool, as a Yes to its
  // question does (a bare name found only in the folder asks first).
  void TrustFolderTool(const std::string& Name) const {
    ToolTrust(SettingsStore(root_), kAppName).Trust(dir_.File(Name), FileSha256(dir_.File(Name)));
  }
  // Job > Jobs at once as the window reads it when it opens.
  void SetJobsAtOnce(unsigned Count) const {
    SettingsStore(root_).SaveNumber(kAppName, JobsAtOnceSetting::Section, JobsAtOnceSetting::Key, Count);
  }

  // Runs a job to its end: the start text and the job's first red line
  // (kept in started_) show when the handler returns, and EndStatus once the
  // child has finished. NewLog() starts after that first line.
  void RunJob(int Button, const char* StartText, const char* EndStatus = " Done.") {
    Mark();
    Click(Button);
    EXPECT_EQ(Status(), StartText);
    started_ = NewLog();
    EXPECT_TRUE(!started_.empty() && started_.find('\r') == started_.size() - 1) << started_;
    EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
    started_.pop_back();
    Mark();
    WaitStatus(EndStatus);
  }
  std::string started_;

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

  // Puts From in the folder as qarn.exe, the tool of the window's jobs from
  // now on where they name qarn.exe: with its folder (kPlantedTool), since a
  // bare name finds the build's own qarn.exe beside the test program first.
  static constexpr const char* kPlantedTool = ".\\qarn.exe";
  void PlantTool(const std::string& From) {
    CopyIn(From, "qarn.exe");
    if (!form_)
      SettingsStore(root_).SaveSetting(kAppName, ToolSetting::Section, ToolSetting::Key, kPlantedTool);
    else if (Text(ctl::toolField) == "qarn.exe")
      SetField(ctl::toolField, kPlantedTool);
  }

  // Puts the hanging stand-in in the folder as qarn.exe and makes the event
  // it sets once it has written its lines and begun to wait.
  HANDLE UseHangingTool() {
    PlantTool(ExeDir() + "\\hang_tool.exe");
    readyName_ = "tolvane-jobs-hang-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++readyCount_);
    SetEnvironmentVariableA("TOLVANE_HANG_READY", readyName_.c_str());
    ready_.reset(CreateEventA(nullptr, TRUE, FALSE, readyName_.c_str()));
    return ready_.get();
  }

  // Puts the stand-in in the folder as qarn.exe, made to write its lines and
  // end at once with ExitCode.
  void UseExitingTool(int ExitCode) {
    PlantTool(ExeDir() + "\\hang_tool.exe");
    SetEnvironmentVariableA("TOLVANE_HANG_MS", "0");
    SetEnvironmentVariableA("TOLVANE_HANG_EXIT", std::to_string(ExitCode).c_str());
  }

  // The input stand-in as qarn.exe in Mode; start-up's run of it ends at once.
  void UseInputTool(const char* Mode) {
    PlantTool(ExeDir() + "\\input_tool.exe");
    SetEnvironmentVariableA("TOLVANE_INPUT_MODE", Mode);
  }

  // Temporary files a Decompile may have left in the folder.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    const UniqueFind find(FindFirstFileA(dir_.File(".tolvane-*").c_str(), &data));
    if (!find) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(find.get(), &data));
    return names;
  }

  // Which of Decompile, Compile, Unpack can be pressed, and whether a menu
  // item (menu::stop, menu::decompileAll) can be chosen.
  std::vector<bool> JobButtons() const {
    return {IsWindowEnabled(C(ctl::decompileButton)) != FALSE, IsWindowEnabled(C(ctl::compileButton)) != FALSE,
            IsWindowEnabled(C(ctl::unpackButton)) != FALSE};
  }
  bool MenuEnabled(int Id) const {
    const UINT state = GetMenuState(GetMenu(form_->Hwnd()), static_cast<UINT>(Id), MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
  }

  // A hanging Decompile of level1: the job's tool (started by the window
  // itself), watched, once it has written its lines.
  void StartHangingDecompile(std::unique_ptr<Watched>& Tool) {
    CopyDemo("level1.qb");
    HANDLE ready = UseHangingTool();
    if (!form_) Open();
    SetField(ctl::qbNameField, "level1");
    SetField(ctl::txtNameField, "level1");
    ShowTab(1);
    Click(ctl::decompileButton);
    ASSERT_EQ(Status(), " Running decompiler query...");
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 10000));
    Tool = std::make_unique<Watched>(JobTool());
    ASSERT_TRUE(*Tool);
  }

  // The job's tool: the pipe's child, started directly (no cmd.exe).
  DWORD JobTool() {
    const DWORD tool = Form1TestAccess::Pipe(*form_)->ChildProcessId();
    const std::vector<DWORD> tools = ChildProcesses(GetCurrentProcessId(), "qarn.exe");
    EXPECT_NE(std::find(tools.begin(), tools.end(), tool), tools.end());
    EXPECT_TRUE(ChildProcesses(GetCurrentProcessId(), "cmd.exe").empty());
    return tool;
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
      const UniqueHandle process(pi.hProcess), thread(pi.hThread);
      const UniqueHandle ready(
          CreateEventA(nullptr, TRUE, FALSE, ("tolvane-sleeper-" + std::to_string(pi.dwProcessId)).c_str()));
      ResumeThread(thread.get());
      EXPECT_EQ(WaitForSingleObject(ready.get(), 10000), WAIT_OBJECT_0);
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

  std::size_t mark_ = 0;
  std::string readyName_;
  int readyCount_ = 0;
  UniqueHandle ready_;
};

// The jobs' tests' fixture: whether this window's job and tools have ended,
// the job buttons of an idle window, the list's pick.
class JobsTest : public JobsFixture {
 protected:
  bool NoChild() {
    return !form_->JobRunning() && !Form1TestAccess::Pipe(*form_)->Active() &&
           ChildProcesses(GetCurrentProcessId(), "cmd.exe").empty() &&
           ChildProcesses(GetCurrentProcessId(), "qarn.exe").empty();
  }
  // The buttons the option buttons give when no job runs.
  std::vector<bool> IdleButtons() const {
    const bool decompile = SendMessageA(C(ctl::qbOption), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return {decompile, !decompile, true};
  }
  std::string PickedInList() const {
    const LRESULT at = SendMessageA(C(ctl::fileList), LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return "<none>";
    return ListItems(C(ctl::fileList))[static_cast<std::size_t>(at)];
  }
};

}  // namespace jobstest

}  // namespace tolvane
