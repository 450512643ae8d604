// What a job is given, in the real window under Wine: the name fields as a
// user types them and what the window refuses before anything runs, the
// tool's field, its setting and where it is looked for, Enter and a
// double-click as the page's job.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

class JobFieldsTest : public JobsTest {};

TEST_F(JobFieldsTest, AnEmptyNameFieldGivesItsMessageBoxAndRunsNothing) {
  Open();
  struct Case {
    int Tab;  // from 0
    int Button;
    const char* qbNameField;
    const char* txtNameField;
    const char* compileNameField;
    const char* Box;
    bool Saves;
  };
  const Case cases[] = {
      {1, ctl::decompileButton, "", "level1", "x", "No file to DeCompile", true},
      {1, ctl::decompileButton, "level1", "", "x", "No file to DeCompile", true},
      {1, ctl::decompileButton, "", "", "x", "No file to DeCompile", true},
      {2, ctl::compileButton, "a", "b", "", "No file to Compile", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    ShowTab(c.Tab);
    const std::string tool = "tool-" + std::to_string(++n) + ".exe";
    SetField(ctl::toolField, tool);
    SetField(ctl::qbNameField, c.qbNameField);
    SetField(ctl::txtNameField, c.txtNameField);
    SetField(ctl::compileNameField, c.compileNameField);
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
    Settle(form_.get());
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(Status(), " Done.");
    EXPECT_EQ(SavedTool(), c.Saves ? tool : "<missing>");
    EXPECT_EQ(JobButtons(), IdleButtons());
    EXPECT_TRUE(TemporaryFiles().empty());
  }

  // A name of blanks is not empty: the job runs, and qarn finds no " .txt".
  CopyDemo("qarn.exe");
  ShowTab(2);
  SetField(ctl::toolField, "qarn.exe");
  SetField(ctl::compileNameField, " ");
  const std::size_t boxesBefore = boxes_.Seen().size();
  RunJob(ctl::compileButton, " Running compiler query...", " Failed.");
  EXPECT_EQ(boxes_.Seen().size(), boxesBefore);
  EXPECT_NE(NewLog().find("qarn:  .txt: "), std::string::npos) << NewLog();
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " failed, exit code 2.")) << NewLog();
}

// A name a job cannot pass: the text file's name (no file holds a quote),
// and through a batch-file tool every character a batch file would read as
// a command, for all three jobs. The box names field and character, and
// nothing runs (no file appears).
TEST_F(JobFieldsTest, ARefusedFieldShowsWhyAndRunsNothing) {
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
    std::string Name;  // qbNameField and compileNameField and archiveField
    const char* txtNameField;
    std::string Refusal;
    bool Saves;
  };
  const std::string injected = "x\" & echo INJECTED>pwned2.txt & rem \"";
  const std::string amp = "x & echo INJECTED>pwned2.txt";
  const Case cases[] = {
      {1, ctl::decompileButton, "qarn.exe", "level1", "out\"put",
       DecompileCommand(dir_.File("qarn.exe"), "level1", " ", "out\"put", sys).Refusal, true},
      {1, ctl::decompileButton, "quiet.bat", amp, "level1", DecompileCommand(batch, amp, " ", "level1", sys).Refusal,
       true},
      {2, ctl::compileButton, "quiet.bat", "a|b", "", CompileCommand(batch, "a|b", sys).Refusal, false},
      {2, ctl::compileButton, "quiet", "100%", "", CompileCommand(batch, "100%", sys).Refusal, false},
      {3, ctl::unpackButton, "quiet.bat", injected, "", UnpackCommand(batch, injected, sys).Refusal, false},
      {3, ctl::unpackButton, "\"quiet.bat\"", "(x)", "", UnpackCommand(batch, "(x)", sys).Refusal, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    ASSERT_FALSE(c.Refusal.empty());
    ShowTab(c.Tab);
    SetField(ctl::toolField, c.Tool);
    for (int id : {ctl::qbNameField, ctl::compileNameField, ctl::archiveField}) SetField(id, c.Name);
    SetField(ctl::txtNameField, c.txtNameField);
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
    Settle(form_.get());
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
TEST_F(JobFieldsTest, AToolThatIsNotFoundRunsNothingAndSaysWhere) {
  CopyDemo("level1.qb");
  Open();
  for (int id : {ctl::qbNameField, ctl::txtNameField, ctl::compileNameField}) SetField(id, "level1");
  const std::string folder = CurrentDirectory();
  for (const char* tool : {"nosuchtool.exe", "\"nosuchtool\"", ".\\qarn.exe"}) {
    for (int tab : {1, 2, 3}) {
      SCOPED_TRACE(std::string(tool) + " tab " + std::to_string(tab));
      const int button = tab == 1 ? ctl::decompileButton : tab == 2 ? ctl::compileButton : ctl::unpackButton;
      ShowTab(tab);
      SetField(ctl::toolField, tool);
      ForgetTool();
      Mark();
      Click(button);
      EXPECT_EQ(NewLog(), toolnames::ToolNotFoundLine(toolnames::ToolPathText(tool), folder) + "\r");
      EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
      EXPECT_EQ(Status(), " Failed.");
      EXPECT_TRUE(NoChild());
      EXPECT_EQ(SavedTool(), button == ctl::decompileButton ? std::string(tool) : "<missing>");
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
TEST_F(JobFieldsTest, AJobThatDoesNotStartWritesItsRedLine) {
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
      {1, ctl::decompileButton, "qarn.exe", huge, "decompile failed! " + SystemErrorText(ERROR_FILENAME_EXCED_RANGE)},
      {2, ctl::compileButton, "qarn.exe", huge, "compile failed! " + SystemErrorText(ERROR_FILENAME_EXCED_RANGE)},
      {3, ctl::unpackButton, "broken.exe", "qb_scripts.prx", "Unpack failed! " + badFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    ShowTab(c.Tab);
    SetField(ctl::toolField, c.Tool);
    for (int id : {ctl::qbNameField, ctl::txtNameField, ctl::compileNameField}) SetField(id, c.Name);
    ASSERT_EQ(Text(ctl::qbNameField), c.Name);
    ForgetTool();
    Mark();
    Click(c.Button);
    EXPECT_EQ(NewLog(), c.Line + "\r");
    EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
    EXPECT_EQ(Status(), " Failed.");
    EXPECT_TRUE(NoChild());
    EXPECT_EQ(SavedTool(), c.Button == ctl::decompileButton ? c.Tool : std::string("<missing>"));
    EXPECT_EQ(JobButtons(), IdleButtons());
    EXPECT_FALSE(MenuEnabled(menu::stop));
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(JobFieldsTest, EveryJobThatRunsSavesTheToolNameAndStartUpRestoresIt) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  CopyDemo("qb_scripts.prx");
  Open();
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  SetField(ctl::compileNameField, "level1");

  ShowTab(1);
  SetField(ctl::toolField, "qarn.exe");
  RunJob(ctl::decompileButton, " Running decompiler query...");
  EXPECT_EQ(SavedTool(), "qarn.exe");

  // Compile and Unpack save the name they ran with too.
  SetField(ctl::toolField, ".\\qarn.exe");
  ShowTab(2);
  RunJob(ctl::compileButton, " Running compiler query...");
  EXPECT_EQ(SavedTool(), ".\\qarn.exe");
  SetField(ctl::toolField, "\"qarn.exe\"");  // as Explorer's "Copy as path" gives it
  ShowTab(3);
  RunJob(ctl::unpackButton, " Running Unpacker query...");
  EXPECT_TRUE(dir_.Exists("intro.qb"));
  EXPECT_EQ(SavedTool(), "\"qarn.exe\"");

  // An empty name runs nothing through cmd.exe (which would end with exit
  // code 0 and leave an empty level1.txt); it is saved as it is all the
  // same, and the next start-up restores it.
  const std::string decompiled = ReadFileBytes(dir_.File("level1.txt"));
  SetField(ctl::toolField, "");
  ShowTab(1);
  Mark();
  Click(ctl::decompileButton);
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen().back().Text, kNoToolRefusal);
  EXPECT_EQ(NewLog(), "");
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), decompiled);
  EXPECT_EQ(SavedTool(), "");
  SetField(ctl::toolField, " ");
  ShowTab(2);
  Click(ctl::compileButton);
  ASSERT_EQ(boxes_.Seen().size(), 2u);
  EXPECT_EQ(boxes_.Seen().back().Text, kNoToolRefusal);
  EXPECT_EQ(SavedTool(), "");  // a Compile that runs nothing saves nothing
  SetField(ctl::toolField, "");
  form_.reset();
  form_ = std::make_unique<Form1>();
  Form1Options options;
  options.SettingsRoot = root_;
  options.AppName = kAppName;
  ASSERT_NE(form_->Create(options), nullptr);
  EXPECT_EQ(Text(ctl::toolField), "");
  EXPECT_EQ(boxes_.Seen().size(), 2u);
}

// Names typed with the job's extension mean that file; device names are
// refused, naming the field, before anything runs.
TEST_F(JobFieldsTest, NamesAsAUserTypesThem) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  Open();
  SetField(ctl::qbNameField, "level1.QB");
  SetField(ctl::txtNameField, "out.txt");
  ShowTab(1);
  RunJob(ctl::decompileButton, " Running decompiler query...");
  EXPECT_TRUE(dir_.Exists("out.txt"));
  EXPECT_FALSE(dir_.Exists("out.txt.txt"));
  DeleteFileA(dir_.File("level1.qb").c_str());
  SetField(ctl::compileNameField, "out.Txt");
  ShowTab(2);
  RunJob(ctl::compileButton, " Running compiler query...");
  EXPECT_TRUE(dir_.Exists("out.qb"));

  struct Case {
    int Tab;
    int Field;
    const char* Name;
    int Button;
    const char* FieldName;
  };
  const Case cases[] = {
      {1, ctl::txtNameField, "NUL", ctl::decompileButton, "txt file name"},
      {1, ctl::txtNameField, "con.txt", ctl::decompileButton, "txt file name"},
      {1, ctl::qbNameField, "Aux", ctl::decompileButton, "qb file name"},
      {1, ctl::qbNameField, "com3.qb", ctl::decompileButton, "qb file name"},
      {2, ctl::compileNameField, "lpt1", ctl::compileButton, "file name to compile"},
      {3, ctl::archiveField, "prn.prx", ctl::unpackButton, "archive name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetField(ctl::qbNameField, "level1");
    SetField(ctl::txtNameField, "level1");
    SetField(ctl::compileNameField, "level1");
    SetField(ctl::archiveField, "qb_scripts.prx");
    SetField(c.Field, c.Name);
    ShowTab(c.Tab);
    const std::size_t boxesBefore = boxes_.Seen().size();
    const std::string log = Log();
    Click(c.Button);
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), boxesBefore + 1);
    EXPECT_EQ(seen.back().Title, "Tolvane");
    EXPECT_EQ(seen.back().Text, DeviceNameRefusal(c.FieldName, c.Name));
    EXPECT_TRUE(NoChild());
    EXPECT_EQ(Log(), log);
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  EXPECT_FALSE(dir_.Exists("level1.txt"));
}

// Enter in a page's name field runs that page's job (its default button);
// a double-click in the list picks the entry and runs the page's job.
TEST_F(JobFieldsTest, EnterInANameFieldAndADoubleClickRunThePagesJob) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  CopyDemo("level2.qb");
  CopyDemo("qb_scripts.prx");
  Open();
  for (int id : {ctl::decompileButton, ctl::compileButton, ctl::unpackButton})
    EXPECT_EQ(GetWindowLongA(C(id), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << id;
  SetForegroundWindow(form_->Hwnd());
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  SetField(ctl::compileNameField, "level1");
  struct Case {
    int Tab;
    int Field;
    const char* Made;  // a file the job writes
  };
  const Case cases[] = {
      {1, ctl::qbNameField, "level1.txt"},     {1, ctl::txtNameField, "level1.txt"},
      {1, ctl::decompileOption, "level1.txt"}, {2, ctl::compileNameField, "level1.qb"},
      {3, ctl::archiveField, "intro.qb"},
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
  SetFocus(C(ctl::toolField));
  const std::string log = Log();
  PostMessageA(C(ctl::toolField), WM_KEYDOWN, VK_RETURN, 1);
  Settle(form_.get());
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(Log(), log);

  // A double-click on level2 in the Decompile page's list.
  ShowTab(1);
  const std::vector<std::string> items = ListItems(C(ctl::fileList));
  const auto level2 = std::find(items.begin(), items.end(), "level2");
  ASSERT_NE(level2, items.end());
  dir_.Remove("level2.txt");
  DoubleClickListItem(C(ctl::fileList), static_cast<int>(level2 - items.begin()));
  EXPECT_EQ(Text(ctl::qbNameField), "level2");
  EXPECT_EQ(Text(ctl::txtNameField), "level2");
  EXPECT_EQ(Status(), " Running decompiler query...");
  WaitDone();
  EXPECT_TRUE(dir_.Exists("level2.txt"));
  EXPECT_EQ(PickedInList(), "level2");
  EXPECT_TRUE(boxes_.Seen().empty());
}

// The saved tool is the text the job read when it began: a window closed
// while a Decompile's refusal box is open saves it all the same (it saved
// an empty string, read from the window being torn down).
TEST_F(JobFieldsTest, TheSavedToolIsWhatTheJobRead) {
  Open();
  ShowTab(1);
  SetField(ctl::toolField, "my tool.exe");
  SetField(ctl::qbNameField, "");
  ForgetTool();
  PostMessageA(form_->Hwnd(), WM_CLOSE, 0, 0);  // handled inside the box's own loop
  Click(ctl::decompileButton);
  ASSERT_EQ(boxes_.Seen().size(), 1u);  // gone with its window
  EXPECT_EQ(form_->Hwnd(), nullptr);
  EXPECT_EQ(SavedTool(), "my tool.exe");
}

// A value stored as REG_EXPAND_SZ (by hand, or by a deployment tool) is
// read with its %NAME% filled in.
TEST_F(JobFieldsTest, AnExpandableToolSettingIsExpanded) {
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
  EXPECT_EQ(Text(ctl::toolField), "C:\\Tools\\qarn.exe");
  // Saving what it reads keeps the variable; another tool replaces it.
  const auto stored = [&] {
    wchar_t data[256] = L"";
    DWORD type = 0, size = sizeof data;
    RegGetValueW(HKEY_CURRENT_USER, Widen(key).c_str(), L"Exe", RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size);
    return std::make_pair(type, std::wstring(data));
  };
  ShowTab(1);
  SetField(ctl::qbNameField, "");
  Click(ctl::decompileButton);  // refused, and saved on that path too
  EXPECT_EQ(stored(), std::make_pair(static_cast<DWORD>(REG_EXPAND_SZ), value));
  SetField(ctl::toolField, "other.exe");
  Click(ctl::decompileButton);
  EXPECT_EQ(stored(), std::make_pair(static_cast<DWORD>(REG_SZ), std::wstring(L"other.exe")));
  SetEnvironmentVariableA("TOLVANE_TEST_TOOLS", nullptr);
}

// "Browse..." fills the field with the program chosen in the open dialog,
// and the jobs run it.
TEST_F(JobFieldsTest, BrowseFillsTheToolField) {
  CopyDemo("qarn.exe");
  CopyDemo("qb_scripts.prx");
  Open();
  ShowTab(0);
  SetField(ctl::toolField, "nothing here.exe");
  ASSERT_TRUE(IsWindowVisible(C(ctl::toolBrowseButton)));
  EXPECT_EQ(WindowText(C(ctl::toolBrowseButton)), "Browse...");
  ASSERT_TRUE(AnswerFileDialog(*form_, "Choose the Script Tool", ctl::toolBrowseButton, dir_.File("qarn.exe"),
                               C(ctl::toolBrowseButton)));
  EXPECT_EQ(Text(ctl::toolField), dir_.File("qarn.exe"));
  ShowTab(3);
  RunJob(ctl::unpackButton, " Running Unpacker query...");
  EXPECT_TRUE(dir_.Exists("intro.qb"));
  EXPECT_EQ(SavedTool(), dir_.File("qarn.exe"));
}

// A folder longer than a child's current folder can be: every job says so
// and names the limit, and nothing runs.
TEST_F(JobFieldsTest, AFolderTooLongForAToolIsRefusedNamingTheLimit) {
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
    SetField(ctl::toolField, "qarn.exe");
    for (int id : {ctl::qbNameField, ctl::txtNameField, ctl::compileNameField}) SetField(id, "level1");
    ShowTab(tab);
    Mark();
    Click(tab == 1 ? ctl::decompileButton : tab == 2 ? ctl::compileButton : ctl::unpackButton);
    EXPECT_EQ(NewLog(), "The folder " + Narrow(folder) + " is " + std::to_string(folder.size()) +
                            " characters long; a tool can be run only in a folder of at most 258 characters. "
                            "Nothing was run.\r");
    EXPECT_TRUE(NoChild());
  }
  SetCurrentDirectoryW(Widen(dir_.Path()).c_str());
}

}  // namespace

}  // namespace tolvane
