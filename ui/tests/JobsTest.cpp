// The three jobs in the real window under Wine: real ShellPipe, real cmd.exe (for a batch-file tool),
// the real qarn.exe on the demo folder's files, and a stand-in that hangs: a job run end to end, its
// exit code and end, one job at a time, Stop, the pipe's failures. (What a job is given and what is
// refused before it runs: JobFieldsTest.cpp.)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "ui/tests/support/JobsFixture.h"
#include "pipe/ShellPipeTestAccess.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

using namespace jobstest;

namespace {

// End to end.

TEST_F(JobsTest, DecompileAPickedScriptThenCompileItBack) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  CopyDemo("level2.qb");
  const std::string original = ReadFileBytes(dir_.File("level1.qb"));
  const std::string plain = RunAndCapture("qarn.exe -d level1.qb", dir_.Path());
  ASSERT_FALSE(plain.empty());
  Open();

  // Picked in the list: both names filled.
  const std::vector<std::string> items = ListItems(C(ctl::fileList));
  int level1 = -1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == "level1") level1 = static_cast<int>(i);
  ASSERT_GE(level1, 0);
  ClickListItem(C(ctl::fileList), level1);
  ASSERT_EQ(Text(ctl::qbNameField), "level1");
  ASSERT_EQ(Text(ctl::txtNameField), "level1");

  // A listing: its text into level1.txt, the tool's summary on standard
  // error into the log.
  SendMessageA(C(ctl::decompileOption), CB_SETCURSEL, 0, 0);
  ASSERT_EQ(Text(ctl::decompileOption), "-vivu1");
  RunJob(ctl::decompileButton, " Running decompiler query...");
  EXPECT_TRUE(IsTimeLine(started_, " Decompile level1.qb -> level1.txt")) << started_;
  EXPECT_EQ(PickedInList(), "level1");  // the list read again, the name still picked
  EXPECT_TRUE(TemporaryFiles().empty());
  std::string txt = ReadFileBytes(dir_.File("level1.txt"));
  ASSERT_EQ(txt.rfind("#qarn listing of level1.qb", 0), 0u) << txt.substr(0, 80);
  EXPECT_EQ(txt.substr(txt.find('\n') + 1), plain);
  const std::string summary = NewLog().substr(0, NewLog().find('\r') + 1);
  EXPECT_EQ(summary.rfind("qarn: level1.qb: ", 0), 0u) << summary;
  ExpectOutputThenTimeLine(summary);

  // The plain text: nothing on standard error; it differs from the listing
  // in level1.txt, so it replaces it on Yes.
  SendMessageA(C(ctl::decompileOption), CB_SETCURSEL, 1, 0);
  boxes_.AnswerWith(IDYES);
  RunJob(ctl::decompileButton, " Running decompiler query...");
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen()[0].Text, "level1.txt differs from what level1.qb decompiles to. Replace it?");
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), plain);
  ExpectOutputThenTimeLine("");

  // Compile it back: the same compiled file, progress in the log.
  TempDir reference;
  ASSERT_TRUE(CopyFileA(dir_.File("level1.txt").c_str(), reference.File("level1.txt").c_str(), FALSE));
  const std::string progress = RunAndCapture("\"" + dir_.File("qarn.exe") + "\" -c level1.txt", reference.Path());
  ASSERT_FALSE(progress.empty());
  DeleteFileA(dir_.File("level1.qb").c_str());
  ShowTab(2);  // selects ".txt for Compile", which lists the text scripts
  ASSERT_EQ(ListItems(C(ctl::fileList)), (std::vector<std::string>{"level1"}));
  ClickListItem(C(ctl::fileList), 0);
  ASSERT_EQ(Text(ctl::compileNameField), "level1");
  RunJob(ctl::compileButton, " Running compiler query...");
  EXPECT_TRUE(IsTimeLine(started_, " Compile level1.txt")) << started_;
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.qb")), original);
  ExpectOutputThenTimeLine(AsLogParagraphs(progress));
  EXPECT_EQ(PickedInList(), "level1");
  EXPECT_EQ(boxes_.Seen().size(), 1u);
}

TEST_F(JobsTest, UnpackTheDemoArchive) {
  CopyDemo("qarn.exe");
  CopyDemo("qb_scripts.prx");
  TempDir reference;
  ASSERT_TRUE(CopyFileA(dir_.File("qb_scripts.prx").c_str(), reference.File("qb_scripts.prx").c_str(), FALSE));
  // The tool is given the archive by full path (it runs in a folder of its own).
  const std::string listing =
      RunAndCapture("\"" + dir_.File("qarn.exe") + "\" -p x \"" + dir_.File("qb_scripts.prx") + "\"", reference.Path());
  Open();
  ShowTab(3);
  ASSERT_EQ(Text(ctl::archiveField), "qb_scripts.prx");
  ASSERT_TRUE(ListItems(C(ctl::fileList)).empty());
  RunJob(ctl::unpackButton, " Running Unpacker query...");
  EXPECT_TRUE(IsTimeLine(started_, " Unpack qb_scripts.prx")) << started_;
  // The list shows what the job wrote.
  EXPECT_EQ(ListItems(C(ctl::fileList)).size(), 5u);
  for (const char* name : {"intro.qb", "level1.qb", "level2.qb", "boss.qb", "credits.qb"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(reference.Exists(name));
    ASSERT_TRUE(dir_.Exists(name));
    EXPECT_EQ(ReadFileBytes(dir_.File(name)), ReadFileBytes(reference.File(name)));
    EXPECT_NE(listing.find(name), std::string::npos);
    const std::string shown = std::string(name).substr(0, std::string(name).size() - 3);
    const std::vector<std::string> items = ListItems(C(ctl::fileList));
    EXPECT_NE(std::find(items.begin(), items.end(), shown), items.end()) << shown;
  }
  ExpectOutputThenTimeLine(AsLogParagraphs(listing));
}

// Results as they are: exit code 0 is "complete.", any other code a
// failure with its number; a tool that cannot be found is one too.
// The exit code each job tells is its tool's own: started directly, the
// tool's; under a batch file, cmd.exe's, which is the last command's code
// (Wine's cmd.exe gives 0 for a tool's 259, Windows' passes it on: measured
// in CmdInjection too). A crash reads in hexadecimal with its meaning. Only
// 0 lets a Decompile's output replace NAME.txt (asked first: it differs from
// the user's text). An Unpack runs its tool in a temporary folder, so the
// batch file names the program beside it by its own folder (%~dp0).
TEST_F(JobsTest, EveryJobTellsItsExitCode) {
  CopyDemo("level1.qb");
  dir_.Write("wrap.bat", "@\"%~dp0qarn.exe\" %*\r\n");
  TrustFolderTool("wrap.bat");
  Open();
  boxes_.AnswerWith(IDYES);
  for (int id : {ctl::qbNameField, ctl::txtNameField, ctl::compileNameField}) SetField(id, "level1");
  struct Kind {
    int Tab;
    int Button;
    const char* StartText;
    const char* Arguments;  // as the stand-in repeats them
    bool OutputInLog;       // Decompile's standard output goes into its file
  };
  const Kind kinds[] = {
      {1, ctl::decompileButton, " Running decompiler query...", "-d level1.qb", false},
      {2, ctl::compileButton, " Running compiler query...", "-c level1.txt", true},
      {3, ctl::unpackButton, " Running Unpacker query...", "-p x qb_scripts.prx", true},  // no such file: as typed
  };
  struct Code {
    int Exit;  // -1: the tool crashes
    std::string Ending;
    std::string BatchEnding;  // through cmd.exe under Wine
  };
  const Code codes[] = {
      {0, " complete.", " complete."},
      {1, " failed, exit code 1.", " failed, exit code 1."},
      {255, " failed, exit code 255.", " failed, exit code 255."},
      {259, " failed, exit code 259.", " complete."},  // Wine's cmd.exe: 259 becomes 0
      {260, " failed, exit code 260.", " failed, exit code 260."},
      {-1, " failed, exit code 0xC0000005 (access violation).", " failed, exit code 0xC0000005 (access violation)."},
  };
  for (const char* tool : {"qarn.exe", "wrap.bat"}) {
    SetField(ctl::toolField, tool);
    const bool batch = std::string(tool) == "wrap.bat";
    for (const Kind& kind : kinds) {
      for (const Code& code : codes) {
        SCOPED_TRACE(std::string(tool) + kind.StartText + " exit code " + std::to_string(code.Exit));
        dir_.Write("level1.txt", "the user's text\r\n");
        UseExitingTool(code.Exit < 0 ? 0 : code.Exit);
        SetEnvironmentVariableA("TOLVANE_HANG_CRASH", code.Exit < 0 ? "1" : nullptr);
        const std::string& ending = batch ? code.BatchEnding : code.Ending;
        const bool success = ending == " complete.";
        ShowTab(kind.Tab);
        RunJob(kind.Button, kind.StartText, success ? " Done." : " Failed.");
        std::string output = "qarn: hanging on " + std::string(kind.Arguments) + "\r";
        if (kind.OutputInLog) output += "partial output\r";
        if (code.Exit < 0) {
          // Wine's own report of the crash may follow the tool's output.
          EXPECT_EQ(NewLog().substr(0, output.size()), output);
          EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), ending)) << NewLog();
        } else {
          ExpectOutputThenTimeLine(output, ending);
        }
        const bool replaced = success && kind.Button == ctl::decompileButton;
        EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), replaced ? "partial output\r\n" : "the user's text\r\n");
        EXPECT_TRUE(TemporaryFiles().empty());
        EXPECT_EQ(JobButtons(), IdleButtons());
        EXPECT_FALSE(MenuEnabled(menu::stop));
      }
    }
  }
  SetEnvironmentVariableA("TOLVANE_HANG_CRASH", nullptr);
  for (const SeenBox& box : boxes_.Seen())
    EXPECT_EQ(box.Text, "level1.txt differs from what level1.qb decompiles to. Replace it?");
}

// The job ends when its own tool has: a grandchild that keeps the pipe open
// and floods it is ended with the job a moment later, and the result is the
// tool's exit code (here 0, so the Decompile's output takes NAME.txt's place).
TEST_F(JobsTest, AToolThatLeavesAFloodingGrandchildStillEndsItsJob) {
  CopyDemo("level1.qb");
  Open();
  SetField(ctl::toolField, "qarn.exe");
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  UseExitingTool(0);
  SetEnvironmentVariableA("TOLVANE_HANG_FLOOD", "1");
  ShowTab(1);
  Mark();
  Click(ctl::decompileButton);
  EXPECT_TRUE(WaitStatus(" Done."));
  SetEnvironmentVariableA("TOLVANE_HANG_FLOOD", nullptr);
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " complete.")) << LastLine(NewLog());
  EXPECT_NE(NewLog().find("fffff"), std::string::npos);  // the flood was read meanwhile
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "partial output\r\n");
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_TRUE(PumpUntil(
      form_.get(), [&] { return ChildProcesses(GetCurrentProcessId(), "qarn.exe").empty(); }, 5000));
  EXPECT_EQ(JobButtons(), IdleButtons());
}

// An exit code that cannot be read is no success: the Decompile fails and
// NAME.txt stays as it was.
TEST_F(JobsTest, AnExitCodeThatCannotBeReadIsAFailure) {
  dir_.Write("level1.txt", "the user's text\r\n");
  std::unique_ptr<Watched> tool;
  StartHangingDecompile(tool);
  // The pipe's process handle swapped for one that may only wait.
  HANDLE limited = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), OpenProcess(SYNCHRONIZE, FALSE, tool->Pid()), GetCurrentProcess(),
                              &limited, SYNCHRONIZE, FALSE, DUPLICATE_CLOSE_SOURCE));
  const UniqueHandle real(ShellPipeTestAccess::SwapProcess(*Form1TestAccess::Pipe(*form_), limited));
  Mark();
  tool->End(0);
  ASSERT_TRUE(WaitStatus(" Failed."));
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " failed, the tool's exit code could not be read (system error 5)."))
      << NewLog();
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "the user's text\r\n");
  EXPECT_TRUE(TemporaryFiles().empty());
}

// However a Decompile ends short of success (the tool fails, the user stops
// it, the tool is ended from outside, the window is closed, File > Exit),
// the user's NAME.txt is byte for byte what it was, or still absent, no
// temporary file is left, and nothing the job started runs on. Success
// replaces it.
TEST_F(JobsTest, ADecompileThatDoesNotSucceedLeavesTheTextFileAsItWas) {
  const std::string original = "the user's own text script\r\n#qarn: #qarn kept\r\nlast line";
  enum class End { ToolFails, Stopped, ToolEnded, WindowClosed, FileExit };
  struct Case {
    End How;
    const char* What;
    bool Existing;
  };
  const Case cases[] = {
      {End::ToolFails, "the tool fails", true},
      {End::ToolFails, "the tool fails", false},
      {End::Stopped, "Stop", true},
      {End::Stopped, "Stop", false},
      {End::ToolEnded, "tool ended", true},
      {End::WindowClosed, "window closed", true},
      {End::FileExit, "File > Exit", true},
      {End::FileExit, "File > Exit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.What) + (c.Existing ? ", NAME.txt existing" : ", no NAME.txt"));
    dir_.Remove("level1.txt");
    if (c.Existing) {
      dir_.Write("level1.txt", original);
    }
    if (!form_) Open();
    Mark();
    if (c.How == End::ToolFails) {
      // The real tool on a damaged compiled script.
      CopyDemo("qarn.exe");
      dir_.Write("level1.qb", "not a compiled script");
      SetField(ctl::qbNameField, "level1");
      SetField(ctl::txtNameField, "level1");
      ShowTab(1);
      RunJob(ctl::decompileButton, " Running decompiler query...", " Failed.");
      EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " failed, exit code 3.")) << NewLog();
    } else {
      std::unique_ptr<Watched> tool;
      StartHangingDecompile(tool);
      ASSERT_FALSE(TemporaryFiles().empty());  // the job writes it meanwhile
      if (c.How == End::Stopped) {
        PostMessageA(GetFocus() ? GetFocus() : form_->Hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
        WaitStatus(" Stopped.");
        EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " stopped.")) << NewLog();
      } else if (c.How == End::ToolEnded) {
        tool->End(1);
        WaitStatus(" Failed.");
        EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " failed, exit code 1.")) << NewLog();
      } else {
        boxes_.AnswerWith(IDYES);  // "A job is running ... Stop it and close?"
        if (c.How == End::WindowClosed)
          SendMessageA(form_->Hwnd(), WM_CLOSE, 0, 0);
        else
          SendMessageA(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::exit, 0), 0);
        boxes_.AnswerWith(IDOK);
        EXPECT_EQ(form_->Hwnd(), nullptr);
        form_.reset();
      }
      EXPECT_NE(tool->ExitCode(5000), static_cast<DWORD>(STILL_ACTIVE));
      if (c.How != End::ToolEnded) {
        EXPECT_EQ(tool->ExitCode(0), 666u);
      }
    }
    if (c.Existing) {
      EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), original);
    } else {
      EXPECT_FALSE(dir_.Exists("level1.txt"));
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_TRUE(ChildProcesses(GetCurrentProcessId(), "cmd.exe").empty());
  }

  // Success: the decompiled text takes the old text's place, on Yes.
  if (!form_) Open();
  boxes_.AnswerWith(IDYES);
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  dir_.Write("level1.txt", original);
  const std::string plain = RunAndCapture("qarn.exe -d level1.qb", dir_.Path());
  ASSERT_FALSE(plain.empty());
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  ShowTab(1);
  RunJob(ctl::decompileButton, " Running decompiler query...");
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), plain);
  EXPECT_TRUE(TemporaryFiles().empty());
}

// One job at a time: while it runs no button, key or click starts another,
// the job buttons are disabled whatever the option buttons do, and they come
// back as the option buttons say once it has ended.
TEST_F(JobsTest, WhileAJobRunsNothingStartsASecondOne) {
  Open();
  EXPECT_EQ(JobButtons(), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(MenuEnabled(menu::stop));
  std::unique_ptr<Watched> tool;
  StartHangingDecompile(tool);
  EXPECT_EQ(JobButtons(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(MenuEnabled(menu::stop));

  // Presses of every kind: the disabled buttons, their commands sent as if
  // pressed, Enter in a name field; then the other option button.
  for (int id : {ctl::decompileButton, ctl::unpackButton}) Click(id);
  for (int id : {ctl::decompileButton, ctl::compileButton, ctl::unpackButton})
    SendMessageA(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(C(id)));
  PostMessageA(C(ctl::qbNameField), WM_KEYDOWN, VK_RETURN, 1);
  Click(ctl::txtOption);
  EXPECT_EQ(JobButtons(), (std::vector<bool>{false, false, false}));
  Settle(form_.get());
  EXPECT_EQ(ChildProcesses(GetCurrentProcessId(), "qarn.exe"), std::vector<DWORD>{tool->Pid()});
  EXPECT_EQ(tool->ExitCode(0), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(Status(), " Running decompiler query...");
  EXPECT_TRUE(boxes_.Seen().empty());

  SendMessageA(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::stop, 0), 0);
  EXPECT_EQ(Status(), " Stopped.");
  EXPECT_EQ(JobButtons(), (std::vector<bool>{false, true, true}));  // ".txt for Compile" chosen meanwhile
  EXPECT_FALSE(MenuEnabled(menu::stop));
  EXPECT_EQ(tool->ExitCode(5000), 666u);
}

// Stop (Esc, or Job > Stop) ends this window's job and everything it
// started, and leaves alone a process of the same name that this window
// did not start. Esc in a dropped list only closes the list.
TEST_F(JobsTest, StopEndsThisWindowsJobAndNothingElse) {
  Outsider outsider("qarn.exe");
  ASSERT_NE(outsider.Pid(), 0u);
  std::unique_ptr<Watched> tool;
  StartHangingDecompile(tool);

  HWND combo = C(ctl::decompileOption);
  SetFocus(combo);
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  PostMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 1);
  Settle(form_.get());
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(form_->JobRunning());

  PumpUntil(
      form_.get(), [&] { return Log().find("hanging on") != std::string::npos; }, 2000);
  Mark();
  PostMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 1);
  WaitStatus(" Stopped.");
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " stopped.")) << NewLog();
  EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
  EXPECT_EQ(tool->ExitCode(5000), 666u);
  EXPECT_EQ(outsider.ExitCode(500), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(GetMenuState(GetMenu(form_->Hwnd()), menu::stop, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

  // With no job, Esc and Stop do nothing.
  const std::string log = Log();
  PostMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 1);
  SendMessageA(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::stop, 0), 0);
  Settle(form_.get());
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(Status(), " Stopped.");
  EXPECT_EQ(outsider.ExitCode(0), static_cast<DWORD>(STILL_ACTIVE));
}

TEST_F(JobsTest, AReadFailureOfThePipeIsLoggedInRedAndEndsTheJob) {
  CopyDemo("level1.qb");
  HANDLE ready = UseHangingTool();
  Open();
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  Click(ctl::decompileButton);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 10000));
  Watched tool(JobTool());
  PumpUntil(
      form_.get(), [&] { return NewLog().find("hanging on") != std::string::npos; }, 2000);
  Mark();

  // The output pipe's read end is replaced by a named pipe that nobody has
  // connected to: the next peek fails (ERROR_BAD_PIPE) on the real path.
  HANDLE listening = CreateNamedPipeA("\\\\.\\pipe\\tolvane_jobs_test_unconnected", PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE,
                                      1, 4096, 4096, 0, nullptr);
  ASSERT_NE(listening, INVALID_HANDLE_VALUE);
  HANDLE real = ShellPipeTestAccess::SwapOutputRead(*Form1TestAccess::Pipe(*form_), listening);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !NewLog().empty(); }, 5000));
  EXPECT_EQ(NewLog(), "ShellPipe error E6 in ShellPipe.ReadData.PeekNamedPipe\r");
  EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
  EXPECT_EQ(tool.ExitCode(5000), 666u);  // FinishChild ended the job
  EXPECT_FALSE(Form1TestAccess::Pipe(*form_)->LastTickError());

  // The job has failed, and nothing more is told of it.
  EXPECT_EQ(Status(), " Failed.");
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(JobButtons(), IdleButtons());
  // Nothing more can come: the pipe's timer, which would tell it, is off.
  Settle(form_.get());
  EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(*Form1TestAccess::Pipe(*form_)));
  EXPECT_EQ(NewLog(), "ShellPipe error E6 in ShellPipe.ReadData.PeekNamedPipe\r");
  EXPECT_EQ(Status(), " Failed.");
  EXPECT_FALSE(dir_.Exists("level1.txt"));
  EXPECT_TRUE(TemporaryFiles().empty());
  CloseHandle(real);
}

// An exception that leaves the pipe's tick (a handler's, say out of memory
// while appending) is told in red and ends the job.
TEST_F(JobsTest, AnExceptionLeavingATickIsLoggedInRedAndEndsTheJob) {
  std::unique_ptr<Watched> tool;
  StartHangingDecompile(tool);
  PumpUntil(
      form_.get(), [&] { return Log().find("hanging on") != std::string::npos; }, 2000);
  Mark();
  Form1TestAccess::PipeEvents(*form_).TickError(
      std::make_exception_ptr(std::runtime_error("out of memory while appending")));
  EXPECT_EQ(NewLog(), "out of memory while appending\r");
  EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
  EXPECT_EQ(Status(), " Failed.");
  EXPECT_EQ(tool->ExitCode(5000), 666u);
  EXPECT_EQ(JobButtons(), IdleButtons());
  EXPECT_FALSE(MenuEnabled(menu::stop));
  EXPECT_FALSE(dir_.Exists("level1.txt"));
  EXPECT_TRUE(TemporaryFiles().empty());
}

// A menu's own loop reads the keyboard: a tick that runs inside it (the
// menu dispatches the pipe's timer) leaves the keys waiting to the menu, so
// Esc closes the menu and does not reach Stop.
LRESULT CALLBACK MenuTickProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);
struct MenuTick {
  WNDPROC Original = nullptr;
  ShellPipe* Pipe = nullptr;
  bool Ticked = false;
  bool KeyLeftToTheMenu = false;
  bool Idle = false;
  bool PopupOpenWhenIdle = false;
} gMenuTick;

bool PopupMenuShows() {
  HWND popup = FindWindowA("#32768", nullptr);
  return popup && IsWindowVisible(popup);
}

LRESULT CALLBACK MenuTickProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_INITMENUPOPUP && !gMenuTick.Ticked) {
    gMenuTick.Ticked = true;
    PostMessageA(Hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
    ShellPipeTestAccess::Tick(*gMenuTick.Pipe);
    MSG waiting;
    gMenuTick.KeyLeftToTheMenu = PeekMessageA(&waiting, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) != FALSE;
  }
  // Once the menu has read its keys: Esc has closed the Job menu (the menu
  // bar is still selected, as after Esc in any program), and the test ends
  // the menu mode.
  if (Message == WM_ENTERIDLE && gMenuTick.Ticked && !gMenuTick.Idle) {
    gMenuTick.Idle = true;
    gMenuTick.PopupOpenWhenIdle = PopupMenuShows();
    EndMenu();
  }
  return CallWindowProcA(gMenuTick.Original, Hwnd, Message, WParam, LParam);
}

TEST_F(JobsTest, EscInAMenuOpenedDuringAJobClosesTheMenu) {
  std::unique_ptr<Watched> tool;
  StartHangingDecompile(tool);
  gMenuTick = MenuTick{};
  gMenuTick.Pipe = Form1TestAccess::Pipe(*form_);
  gMenuTick.Original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(form_->Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuTickProc)));
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::fileList));
  PostMessageA(C(ctl::fileList), WM_SYSKEYDOWN, 'J', 1 | (1 << 29));  // Alt+J: the Job menu
  // The menu's loop runs inside the pump: back once the menu has closed.
  PumpUntil(
      form_.get(), [&] { return gMenuTick.Ticked && gMenuTick.Idle; }, 5000);
  Settle(form_.get());
  SetWindowLongPtrA(form_->Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gMenuTick.Original));
  EXPECT_TRUE(gMenuTick.Ticked);
  EXPECT_TRUE(gMenuTick.KeyLeftToTheMenu);
  EXPECT_TRUE(gMenuTick.Idle);
  EXPECT_FALSE(gMenuTick.PopupOpenWhenIdle) << "Esc did not close the menu";
  EXPECT_TRUE(form_->JobRunning());
  EXPECT_EQ(Status(), " Running decompiler query...");
  EXPECT_EQ(tool->ExitCode(0), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace

}  // namespace tolvane
