#include "core/jobs/commands/EditorCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

const std::string kFile = "C:\\mods\\my scripts\\level 1 & 100%.txt";

struct LineCase {
  const char* Command;
  std::string File;
  const char* Want;          // the command line, or the start of the refusal after "!"
  const char* Started = "";  // the path the system starts for the program
};

std::ostream& operator<<(std::ostream& Out, const LineCase& C) { return Out << "[" << C.Command << "]"; }

class EditorLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(EditorLines, CarryTheFileAsOneArgument) {
  const LineCase& c = GetParam();
  const EditorStart got = EditorCommandLine(c.Command, c.Started, c.File, 12);
  const std::string want = c.Want;
  if (want[0] == '!') {
    ASSERT_TRUE(got.Refused);
    EXPECT_EQ(got.Refusal.substr(0, want.size() - 1), want.substr(1));
  } else {
    ASSERT_FALSE(got.Refused) << got.Refusal;
    EXPECT_EQ(got.CommandLine, want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EditorLines,
    ::testing::Values(
        // The ready entries.
        LineCase{"\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\"", kFile,
                 "\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n12 \"C:\\mods\\my scripts\\level 1 & 100%.txt\""},
        LineCase{"\"C:\\VS Code\\Code.exe\" -g \"%f:%l\"", kFile,
                 "\"C:\\VS Code\\Code.exe\" -g \"C:\\mods\\my scripts\\level 1 & 100%.txt:12\""},
        LineCase{"\"C:\\Sublime\\sublime_text.exe\" \"%f:%l\"", "C:\\a.txt",
                 "\"C:\\Sublime\\sublime_text.exe\" C:\\a.txt:12"},
        // An unquoted program; %% a percent; a name's own %l stays as it is.
        LineCase{"C:\\ed\\ed.exe +%l %%f %f", "C:\\x %l.txt", "\"C:\\ed\\ed.exe\" +12 %f \"C:\\x %l.txt\""},
        // No %f: the file comes last. Blanks around, a quoted empty word kept.
        LineCase{"  ed.exe  -line %l  ", "C:\\a b.txt", "\"ed.exe\" -line 12 \"C:\\a b.txt\""},
        LineCase{"ed.exe \"\" %f", "C:\\a.txt", "\"ed.exe\" \"\" C:\\a.txt"},
        // The C runtime's rules for the template's own quotes and backslashes.
        LineCase{"ed.exe \"a \\\"q\\\" b\" C:\\dir\\ %f", "C:\\a.txt",
                 "\"ed.exe\" \"a \\\"q\\\" b\" C:\\dir\\ C:\\a.txt"},
        // Refused: names no argument carries, and what a batch file would read again.
        LineCase{"ed.exe %f", "C:\\a\nb.txt",
                 "!C:\\a\nb.txt cannot be given to the editor safely: its name holds a control"},
        LineCase{"C:\\tools\\edit.cmd %f", kFile,
                 "!C:\\mods\\my scripts\\level 1 & 100%.txt cannot be given to the editor safely"},
        LineCase{"C:\\tools\\edit.BAT %f", "C:\\a(1).txt", "!C:\\a(1).txt cannot be given"},
        // A batch file by the name the system starts: its trailing dots and
        // blanks and "::$DATA" off, whether typed so or found so.
        LineCase{"\"C:\\tools\\ed.bat.\" %l \"%f\"", "C:\\x&payload&.txt", "!C:\\x&payload&.txt cannot be given"},
        LineCase{"\"C:\\tools\\ed.bat \" %f", "C:\\x&payload&.txt", "!C:\\x&payload&.txt cannot be given"},
        LineCase{"C:\\tools\\ed.CMD::$DATA %f", "C:\\a|b.txt", "!C:\\a|b.txt cannot be given"},
        LineCase{"ed %f", "C:\\a^b.txt", "!C:\\a^b.txt cannot be given", "C:\\tools\\ed.bat"},
        LineCase{"   ", "C:\\a.txt", "!The editor command names no program"}));

TEST(EditorCommand, ABatchFileTakesAPlainName) {
  const EditorStart got =
      EditorCommandLine("C:\\tools\\edit.cmd %l %f", "C:\\tools\\edit.cmd", "C:\\my mods\\a.txt", 3);
  ASSERT_FALSE(got.Refused);
  EXPECT_EQ(got.CommandLine, "\"C:\\tools\\edit.cmd\" 3 \"C:\\my mods\\a.txt\"");
}

TEST(EditorCommand, WordsAreTheProgramAndTheRuntimesArguments) {
  EXPECT_EQ(EditorWords("\"C:\\Program Files\\x.exe\" -n%l \"%f\""),
            (std::vector<std::string>{"C:\\Program Files\\x.exe", "-n%l", "%f"}));
  EXPECT_EQ(EditorWords("x.exe a\"b c\"d \\\\\"e f\""), (std::vector<std::string>{"x.exe", "ab cd", "\\e f"}));
  EXPECT_TRUE(EditorWords(" \t ").empty());
  EXPECT_EQ(EditorEntry("C:\\N\\notepad++.exe", "-n%l \"%f\""), "\"C:\\N\\notepad++.exe\" -n%l \"%f\"");
}

TEST(EditorCommand, ExplorerSelectsThePickedFile) {
  struct Case {
    const char* Windows;
    const char* Folder;
    const char* File;
    const char* Want;
  };
  const Case cases[] = {
      {"C:\\windows", "C:\\my mods", "level1.qb", "\"C:\\windows\\explorer.exe\" /select,\"C:\\my mods\\level1.qb\""},
      {"C:\\windows\\", "C:\\", "a & b.txt", "\"C:\\windows\\explorer.exe\" /select,\"C:\\a & b.txt\""},
      {"C:\\windows", "C:\\my mods", "", "\"C:\\windows\\explorer.exe\" \"C:\\my mods\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExplorerCommandLine(c.Windows, c.Folder, c.File), c.Want) << c.File;
}

TEST(EditorCommand, NotepadShowsAProgramAsText) {
  EXPECT_EQ(NotepadCommandLine("C:\\windows", "C:\\my mods\\payload & 1.exe"),
            "\"C:\\windows\\notepad.exe\" \"C:\\my mods\\payload & 1.exe\"");
  EXPECT_EQ(NotepadPath("C:\\windows\\"), "C:\\windows\\notepad.exe");
}

}  // namespace

}  // namespace tolvane
