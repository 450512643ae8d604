// The three jobs in the real window under Wine: real ShellPipe, real cmd.exe,
// the real qarn.exe on the demo folder's files, and a stand-in that hangs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "JobsFixture.h"
#include "ShellPipeTestAccess.h"

using namespace jobstest;

namespace {

std::string SystemDir() {
  // GetSystemDirectoryA returns the length without the terminating zero, so the string is built
  // from exactly that many characters; a failed call returns 0 and gives an empty string.
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  return std::string(path, n);
}

class JobsTest : public JobsFixture {
 protected:
  // Asks both the pipe and the process list, so a child still running after the pipe has given it
  // up counts too. qarn.exe is looked for beside cmd.exe because Unpack starts the tool directly.
  bool NoChild() {
    return !form_->Pipe()->Active() && ChildProcesses(GetCurrentProcessId(), "cmd.exe").empty() &&
           ChildProcesses(GetCurrentProcessId(), "qarn.exe").empty();
  }
};

// The handlers.

TEST_F(JobsTest, AnEmptyNameFieldGivesItsMessageBoxAndRunsNothing) {
  Open();
  struct Case {
    int Tab;  // from 0
    int Button;
    const char* Text1;
    const char* Text2;
    const char* Text3;
    const char* Box;
    bool Saves;
  };
  const Case cases[] = {
      {1, ctl::Command1, "", "level1", "x", "No file to DeCompile", true},
      {1, ctl::Command1, "level1", "", "x", "No file to DeCompile", true},
      {1, ctl::Command1, "", "", "x", "No file to DeCompile", true},
      {2, ctl::Command2, "a", "b", "", "No file to Compile", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    ShowTab(c.Tab);
    // The name changes with the row, so a saved name can only come from this click. The trace
    // above is taken before the increment: trace 0 goes with tool-1.exe.
    const std::string tool = "tool-" + std::to_string(++n) + ".exe";
    SetField(ctl::Text4, tool);
    SetField(ctl::Text1, c.Text1);
    SetField(ctl::Text2, c.Text2);
    SetField(ctl::Text3, c.Text3);
    ForgetTool();
    const std::size_t boxesBefore = boxes_.Seen().size();
    const std::string log = Log();

    Click(c.Button);  // returns once the box is answered
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), boxesBefore + 1);
    const SeenBox& box = seen.back();
    EXPECT_EQ(box.Title, "Tolvane");
    EXPECT_EQ(box.Text, c.Box);
    EXPECT_FALSE(box.HasIcon);
    EXPECT_EQ(box.Buttons, (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(box.OwnerIsForm);
    EXPECT_TRUE(box.OwnerDisabled);

    EXPECT_TRUE(NoChild());
    // Gives a late timer tick or posted message time to act before the log and status are
    // compared; without it, a job that started after all could go unseen.
    PumpFor(form_.get(), 300);
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(Status(), " Done.");
    EXPECT_EQ(SavedTool(), c.Saves ? tool : "<missing>");
  }

  // A name of blanks is not empty: the job runs.
  ShowTab(2);
  SetField(ctl::Text4, "qarn.exe");
  SetField(ctl::Text3, " ");
  const std::size_t boxesBefore = boxes_.Seen().size();
  RunJob(ctl::Command2, " Running compiler query...");
  EXPECT_EQ(boxes_.Seen().size(), boxesBefore);
  // Output of the tool and a complaint by cmd.exe about a missing tool would both name qarn, so
  // this proves only that a command was run.
  EXPECT_NE(NewLog().find("qarn"), std::string::npos) << NewLog();
}

TEST_F(JobsTest, ARefusedFieldShowsWhyAndRunsNothing) {
  Open();
  // Kept in a named string because the rows below hold bare pointers into it, which must stay
  // valid through the loop.
  const std::string quoted = "q\"arn.exe";
  struct Case {
    int Tab;
    int Button;
    const char* Tool;
    const char* Text2;
    // A string of its own, not a pointer: the command object it is taken from is a temporary that
    // is gone once the row is built.
    std::string Refusal;
    bool Saves;
  };
  // The expected texts come from the same command builders, given the values the fields will hold,
  // so the wording is not repeated here. A double quote is tried in an output name and in the tool
  // name under all three jobs.
  const Case cases[] = {
      {1, ctl::Command1, "qarn.exe", "out\"put",
       tolvane::DecompileCommand("qarn.exe", "level1", " ", "out\"put", SystemDir()).Refusal, true},
      {1, ctl::Command1, quoted.c_str(), "level1",
       tolvane::DecompileCommand(quoted, "level1", " ", "level1", SystemDir()).Refusal, true},
      {2, ctl::Command2, quoted.c_str(), "", tolvane::CompileCommand(quoted, "level1", SystemDir()).Refusal, false},
      {3, ctl::Command4, quoted.c_str(), "", tolvane::UnpackCommand(quoted, "qb_scripts.prx").Refusal, false},
  };
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text3, "level1");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    // If a builder accepted the quote, its refusal would be empty and the row would have no
    // message to check against.
    ASSERT_FALSE(c.Refusal.empty());
    ShowTab(c.Tab);
    SetField(ctl::Text4, c.Tool);
    SetField(ctl::Text2, c.Text2);
    ForgetTool();
    const std::string log = Log();
    Click(c.Button);
    const std::vector<SeenBox> seen = boxes_.Seen();
    // n was already incremented in the trace, so it equals the number of rows clicked so far: one
    // box after the first row, four after the last.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(seen.back().Title, "Tolvane");
    EXPECT_EQ(seen.back().Text, c.Refusal);
    EXPECT_FALSE(seen.back().HasIcon);
    EXPECT_EQ(seen.back().Buttons, (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(NoChild());
    PumpFor(form_.get(), 300);
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(Status(), " Done.");
    EXPECT_EQ(SavedTool(), c.Saves ? std::string(c.Tool) : "<missing>");
  }
}

// Names that make a command line longer than process creation takes (32,767
// characters) make Run fail even for the jobs that start cmd.exe.
TEST_F(JobsTest, AJobThatDoesNotStartWritesItsRedLine) {
  CopyDemo("level1.qb");
  Open();
  const std::string huge(20000, 'a');
  struct Case {
    int Tab;
    int Button;
    std::string Tool;
    std::string Name;
    const char* Line;
  };
  const Case cases[] = {
      {1, ctl::Command1, "qarn.exe", huge, "decompile failed!"},
      {2, ctl::Command2, huge, huge, "compile failed!"},
      {3, ctl::Command4, "nosuchtool.exe", "qb_scripts.prx", "Unpack failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    ShowTab(c.Tab);
    SetField(ctl::Text4, c.Tool);
    for (int id : {ctl::Text1, ctl::Text2, ctl::Text3}) SetField(id, c.Name);
    // A field that cut the text short could let the command line fit, and the job would then
    // start.
    ASSERT_EQ(Text(ctl::Text1), c.Name);
    ForgetTool();
    Mark();
    // A plain Click, not RunJob: no job starts here, so there is no start text or finish to wait
    // for.
    Click(c.Button);
    EXPECT_EQ(NewLog(), std::string(c.Line) + "\r");
    EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
    EXPECT_EQ(Status(), " Done.");  // the text it had
    EXPECT_TRUE(NoChild());
    EXPECT_EQ(SavedTool(), c.Button == ctl::Command1 ? c.Tool : std::string("<missing>"));
  }
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(JobsTest, OnlyDecompileSavesTheToolNameAndStartUpRestoresIt) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  CopyDemo("qb_scripts.prx");
  Open();
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  SetField(ctl::Text3, "level1");

  ShowTab(1);
  SetField(ctl::Text4, "qarn.exe");
  RunJob(ctl::Command1, " Running decompiler query...");
  EXPECT_EQ(SavedTool(), "qarn.exe");

  // Compile and Unpack run with another name and leave the entry alone.
  SetField(ctl::Text4, ".\\qarn.exe");
  ShowTab(2);
  RunJob(ctl::Command2, " Running compiler query...");
  ShowTab(3);
  RunJob(ctl::Command4, " Running Unpacker query...");
  // Only level1.qb was copied as a script, so intro.qb can only have come out of the archive. This
  // shows that Unpack really ran under the other tool name.
  EXPECT_TRUE(FileExists(dir_.File("intro.qb")));
  EXPECT_EQ(SavedTool(), "qarn.exe");

  // An empty name is saved as it is, and the next start-up restores it.
  SetField(ctl::Text4, "");
  ShowTab(1);
  RunJob(ctl::Command1, " Running decompiler query...");
  // A missing entry would read as "<missing>", so the empty string shows that the entry was
  // written with an empty value.
  EXPECT_EQ(SavedTool(), "");
  // The first window is gone before the second is created, so the second can know the tool name
  // only from the settings.
  form_.reset();
  form_ = std::make_unique<Form1>();
  Form1Options options;
  options.SettingsRoot = root_;
  options.AppName = kAppName;
  ASSERT_NE(form_->Create(options), nullptr);
  EXPECT_EQ(Text(ctl::Text4), "");
  EXPECT_TRUE(boxes_.Seen().empty());
}

// End to end.

TEST_F(JobsTest, DecompileAPickedScriptThenCompileItBack) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  CopyDemo("level2.qb");
  // Read before any job runs, because level1.qb is later deleted and rebuilt, then compared with
  // these bytes.
  const std::string original = ReadFileBytes(dir_.File("level1.qb"));
  const std::string plain = RunAndCapture("qarn.exe -d level1.qb", dir_.Path());
  ASSERT_FALSE(plain.empty());
  Open();

  // Picked in the list: both names filled.
  const std::vector<std::string> items = ListItems(C(ctl::List1));
  int level1 = -1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == "level1") level1 = static_cast<int>(i);
  ASSERT_GE(level1, 0);
  ClickListItem(C(ctl::List1), level1);
  ASSERT_EQ(Text(ctl::Text1), "level1");
  ASSERT_EQ(Text(ctl::Text2), "level1");

  // A listing: its text into level1.txt, the tool's summary on standard
  // error into the log.
  SendMessageA(C(ctl::Combo1), CB_SETCURSEL, 0, 0);
  ASSERT_EQ(Text(ctl::Combo1), "-vivu1");
  RunJob(ctl::Command1, " Running decompiler query...");
  std::string txt = ReadFileBytes(dir_.File("level1.txt"));
  ASSERT_EQ(txt.rfind("#qarn listing of level1.qb", 0), 0u) << txt.substr(0, 80);
  // The first line is the listing's header, checked just above; what follows its line feed must
  // equal the plain output.
  EXPECT_EQ(txt.substr(txt.find('\n') + 1), plain);
  // The first paragraph of the log with its "\r". Without a "\r", npos + 1 wraps to 0 and the
  // summary is empty, which fails the next check.
  const std::string summary = NewLog().substr(0, NewLog().find('\r') + 1);
  EXPECT_EQ(summary.rfind("qarn: level1.qb: ", 0), 0u) << summary;
  ExpectOutputThenTimeLine(summary);

  // The plain text: nothing on standard error.
  SendMessageA(C(ctl::Combo1), CB_SETCURSEL, 1, 0);
  RunJob(ctl::Command1, " Running decompiler query...");
  // An exact match also shows that the second run replaced the earlier listing and did not append
  // to it.
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), plain);
  ExpectOutputThenTimeLine("");

  // Compile it back: the same compiled file, progress in the log.
  TempDir reference;
  // The reference compile runs in its own folder with the tool called by full path, so its
  // level1.qb cannot be mistaken for the one the window makes.
  ASSERT_TRUE(CopyFileA(dir_.File("level1.txt").c_str(), reference.File("level1.txt").c_str(), FALSE));
  const std::string progress = RunAndCapture("\"" + dir_.File("qarn.exe") + "\" -c level1.txt", reference.Path());
  ASSERT_FALSE(progress.empty());
  // With the old file gone, a compile that writes nothing cannot pass the byte comparison below.
  DeleteFileA(dir_.File("level1.qb").c_str());
  ShowTab(2);  // selects ".txt for Compile", which lists the text scripts
  ASSERT_EQ(ListItems(C(ctl::List1)), (std::vector<std::string>{"level1"}));
  ClickListItem(C(ctl::List1), 0);
  ASSERT_EQ(Text(ctl::Text3), "level1");
  RunJob(ctl::Command2, " Running compiler query...");
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.qb")), original);
  ExpectOutputThenTimeLine(AsLogParagraphs(progress));
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(JobsTest, UnpackTheDemoArchive) {
  CopyDemo("qarn.exe");
  CopyDemo("qb_scripts.prx");
  TempDir reference;
  ASSERT_TRUE(CopyFileA(dir_.File("qb_scripts.prx").c_str(), reference.File("qb_scripts.prx").c_str(), FALSE));
  // The same tool unpacks a copy of the archive elsewhere, giving both the expected files and the
  // expected log text.
  const std::string listing = RunAndCapture("\"" + dir_.File("qarn.exe") + "\" -p x qb_scripts.prx", reference.Path());
  Open();
  ShowTab(3);
  ASSERT_EQ(Text(ctl::Text5), "qb_scripts.prx");
  RunJob(ctl::Command4, " Running Unpacker query...");
  for (const char* name : {"intro.qb", "level1.qb", "level2.qb", "boss.qb", "credits.qb"}) {
    SCOPED_TRACE(name);
    // Existence is asserted on both sides first, so two missing files cannot pass as equal.
    ASSERT_TRUE(FileExists(reference.File(name)));
    ASSERT_TRUE(FileExists(dir_.File(name)));
    EXPECT_EQ(ReadFileBytes(dir_.File(name)), ReadFileBytes(reference.File(name)));
    EXPECT_NE(listing.find(name), std::string::npos);
  }
  ExpectOutputThenTimeLine(AsLogParagraphs(listing));
}

TEST_F(JobsTest, AMissingToolUnderEachJob) {
  CopyDemo("level1.qb");
  Open();
  const std::string tool = "nosuchtool.exe";
  SetField(ctl::Text4, tool);
  for (int id : {ctl::Text1, ctl::Text2, ctl::Text3}) SetField(id, "level1");

  // Through cmd.exe: cmd's own message reaches the log, and the job ends.
  struct Case {
    int Tab;
    int Button;
    const char* StartText;
    std::string Line;
  };
  const Case cases[] = {
      {1, ctl::Command1, " Running decompiler query...",
       tolvane::DecompileCommand(tool, "level1", " ", "level1", SystemDir()).CommandLine},
      {2, ctl::Command2, " Running compiler query...", tolvane::CompileCommand(tool, "level1", SystemDir()).CommandLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.StartText);
    TempDir reference;
    // The job's own command line is run directly to learn what cmd.exe says, so the test does not
    // depend on the wording of that message.
    const std::string message = RunAndCapture(c.Line, reference.Path());
    // Without this, an empty message would let the log comparison below pass without any complaint
    // from cmd.exe.
    ASSERT_NE(message.find(tool), std::string::npos) << message;
    ShowTab(c.Tab);
    RunJob(c.Button, c.StartText);
    ExpectOutputThenTimeLine(AsLogParagraphs(message));
  }

  // Unpack starts the tool itself, which cannot be.
  ShowTab(3);
  Mark();
  Click(ctl::Command4);
  EXPECT_EQ(NewLog(), "Unpack failed!\r");
  EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
  EXPECT_EQ(Status(), " Done.");
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(JobsTest, AHangingToolUnderDecompileEndsWhenTheWindowCloses) {
  CopyDemo("level1.qb");
  HANDLE ready = UseHangingTool();
  Open();
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  Click(ctl::Command1);
  ASSERT_EQ(Status(), " Running decompiler query...");
  // The event is polled with a zero timeout while messages are pumped; one blocking wait would
  // stop the window's own timer work.
  ASSERT_TRUE(PumpUntil(form_.get(), [&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 10000));
  DWORD cmdPid = 0, toolPid = 0;
  FindJobProcesses(cmdPid, toolPid);
  // Taken while both processes still run, so that their exit codes can be read after they have
  // ended.
  Watched cmd(cmdPid), tool(toolPid);
  ASSERT_TRUE(cmd && tool);

  SendMessageA(form_->Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form_->Hwnd(), nullptr);
  // cmd.exe and the tool must end with the same code, which shows that closing the window ended
  // the tool as well and not just the shell that started it.
  EXPECT_EQ(cmd.ExitCode(5000), 666u);
  EXPECT_EQ(tool.ExitCode(5000), 666u);
  // There is no form left to pump for, hence the null.
  EXPECT_TRUE(PumpUntil(nullptr, [&] { return !Listed(cmdPid) && !Listed(toolPid); }, 5000));
  // What the tool wrote before it hung stays in the output file.
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "partial output\r\n");
}

TEST_F(JobsTest, AReadFailureOfThePipeIsLoggedInRedAndEndsTheJob) {
  CopyDemo("level1.qb");
  HANDLE ready = UseHangingTool();
  Open();
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  Click(ctl::Command1);
  ASSERT_TRUE(PumpUntil(form_.get(), [&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 10000));
  DWORD cmdPid = 0, toolPid = 0;
  FindJobProcesses(cmdPid, toolPid);
  Watched cmd(cmdPid), tool(toolPid);
  // Lets the tool's own line reach the log before Mark, so that NewLog below holds the error line
  // alone.
  PumpUntil(form_.get(), [&] { return NewLog().find("hanging") != std::string::npos; }, 2000);
  Mark();

  // The output pipe's read end is replaced by a named pipe that nobody has
  // connected to: the next peek fails (ERROR_BAD_PIPE) on the real path.
  HANDLE listening = CreateNamedPipeA("\\\\.\\pipe\\tolvane_jobs_test_unconnected", PIPE_ACCESS_INBOUND,
                                      PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(listening, INVALID_HANDLE_VALUE);
  // The real read end now belongs to the test, which closes it at the end. Held open until then,
  // it keeps the children's output pipe from breaking, so the failed peek is the only fault.
  HANDLE real = ShellPipeTestAccess::SwapOutputRead(*form_->Pipe(), listening);
  ASSERT_TRUE(PumpUntil(form_.get(), [&] { return !NewLog().empty(); }, 5000));
  EXPECT_EQ(NewLog(), "ShellPipe error E6 in ShellPipe.ReadData.PeekNamedPipe\r");
  EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
  EXPECT_EQ(cmd.ExitCode(5000), 666u);  // FinishChild ended the job
  EXPECT_EQ(tool.ExitCode(5000), 666u);
  EXPECT_FALSE(form_->Pipe()->LastTickError());

  // No ChildFinished follows: the status keeps the job's start text.
  PumpFor(form_.get(), 700);
  // Still one line after more pumping: the failure is reported once, not again at later ticks.
  EXPECT_EQ(NewLog(), "ShellPipe error E6 in ShellPipe.ReadData.PeekNamedPipe\r");
  EXPECT_EQ(Status(), " Running decompiler query...");
  CloseHandle(real);
}

}  // namespace
