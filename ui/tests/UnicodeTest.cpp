// Any file name in the real window under Wine (code page 1252): listed as
// itself, picked as itself, and given to the tool so that the tool works on
// exactly that file, or the job is refused. The tools are arg_echo (declares
// UTF-8), ansi_echo (the system's code page) and the real qarn.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/Base.h"
#include "services/SystemServices.h"
#include "ui/tests/support/UnicodeFixture.h"

namespace tolvane {

using namespace unicodetest;

namespace {

class UnicodeTest : public UnicodeFixture {
 protected:
  // Every name as NAME + Extension, holding "NAME Extension" as its first line.
  void MakeFiles(const char* Extension) {
    for (const std::string& name : Names()) dir_.Write(name + Extension, name + " " + Extension + "\r\n");
  }
};

TEST_F(UnicodeTest, EachNameIsListedAndPickedAsItself) {
  MakeFiles(".qb");
  MakeFiles(".txt");
  Open();
  HWND list = C(ctl::fileList);
  ASSERT_EQ(Sorted(ListItems(list)), Sorted(Names()));
  for (int i = 0; i < static_cast<int>(Names().size()); ++i) {
    ClickListItem(list, i);
    const std::string item = ListItems(list)[static_cast<std::size_t>(i)];
    EXPECT_EQ(Text(ctl::qbNameField), item);
    EXPECT_EQ(Text(ctl::txtNameField), item);
  }
  ShowTab(2);  // Compile: the .txt names
  ASSERT_EQ(Sorted(ListItems(list)), Sorted(Names()));
  for (int i = 0; i < static_cast<int>(Names().size()); ++i) {
    ClickListItem(list, i);
    EXPECT_EQ(Text(ctl::compileNameField), ListItems(list)[static_cast<std::size_t>(i)]);
  }
}

// A tool that reads UTF-8 receives every name as it is, and opens that file.
TEST_F(UnicodeTest, EveryJobNamesExactlyItsOwnFileToAUnicodeTool) {
  MakeFiles(".qb");
  MakeFiles(".txt");
  MakeFiles(".prx");
  Open();
  SetField(ctl::toolField, Tool("arg_echo.exe"));
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    SetField(ctl::compileNameField, name);
    const std::string compile = RunJobOn(2, ctl::compileButton, " Running compiler query...");
    EXPECT_EQ(Reported(compile, "argv[2]"), Escaped(name + ".txt"));
    EXPECT_EQ(Reported(compile, "opens[2]"), Escaped(name + " .txt"));

    // Unpack's tool runs in a folder of its own: the archive by full path.
    SetField(ctl::archiveField, name + ".prx");
    const std::string unpack = RunJobOn(3, ctl::unpackButton, " Running Unpacker query...");
    EXPECT_EQ(Reported(unpack, "argv[3]"), Escaped(dir_.File(name + ".prx")));
    EXPECT_EQ(Reported(unpack, "opens[3]"), Escaped(name + " .prx"));
  }
  // Decompile last: its output replaces the .txt files (Yes to each question).
  boxes_.AnswerWith(IDYES);
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    SetField(ctl::qbNameField, name);
    SetField(ctl::txtNameField, name);
    RunJobOn(1, ctl::decompileButton, " Running decompiler query...");
  }
  for (const std::string& name : Names()) {
    const std::string written = ReadFileBytes(dir_.File(name + ".txt"));
    EXPECT_EQ(Reported(written, "argv[2]"), Escaped(name + ".qb")) << name;
    EXPECT_EQ(Reported(written, "opens[2]"), Escaped(name + " .qb")) << name;
  }
}

// A tool that reads the system's code page gets a name that code page holds
// as it is, another by its short name, and no job when neither works.
TEST_F(UnicodeTest, AToolOfTheSystemCodePageGetsTheShortNameOrNothingRuns) {
  MakeFiles(".qb");
  MakeFiles(".txt");
  MakeFiles(".prx");
  Open();
  SetField(ctl::toolField, Tool("ansi_echo.exe"));
  ASSERT_EQ(GetACP(), 1252u) << "the table below is for code page 1252";

  // Unpack's command line is then ASCII: it runs whatever the pipe carries.
  for (const std::string& name : {std::string(u8"mān"), std::string(u8"日本"), std::string(u8"😀")}) {
    SCOPED_TRACE(name);
    const std::string shortName = ShortPath(dir_.File(name + ".prx"));
    ASSERT_FALSE(shortName.empty());
    SetField(ctl::archiveField, name + ".prx");
    const std::string unpack = RunJobOn(3, ctl::unpackButton, " Running Unpacker query...");
    EXPECT_EQ(Reported(unpack, "argv[3]"), Escaped(shortName));        // by full path, as above
    EXPECT_EQ(Reported(unpack, "opens[3]"), Escaped(name + " .prx"));  // mān's file, not man's
  }

  // Compile's tool names its output after the name: no short name for it.
  for (const std::string& name : {std::string(u8"mān"), std::string(u8"日本")}) {
    SetField(ctl::compileNameField, name);
    ExpectRefused(2, ctl::compileButton, name + ".txt", "names its output after it");
  }
  // A file that does not exist has no short name either.
  SetField(ctl::qbNameField, u8"nōne");
  SetField(ctl::txtNameField, u8"nōne");
  ExpectRefused(1, ctl::decompileButton, u8"nōne.qb", "no short (8.3) name");
  EXPECT_FALSE(dir_.Exists(u8"nōne.txt"));

  boxes_.AnswerWith(IDYES);  // each decompiled text differs from the .txt there
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    const std::wstring wide = Widen(name);
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                        &usedDefault);
    const bool fits = !usedDefault;
    const std::string shortQb = ShortPath(dir_.File(name + ".qb"));
    SetField(ctl::qbNameField, name);
    SetField(ctl::txtNameField, name);
    RunJobOn(1, ctl::decompileButton, " Running decompiler query...");
    const std::string written = ReadFileBytes(dir_.File(name + ".txt"));  // cmd.exe's redirection: any name
    // The job adds ".qb" to the short name's stem.
    const std::string shortStem = shortQb.substr(shortQb.rfind('\\') + 1, shortQb.size() - shortQb.rfind('\\') - 4);
    EXPECT_EQ(Reported(written, "argv[2]"), Escaped(fits ? InSystemCodePage(name + ".qb") : shortStem + ".qb"));
    EXPECT_EQ(Reported(written, "opens[2]"), Escaped(name + " .qb"));
    if (fits) {  // café: the code page holds it, and Compile may run
      SetField(ctl::compileNameField, name);
      const std::string compile = RunJobOn(2, ctl::compileButton, " Running compiler query...");
      EXPECT_EQ(Reported(compile, "argv[2]"), Escaped(InSystemCodePage(name + ".txt")));
    }
  }
}

// The real tool, through cmd.exe, on copies of the demo's scripts under each
// name: Decompile writes the name's own .txt, Compile its own .qb, and no
// other file changes.
TEST_F(UnicodeTest, QarnDecompilesAndCompilesExactlyTheNamedFiles) {
  CopyDemo("qarn.exe");
  // man.qb differs from mān.qb, so a mix-up shows.
  std::map<std::string, std::string> source;
  for (const std::string& name : Names()) {
    source[name] = name == "man" ? "level2.qb" : "level1.qb";
    CopyIn(DemoDir() + "\\" + source[name], name + ".qb");
  }
  const std::string qarn = "\"" + dir_.File("qarn.exe") + "\" -d ";
  const std::map<std::string, std::string> text = {
      {"level1.qb", RunAndCapture(qarn + "level1.qb", DemoDir())},
      {"level2.qb", RunAndCapture(qarn + "level2.qb", DemoDir())},
  };
  ASSERT_NE(text.at("level1.qb"), text.at("level2.qb"));
  Open();
  SetField(ctl::toolField, "qarn.exe");
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    SetField(ctl::qbNameField, name);
    SetField(ctl::txtNameField, name);
    RunJobOn(1, ctl::decompileButton, " Running decompiler query...");
    EXPECT_EQ(ReadFileBytes(dir_.File(name + ".txt")), text.at(source[name]));
  }
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    const std::string compiled = ReadFileBytes(dir_.File(name + ".qb"));
    dir_.Remove(name + ".qb");
    SetField(ctl::compileNameField, name);
    RunJobOn(2, ctl::compileButton, " Running compiler query...");
    EXPECT_EQ(ReadFileBytes(dir_.File(name + ".qb")), compiled);  // made again from its own .txt
  }
  ShowTab(1);
  EXPECT_EQ(Sorted(ListItems(C(ctl::fileList))), Sorted(Names()));  // no file of another name appeared
}

// The tool itself may lie in a folder of any name.
TEST_F(UnicodeTest, AToolInAFolderOfAnyNameRuns) {
  const std::string folder = u8"日 😀";
  ASSERT_TRUE(CreateDirectoryW(Widen(dir_.File(folder)).c_str(), nullptr));
  CopyIn(Tool("arg_echo.exe"), folder + "\\arg_echo.exe");
  dir_.Write("a.prx", "archive\r\n");
  Open();
  for (const std::string& tool : {folder + "\\arg_echo.exe", dir_.File(folder + "\\arg_echo.exe")}) {
    SCOPED_TRACE(tool);
    SetField(ctl::toolField, tool);
    SetField(ctl::archiveField, "a.prx");
    EXPECT_EQ(Reported(RunJobOn(3, ctl::unpackButton, " Running Unpacker query..."), "opens[3]"), "archive");
  }
}

TEST_F(UnicodeTest, TheToolSettingKeepsAnyNameAndReadsAnOlderBuildsValue) {
  // An older build wrote the value through the ANSI functions, in the
  // system's code page: "Café" as the byte E9.
  const std::string key = root_ + "\\" + kAppName + "\\" + ToolSetting::Section;
  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  const char older[] = "C:\\Caf\xE9\\qarn.exe";
  RegSetValueExA(raw, ToolSetting::Key, 0, REG_SZ, reinterpret_cast<const BYTE*>(older), sizeof older);
  RegCloseKey(raw);
  OpenWithoutWaiting();  // the tool does not exist: start-up's run fails quietly
  EXPECT_EQ(Text(ctl::toolField), u8"C:\\Café\\qarn.exe");
  form_.reset();

  // What Decompile saves comes back exactly, beyond any code page too.
  const std::string tool = u8"C:\\日本\\Привет\\😀.exe";
  OpenWithoutWaiting();
  SetField(ctl::toolField, tool);
  SetField(ctl::qbNameField, "");
  Click(ctl::decompileButton);  // "No file to DeCompile", and the name is saved
  EXPECT_EQ(SavedTool(), tool);
  wchar_t stored[MAX_PATH] = {};
  DWORD size = sizeof stored;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Widen(key).c_str(), L"Exe", RRF_RT_REG_SZ, nullptr, stored, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(stored), Widen(tool));
  form_.reset();
  OpenWithoutWaiting();
  EXPECT_EQ(Text(ctl::toolField), tool);
}

// The rule's lookups against the real tools of the build.
TEST_F(UnicodeTest, TheToolsCodePageComesFromItsManifest) {
  struct Case {
    std::string Tool;
    unsigned CodePage;
  };
  const Case cases[] = {
      {Tool("arg_echo.exe"), 65001u},  {Tool("ansi_echo.exe"), GetACP()},
      {Tool("qarn.exe"), 65001u},      {Tool("qarn"), 65001u},  // ".exe" added
      {Tool("Tolvane.exe"), GetACP()}, {"no-such-tool.exe", GetACP()},
  };
  for (const Case& c : cases) EXPECT_EQ(toolnames::ToolCodePage(c.Tool), c.CodePage) << c.Tool;

  // A bare name is looked for where every job looks: this program's folder
  // before the current one (the whole order: TrustTest.cpp); a name with a
  // folder part there only.
  CopyIn(Tool("ansi_echo.exe"), "arg_echo.exe");
  EXPECT_EQ(toolnames::ResolveTool("arg_echo"), Tool("arg_echo.exe"));
  EXPECT_EQ(toolnames::ResolveTool("arg_echo.exe"), Tool("arg_echo.exe"));
  EXPECT_EQ(toolnames::ToolCodePage("arg_echo"), 65001u);
  EXPECT_EQ(toolnames::ResolveTool(".\\arg_echo"), dir_.File("arg_echo.exe"));
  EXPECT_EQ(toolnames::ToolCodePage(".\\arg_echo"), GetACP());

  // The extensions of PATHEXT in order, ".COM" before ".EXE", a batch file too.
  CopyIn(Tool("ansi_echo.exe"), "tool.com");
  CopyIn(Tool("arg_echo.exe"), "tool.exe");
  EXPECT_EQ(toolnames::ResolveTool("tool"), dir_.File("tool.com"));
  EXPECT_EQ(toolnames::ToolCodePage("tool"), GetACP());
  EXPECT_EQ(toolnames::ResolveTool("tool.exe"), dir_.File("tool.exe"));
  EXPECT_EQ(toolnames::ToolCodePage("tool.exe"), 65001u);
  dir_.Touch("wrap.bat");
  EXPECT_EQ(toolnames::ResolveTool("wrap"), dir_.File("wrap.bat"));
  EXPECT_EQ(toolnames::ResolveTool("nothing"), "");
}

TEST_F(UnicodeTest, TheCodePageMustHoldTheNameExactly) {
  using toolnames::NameUse;
  dir_.Touch(u8"mān.qb");
  dir_.Touch(u8"man.qb");
  const std::string ansi = Tool("ansi_echo.exe"), unicode = Tool("arg_echo.exe");
  struct Case {
    const std::string& ToolPath;
    std::string Field;
    std::string Passed;  // "<refused>" when refused
  };
  const std::string shortMan = ShortPath(u8"mān.qb");
  ASSERT_FALSE(shortMan.empty());
  ASSERT_NE(shortMan, u8"mān.qb");
  const Case cases[] = {
      {ansi, "man", "man"},
      {ansi, u8"café", u8"café"},                                // in code page 1252
      {ansi, u8"mān", shortMan.substr(0, shortMan.size() - 3)},  // best fit would give "man"
      {ansi, u8"日本", "<refused>"},                             // no such file
      {unicode, u8"mān", u8"mān"},
      {unicode, u8"日本", u8"日本"},
      // UTF-8 cannot hold an unpaired surrogate, and there is no such file
      // (Wine's files cannot have one in their names).
      {unicode, "x\xED\xA0\x80", "<refused>"},
  };
  for (const Case& c : cases) {
    const toolnames::PassedName passed = toolnames::PassToTool(c.ToolPath, c.Field, ".qb", NameUse::ReadOnly);
    EXPECT_EQ(passed.Refused ? std::string("<refused>") : passed.Text, c.Passed) << c.Field;
  }
}

// A line typed into the input line with an unpaired surrogate (an edit
// control takes any 16-bit unit) reaches the tool as U+FFFD in UTF-8, as
// the log shows it: never the surrogate's own bytes, ED A0 80.
TEST_F(UnicodeTest, TheInputLineSendsAnUnpairedSurrogateAsAReplacementCharacter) {
  CopyDemo("level1.qb");
  UseInputTool("ask");
  Open();
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  ShowTab(1);
  Click(ctl::decompileButton);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return NewLog().find("Overwrite? [y/N] ") != std::string::npos; }, 10000))
      << NewLog();
  TypeText(C(ctl::inputLine), "\xED\xA0\x80" "b");  // U+D800 alone, then b
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return Text(ctl::inputLine) == "\xED\xA0\x80" "b"; }, 5000));
  PostMessageW(C(ctl::inputLine), WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "answer: \xEF\xBF\xBD" "b\r\n");
  EXPECT_NE(NewLog().find("Overwrite? [y/N] \xEF\xBF\xBD" "b\r"), std::string::npos) << NewLog();
}

}  // namespace

}  // namespace tolvane
