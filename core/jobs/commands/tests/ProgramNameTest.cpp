// Which name the system starts for a path, and which files are programs by
// their names or their first bytes.
#include "core/jobs/commands/ProgramName.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {

namespace {

TEST(ProgramName, TheSystemsTrimIsUndoneBeforeAnyCheck) {
  const struct {
    const char* Path;
    const char* Started;
  } cases[] = {
      {"C:\\x\\ed.bat.", "C:\\x\\ed.bat"},
      {"ed.bat ", "ed.bat"},
      {"C:\\x\\ed.bat. . ..", "C:\\x\\ed.bat"},
      {"C:\\x\\ed.bat::$DATA", "C:\\x\\ed.bat"},
      {"C:\\x\\ed.bat ::$data.", "C:\\x\\ed.bat"},
      {"C:\\x\\ed.bat:$DATA", "C:\\x\\ed.bat:$DATA"},  // a stream named "$DATA", not the file's own
      {"C:\\my mods\\level 1.txt", "C:\\my mods\\level 1.txt"},
      {"C:\\x\\..", "C:\\x\\.."},  // a folder of dots is no name to trim
      {"C:\\x\\ .", "C:\\x\\ ."},
      {"::$DATA", "::$DATA"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StartedName(c.Path), c.Started) << c.Path;
}

TEST(ProgramName, ProgramsAreKnownByExtensionWhateverTheTrim) {
  const std::string pathExt = ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC";
  const struct {
    const char* Path;
    const char* PathExt;
    bool Program;
  } cases[] = {
      {"payload.exe", "", true},
      {"C:\\mods\\payload.BAT", "", true},
      {"payload.exe.", "", true},
      {"payload.cmd ", "", true},
      {"payload.exe::$DATA", "", true},
      {"C:\\x\\short.LNK", "", true},
      {"a.scr", "", true},
      {"a.pif", "", true},
      {"a.cpl", "", true},
      {"a.msi", "", true},
      {"a.ps1", "", true},
      {"a.vbs", "", true},
      {"a.js", "", true},
      {"a.wsf", "", true},
      {"a.hta", "", true},
      {"a.reg", "", true},
      {"a.com", "", true},
      {"a.jse", pathExt.c_str(), true},  // by PATHEXT
      {"a.MSC", pathExt.c_str(), true},
      {"a.jse", "", false},            // not without it
      {"a.tool", ".COM;.TOOL", true},  // the last entry
      {"a.tool", ".COM;;.TOOL;", true},
      {"notes.txt:run.exe", "", true},  // a stream: the shell would take its extension
      {"notes.txt:x", "", true},
      {"C:\\mods\\level1.txt", pathExt.c_str(), false},
      {"C:\\mods.exe\\level1.txt", pathExt.c_str(), false},
      {"C:\\mods\\level1", pathExt.c_str(), false},
      {"a.exe.txt", pathExt.c_str(), false},
      {"a.exex", pathExt.c_str(), false},
      {"a.ex", ".EXE", false},
      {"a.", ".", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProgramName(c.Path, c.PathExt), c.Program) << c.Path << " " << c.PathExt;
}

TEST(ProgramName, ExecutablesAreKnownByTheirFirstBytes) {
  const struct {
    std::string Head;
    bool Program;
  } cases[] = {
      {"MZ\x90\x00", true},  // Windows and DOS
      {"\x7F"
       "ELF",
       true},          // a Unix program, which Wine starts
      {"#!/b", true},  // a Unix script
      {"MZ", true},
      {"mz", false},
      {"M", false},
      {"", false},
      {"one\n", false},
      {"\xEF\xBB\xBFM", false},  // UTF-8's mark
      {"\x7F"
       "EL",
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProgramStart(c.Head), c.Program) << c.Head;
}

}  // namespace

}  // namespace tolvane
