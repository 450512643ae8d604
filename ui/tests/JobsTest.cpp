// The three jobs in the real window under Wine: real ShellPipe, real cmd.exe (for a batch-file tool),
// the real qarn.exe on the demo folder's files, and a stand-in that hangs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Base.h"
#include "JobRules.h"
#include "JobsFixture.h"
#include "ShellPipeTestAccess.h"

namespace tolvane {

using namespace jobstest;

namespace {

class JobsTest : public JobsFixture {
 protected:
  bool NoChild() {
    return !form_->JobRunning() && !form_->Pipe()->Active() &&
           ChildProcesses(GetCurrentProcessId(), "cmd.exe").empty() &&
           ChildProcesses(GetCurrentProcessId(), "qarn.exe").empty();
  }
  // The buttons the option buttons give when no job runs.
  std::vector<bool> IdleButtons() const {
    const bool decompile = SendMessageA(C(ctl::Option1), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return {decompile, !decompile, true};
  }
  std::string PickedInList() const {
    const LRESULT at = SendMessageA(C(ctl::List1), LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return "<none>";
    return ListItems(C(ctl::List1))[static_cast<std::size_t>(at)];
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
    PumpFor(form_.get(), 300);
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(Status(), " Done.");
    EXPECT_EQ(SavedTool(), c.Saves ? tool : "<missing>");
    EXPECT_EQ(JobButtons(), IdleButtons());
    EXPECT_TRUE(TemporaryFiles().empty());
  }

  // A name of blanks is not empty: the job runs, and qarn finds no " .txt".
  CopyDemo("qarn.exe");
  ShowTab(2);
  SetField(ctl::Text4, "qarn.exe");
  SetField(ctl::Text3, " ");
  const std::size_t boxesBefore = boxes_.Seen().size();
  RunJob(ctl::Command2, " Running compiler query...", " Failed.");
  EXPECT_EQ(boxes_.Seen().size(), boxesBefore);
  EXPECT_NE(NewLog().find("qarn:  .txt: "), std::string::npos) << NewLog();
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " failed, exit code 2.")) << NewLog();
}

// A name a job cannot pass: the text file's name (no file holds a quote),
// and through a batch-file tool every character a batch file would read as
// a command, for all three jobs. The box names field and character, and
// nothing runs (no file appears).
TEST_F(JobsTest, ARefusedFieldShowsWhyAndRunsNothing) {
  CopyDemo("qarn.exe");
  dir_.Write("quiet.bat", "@qarn.exe %*\r\n");
  TrustFolderTool("quiet.bat");
  Open();
  const std::string batch = dir_.File("quiet.bat");
  const std::string sys = SystemDirectory();
  struct Case {
    int Tab;
    int Button;
    const char* Tool;
    std::string Name;  // Text1 and Text3 and Text5
    const char* Text2;
    std::string Refusal;
    bool Saves;
  };
  const std::string injected = "x\" & echo INJECTED>pwned2.txt & rem \"";
  const std::string amp = "x & echo INJECTED>pwned2.txt";
  const Case cases[] = {
      {1, ctl::Command1, "qarn.exe", "level1", "out\"put",
       tolvane::DecompileCommand(dir_.File("qarn.exe"), "level1", " ", "out\"put", sys).Refusal, true},
      {1, ctl::Command1, "quiet.bat", amp, "level1", tolvane::DecompileCommand(batch, amp, " ", "level1", sys).Refusal,
       true},
      {2, ctl::Command2, "quiet.bat", "a|b", "", tolvane::CompileCommand(batch, "a|b", sys).Refusal, false},
      {2, ctl::Command2, "quiet", "100%", "", tolvane::CompileCommand(batch, "100%", sys).Refusal, false},
      {3, ctl::Command4, "quiet.bat", injected, "", tolvane::UnpackCommand(batch, injected, sys).Refusal, false},
      {3, ctl::Command4, "\"quiet.bat\"", "(x)", "", tolvane::UnpackCommand(batch, "(x)", sys).Refusal, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    ASSERT_FALSE(c.Refusal.empty());
    ShowTab(c.Tab);
    SetField(ctl::Text4, c.Tool);
    for (int id : {ctl::Text1, ctl::Text3, ctl::Text5}) SetField(id, c.Name);
    SetField(ctl::Text2, c.Text2);
    ForgetTool();
    const std::string log = Log();
    Click(c.Button);
    const std::vector<SeenBox> seen = boxes_.Seen();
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
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_FALSE(dir_.Exists("pwned2.txt"));
  }
}

// A tool that cannot be found: no command runs, one red line says where it
// was looked for, the status bar says " Failed.", and what the field names
// is saved only by Decompile.
TEST_F(JobsTest, AToolThatIsNotFoundRunsNothingAndSaysWhere) {
  CopyDemo("level1.qb");
  Open();
  for (int id : {ctl::Text1, ctl::Text2, ctl::Text3}) SetField(id, "level1");
  const std::string folder = CurrentDirectory();
  for (const char* tool : {"nosuchtool.exe", "\"nosuchtool\"", ".\\qarn.exe"}) {
    for (int tab : {1, 2, 3}) {
      SCOPED_TRACE(std::string(tool) + " tab " + std::to_string(tab));
      const int button = tab == 1 ? ctl::Command1 : tab == 2 ? ctl::Command2 : ctl::Command4;
      ShowTab(tab);
      SetField(ctl::Text4, tool);
      ForgetTool();
      Mark();
      Click(button);
      EXPECT_EQ(NewLog(), toolnames::ToolNotFoundLine(toolnames::ToolPathText(tool), folder) + "\r");
      EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
      EXPECT_EQ(Status(), " Failed.");
      EXPECT_TRUE(NoChild());
      EXPECT_EQ(SavedTool(), button == ctl::Command1 ? std::string(tool) : "<missing>");
      EXPECT_TRUE(TemporaryFiles().empty());
      EXPECT_FALSE(dir_.Exists("level1.txt"));
    }
  }
  EXPECT_EQ(toolnames::ToolNotFoundLine("qarn.exe", "C:\\mods"),
            "qarn.exe was not found beside Tolvane.exe, on the PATH or in C:\\mods. Set the tool on the Exe page.");
  EXPECT_TRUE(boxes_.Seen().empty());
}

// Names that make a command line longer than process creation takes (32,767
// characters) make Run fail even for the jobs that start cmd.exe. A job that
// does not start leaves the buttons as they were and no temporary file; the
// status bar says it failed (not the " Done." of the start-up run before it).
TEST_F(JobsTest, AJobThatDoesNotStartWritesItsRedLine) {
  CopyDemo("level1.qb");
  CopyDemo("qarn.exe");
  dir_.Write("broken.exe", "not a program");
  TrustFolderTool("broken.exe");
  Open();
  const std::string huge(40000, 'a');
  std::string badFormat = SystemErrorText(ERROR_BAD_EXE_FORMAT);
  if (badFormat.find("%1") != std::string::npos) badFormat.replace(badFormat.find("%1"), 2, "broken.exe");
  struct Case {
    int Tab;
    int Button;
    std::string Tool;
    std::string Name;
    std::string Line;
  };
  const Case cases[] = {
      {1, ctl::Command1, "qarn.exe", huge, "decompile failed! " + SystemErrorText(ERROR_FILENAME_EXCED_RANGE)},
      {2, ctl::Command2, "qarn.exe", huge, "compile failed! " + SystemErrorText(ERROR_FILENAME_EXCED_RANGE)},
      {3, ctl::Command4, "broken.exe", "qb_scripts.prx", "Unpack failed! " + badFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    ShowTab(c.Tab);
    SetField(ctl::Text4, c.Tool);
    for (int id : {ctl::Text1, ctl::Text2, ctl::Text3}) SetField(id, c.Name);
    ASSERT_EQ(Text(ctl::Text1), c.Name);
    ForgetTool();
    Mark();
    Click(c.Button);
    EXPECT_EQ(NewLog(), c.Line + "\r");
    EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
    EXPECT_EQ(Status(), " Failed.");
    EXPECT_TRUE(NoChild());
    EXPECT_EQ(SavedTool(), c.Button == ctl::Command1 ? c.Tool : std::string("<missing>"));
    EXPECT_EQ(JobButtons(), IdleButtons());
    EXPECT_FALSE(MenuEnabled(menu::stop));
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(JobsTest, EveryJobThatRunsSavesTheToolNameAndStartUpRestoresIt) {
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

  // Compile and Unpack save the name they ran with too.
  SetField(ctl::Text4, ".\\qarn.exe");
  ShowTab(2);
  RunJob(ctl::Command2, " Running compiler query...");
  EXPECT_EQ(SavedTool(), ".\\qarn.exe");
  SetField(ctl::Text4, "\"qarn.exe\"");  // as Explorer's "Copy as path" gives it
  ShowTab(3);
  RunJob(ctl::Command4, " Running Unpacker query...");
  EXPECT_TRUE(dir_.Exists("intro.qb"));
  EXPECT_EQ(SavedTool(), "\"qarn.exe\"");

  // An empty name runs nothing through cmd.exe (which would end with exit
  // code 0 and leave an empty level1.txt); it is saved as it is all the
  // same, and the next start-up restores it.
  const std::string decompiled = ReadFileBytes(dir_.File("level1.txt"));
  SetField(ctl::Text4, "");
  ShowTab(1);
  Mark();
  Click(ctl::Command1);
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen().back().Text, tolvane::kNoToolRefusal);
  EXPECT_EQ(NewLog(), "");
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), decompiled);
  EXPECT_EQ(SavedTool(), "");
  SetField(ctl::Text4, " ");
  ShowTab(2);
  Click(ctl::Command2);
  ASSERT_EQ(boxes_.Seen().size(), 2u);
  EXPECT_EQ(boxes_.Seen().back().Text, tolvane::kNoToolRefusal);
  EXPECT_EQ(SavedTool(), "");  // a Compile that runs nothing saves nothing
  SetField(ctl::Text4, "");
  form_.reset();
  form_ = std::make_unique<Form1>();
  Form1Options options;
  options.SettingsRoot = root_;
  options.AppName = kAppName;
  ASSERT_NE(form_->Create(options), nullptr);
  EXPECT_EQ(Text(ctl::Text4), "");
  EXPECT_EQ(boxes_.Seen().size(), 2u);
}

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
  SendMessageA(C(ctl::Combo1), CB_SETCURSEL, 1, 0);
  boxes_.AnswerWith(IDYES);
  RunJob(ctl::Command1, " Running decompiler query...");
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
  ASSERT_EQ(ListItems(C(ctl::List1)), (std::vector<std::string>{"level1"}));
  ClickListItem(C(ctl::List1), 0);
  ASSERT_EQ(Text(ctl::Text3), "level1");
  RunJob(ctl::Command2, " Running compiler query...");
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
  ASSERT_EQ(Text(ctl::Text5), "qb_scripts.prx");
  ASSERT_TRUE(ListItems(C(ctl::List1)).empty());
  RunJob(ctl::Command4, " Running Unpacker query...");
  EXPECT_TRUE(IsTimeLine(started_, " Unpack qb_scripts.prx")) << started_;
  // The list shows what the job wrote.
  EXPECT_EQ(ListItems(C(ctl::List1)).size(), 5u);
  for (const char* name : {"intro.qb", "level1.qb", "level2.qb", "boss.qb", "credits.qb"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(reference.Exists(name));
    ASSERT_TRUE(dir_.Exists(name));
    EXPECT_EQ(ReadFileBytes(dir_.File(name)), ReadFileBytes(reference.File(name)));
    EXPECT_NE(listing.find(name), std::string::npos);
    const std::string shown = std::string(name).substr(0, std::string(name).size() - 3);
    const std::vector<std::string> items = ListItems(C(ctl::List1));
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
  for (int id : {ctl::Text1, ctl::Text2, ctl::Text3}) SetField(id, "level1");
  struct Kind {
    int Tab;
    int Button;
    const char* StartText;
    const char* Arguments;  // as the stand-in repeats them
    bool OutputInLog;       // Decompile's standard output goes into its file
  };
  const Kind kinds[] = {
      {1, ctl::Command1, " Running decompiler query...", "-d level1.qb", false},
      {2, ctl::Command2, " Running compiler query...", "-c level1.txt", true},
      {3, ctl::Command4, " Running Unpacker query...", "-p x qb_scripts.prx", true},  // no such file: as typed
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
    SetField(ctl::Text4, tool);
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
        const bool replaced = success && kind.Button == ctl::Command1;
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
  SetField(ctl::Text4, "qarn.exe");
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  UseExitingTool(0);
  SetEnvironmentVariableA("TOLVANE_HANG_FLOOD", "1");
  ShowTab(1);
  Mark();
  Click(ctl::Command1);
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
  const UniqueHandle real(ShellPipeTestAccess::SwapProcess(*form_->Pipe(), limited));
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
      SetField(ctl::Text1, "level1");
      SetField(ctl::Text2, "level1");
      ShowTab(1);
      RunJob(ctl::Command1, " Running decompiler query...", " Failed.");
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
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  ShowTab(1);
  RunJob(ctl::Command1, " Running decompiler query...");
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
  for (int id : {ctl::Command1, ctl::Command4}) Click(id);
  for (int id : {ctl::Command1, ctl::Command2, ctl::Command4})
    SendMessageA(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(C(id)));
  PostMessageA(C(ctl::Text1), WM_KEYDOWN, VK_RETURN, 1);
  Click(ctl::Option2);
  EXPECT_EQ(JobButtons(), (std::vector<bool>{false, false, false}));
  PumpFor(form_.get(), 600);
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

  HWND combo = C(ctl::Combo1);
  SetFocus(combo);
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  PostMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 1);
  PumpFor(form_.get(), 300);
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
  PumpFor(form_.get(), 300);
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(Status(), " Stopped.");
  EXPECT_EQ(outsider.ExitCode(0), static_cast<DWORD>(STILL_ACTIVE));
}

// Names typed with the job's extension mean that file; device names are
// refused, naming the field, before anything runs.
TEST_F(JobsTest, NamesAsAUserTypesThem) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  Open();
  SetField(ctl::Text1, "level1.QB");
  SetField(ctl::Text2, "out.txt");
  ShowTab(1);
  RunJob(ctl::Command1, " Running decompiler query...");
  EXPECT_TRUE(dir_.Exists("out.txt"));
  EXPECT_FALSE(dir_.Exists("out.txt.txt"));
  DeleteFileA(dir_.File("level1.qb").c_str());
  SetField(ctl::Text3, "out.Txt");
  ShowTab(2);
  RunJob(ctl::Command2, " Running compiler query...");
  EXPECT_TRUE(dir_.Exists("out.qb"));

  struct Case {
    int Tab;
    int Field;
    const char* Name;
    int Button;
    const char* FieldName;
  };
  const Case cases[] = {
      {1, ctl::Text2, "NUL", ctl::Command1, "txt file name"},
      {1, ctl::Text2, "con.txt", ctl::Command1, "txt file name"},
      {1, ctl::Text1, "Aux", ctl::Command1, "qb file name"},
      {1, ctl::Text1, "com3.qb", ctl::Command1, "qb file name"},
      {2, ctl::Text3, "lpt1", ctl::Command2, "file name to compile"},
      {3, ctl::Text5, "prn.prx", ctl::Command4, "archive name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetField(ctl::Text1, "level1");
    SetField(ctl::Text2, "level1");
    SetField(ctl::Text3, "level1");
    SetField(ctl::Text5, "qb_scripts.prx");
    SetField(c.Field, c.Name);
    ShowTab(c.Tab);
    const std::size_t boxesBefore = boxes_.Seen().size();
    const std::string log = Log();
    Click(c.Button);
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), boxesBefore + 1);
    EXPECT_EQ(seen.back().Title, "Tolvane");
    EXPECT_EQ(seen.back().Text, tolvane::DeviceNameRefusal(c.FieldName, c.Name));
    EXPECT_TRUE(NoChild());
    EXPECT_EQ(Log(), log);
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  EXPECT_FALSE(dir_.Exists("level1.txt"));
}

// Enter in a page's name field runs that page's job (its default button);
// a double-click in the list picks the entry and runs the page's job.
TEST_F(JobsTest, EnterInANameFieldAndADoubleClickRunThePagesJob) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  CopyDemo("level2.qb");
  CopyDemo("qb_scripts.prx");
  Open();
  for (int id : {ctl::Command1, ctl::Command2, ctl::Command4})
    EXPECT_EQ(GetWindowLongA(C(id), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << id;
  SetForegroundWindow(form_->Hwnd());
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  SetField(ctl::Text3, "level1");
  struct Case {
    int Tab;
    int Field;
    const char* Made;  // a file the job writes
  };
  const Case cases[] = {
      {1, ctl::Text1, "level1.txt"}, {1, ctl::Text2, "level1.txt"}, {1, ctl::Combo1, "level1.txt"},
      {2, ctl::Text3, "level1.qb"},  {3, ctl::Text5, "intro.qb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    ShowTab(c.Tab);
    dir_.Remove(c.Made);
    SetFocus(C(c.Field));
    const std::string text = Text(c.Field);
    Mark();
    PostMessageA(C(c.Field), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntil(
        form_.get(), [&] { return form_->JobRunning(); }, 2000));
    WaitDone();
    EXPECT_TRUE(IsTimeLine(LastLine(NewLog()))) << NewLog();
    EXPECT_TRUE(dir_.Exists(c.Made));
    EXPECT_EQ(Text(c.Field), text);  // the key went to the job, not into the field
  }
  // The "Exe" page has no job.
  ShowTab(0);
  SetFocus(C(ctl::Text4));
  const std::string log = Log();
  PostMessageA(C(ctl::Text4), WM_KEYDOWN, VK_RETURN, 1);
  PumpFor(form_.get(), 300);
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(Log(), log);

  // A double-click on level2 in the Decompile page's list.
  ShowTab(1);
  const std::vector<std::string> items = ListItems(C(ctl::List1));
  const auto level2 = std::find(items.begin(), items.end(), "level2");
  ASSERT_NE(level2, items.end());
  dir_.Remove("level2.txt");
  DoubleClickListItem(C(ctl::List1), static_cast<int>(level2 - items.begin()));
  EXPECT_EQ(Text(ctl::Text1), "level2");
  EXPECT_EQ(Text(ctl::Text2), "level2");
  EXPECT_EQ(Status(), " Running decompiler query...");
  WaitDone();
  EXPECT_TRUE(dir_.Exists("level2.txt"));
  EXPECT_EQ(PickedInList(), "level2");
  EXPECT_TRUE(boxes_.Seen().empty());
}
TEST_F(JobsTest, AReadFailureOfThePipeIsLoggedInRedAndEndsTheJob) {
  CopyDemo("level1.qb");
  HANDLE ready = UseHangingTool();
  Open();
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  Click(ctl::Command1);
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
  HANDLE real = ShellPipeTestAccess::SwapOutputRead(*form_->Pipe(), listening);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !NewLog().empty(); }, 5000));
  EXPECT_EQ(NewLog(), "ShellPipe error E6 in ShellPipe.ReadData.PeekNamedPipe\r");
  EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
  EXPECT_EQ(tool.ExitCode(5000), 666u);  // FinishChild ended the job
  EXPECT_FALSE(form_->Pipe()->LastTickError());

  // The job has failed, and nothing more is told of it.
  EXPECT_EQ(Status(), " Failed.");
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(JobButtons(), IdleButtons());
  PumpFor(form_.get(), 700);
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
  form_->PipeEvents().TickError(std::make_exception_ptr(std::runtime_error("out of memory while appending")));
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
  gMenuTick.Pipe = form_->Pipe();
  gMenuTick.Original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(form_->Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuTickProc)));
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::List1));
  PostMessageA(C(ctl::List1), WM_SYSKEYDOWN, 'J', 1 | (1 << 29));  // Alt+J: the Job menu
  PumpUntil(
      form_.get(), [&] { return gMenuTick.Ticked; }, 5000);  // returns once the menu has closed
  PumpFor(form_.get(), 300);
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

namespace {

// The tool setting.

// The saved tool is the text the job read when it began: a window closed
// while a Decompile's refusal box is open saves it all the same (it saved
// an empty string, read from the window being torn down).
TEST_F(JobsTest, TheSavedToolIsWhatTheJobRead) {
  Open();
  ShowTab(1);
  SetField(ctl::Text4, "my tool.exe");
  SetField(ctl::Text1, "");
  ForgetTool();
  PostMessageA(form_->Hwnd(), WM_CLOSE, 0, 0);  // handled inside the box's own loop
  Click(ctl::Command1);
  ASSERT_EQ(boxes_.Seen().size(), 1u);  // gone with its window
  EXPECT_EQ(form_->Hwnd(), nullptr);
  EXPECT_EQ(SavedTool(), "my tool.exe");
}

// A value stored as REG_EXPAND_SZ (by hand, or by a deployment tool) is
// read with its %NAME% filled in.
TEST_F(JobsTest, AnExpandableToolSettingIsExpanded) {
  SetEnvironmentVariableA("TOLVANE_TEST_TOOLS", "C:\\Tools");
  const std::string key = root_ + "\\" + kAppName + "\\" + ToolSetting::Section;
  const std::wstring value = L"%TOLVANE_TEST_TOOLS%\\qarn.exe";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Widen(key).c_str(), L"Exe", REG_EXPAND_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  EXPECT_EQ(SavedTool(), "C:\\Tools\\qarn.exe");
  Form1Options options;
  options.AppName = kAppName;
  CreateForm(options);
  EXPECT_EQ(Text(ctl::Text4), "C:\\Tools\\qarn.exe");
  // Saving what it reads keeps the variable; another tool replaces it.
  const auto stored = [&] {
    wchar_t data[256] = L"";
    DWORD type = 0, size = sizeof data;
    RegGetValueW(HKEY_CURRENT_USER, Widen(key).c_str(), L"Exe", RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size);
    return std::make_pair(type, std::wstring(data));
  };
  ShowTab(1);
  SetField(ctl::Text1, "");
  Click(ctl::Command1);  // refused, and saved on that path too
  EXPECT_EQ(stored(), std::make_pair(static_cast<DWORD>(REG_EXPAND_SZ), value));
  SetField(ctl::Text4, "other.exe");
  Click(ctl::Command1);
  EXPECT_EQ(stored(), std::make_pair(static_cast<DWORD>(REG_SZ), std::wstring(L"other.exe")));
  SetEnvironmentVariableA("TOLVANE_TEST_TOOLS", nullptr);
}

// "Browse..." fills the field with the program chosen in the open dialog,
// and the jobs run it.
TEST_F(JobsTest, BrowseFillsTheToolField) {
  CopyDemo("qarn.exe");
  CopyDemo("qb_scripts.prx");
  Open();
  ShowTab(0);
  SetField(ctl::Text4, "nothing here.exe");
  ASSERT_TRUE(IsWindowVisible(C(ctl::Command7)));
  EXPECT_EQ(WindowText(C(ctl::Command7)), "Browse...");
  ASSERT_TRUE(
      AnswerFileDialog(*form_, "Choose the Script Tool", ctl::Command7, dir_.File("qarn.exe"), C(ctl::Command7)));
  EXPECT_EQ(Text(ctl::Text4), dir_.File("qarn.exe"));
  ShowTab(3);
  RunJob(ctl::Command4, " Running Unpacker query...");
  EXPECT_TRUE(dir_.Exists("intro.qb"));
  EXPECT_EQ(SavedTool(), dir_.File("qarn.exe"));
}

// A folder longer than a child's current folder can be: every job says so
// and names the limit, and nothing runs.
TEST_F(JobsTest, AFolderTooLongForAToolIsRefusedNamingTheLimit) {
  Open();
  std::wstring deep = L"\\\\?\\" + Widen(dir_.Path());
  while (deep.size() < 4 + 310) {
    deep += L"\\" + std::wstring(40, L'd');
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  const std::wstring folder = deep.substr(4);
  if (!SetCurrentDirectoryW(folder.c_str())) GTEST_SKIP() << "the system refuses a current folder this long";
  for (int tab : {1, 2, 3}) {
    SCOPED_TRACE(tab);
    SetField(ctl::Text4, "qarn.exe");
    for (int id : {ctl::Text1, ctl::Text2, ctl::Text3}) SetField(id, "level1");
    ShowTab(tab);
    Mark();
    Click(tab == 1 ? ctl::Command1 : tab == 2 ? ctl::Command2 : ctl::Command4);
    EXPECT_EQ(NewLog(), "The folder " + Narrow(folder) + " is " + std::to_string(folder.size()) +
                            " characters long; a tool can be run only in a folder of at most 258 characters. "
                            "Nothing was run.\r");
    EXPECT_TRUE(NoChild());
  }
  SetCurrentDirectoryW(Widen(dir_.Path()).c_str());
}

}  // namespace

}  // namespace tolvane
