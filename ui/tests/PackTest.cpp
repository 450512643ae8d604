// The Pack in the real window under Wine with the real qarn.exe: the whole
// round trip of a modder's work in one window, a Pack of more names than a
// command line holds, and an existing archive that is replaced only on Yes,
// the old one to the Recycle Bin.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

class PackTest : public JobsFixture {
 protected:
  void Choose(int Id) { PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(Id, 0), 0); }

  // Runs the tool in Dir as a user at a console would.
  std::string Qarn(const std::string& Arguments, const std::string& Dir, DWORD* Code = nullptr) {
    return RunAndCapture("\"" + DemoDir() + "\\qarn.exe\" " + Arguments, Dir, Code);
  }

  // The archive's entries by name, as qarn extracts them into a folder of their own.
  std::map<std::string, std::string> Extracted(const std::string& Archive) {
    TempDir out;
    DWORD code = 1;
    const std::string said = Qarn("-p x \"" + Archive + "\"", out.Path(), &code);
    EXPECT_EQ(code, 0u) << said;
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAW data;
    const UniqueFind find(FindFirstFileW(Widen(out.File("*")).c_str(), &data));
    if (find) {
      do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          files[Narrow(data.cFileName)] = ReadFileBytes(out.File(Narrow(data.cFileName)));
      } while (FindNextFileW(find.get(), &data));
    }
    return files;
  }

  // Compiled scripts of the folder by name.
  std::map<std::string, std::string> Scripts(const std::vector<std::string>& Names) const {
    std::map<std::string, std::string> files;
    for (const std::string& name : Names) files[name] = ReadFileBytes(dir_.File(name));
    return files;
  }

  // A Pack from the Pack page (its field as given), to its end.
  void Pack(const char* EndStatus = " Done.", int TimeoutMs = 20000) {
    ShowTab(4);
    Mark();
    Click(ctl::packButton);
    EXPECT_TRUE(WaitStatus(EndStatus, TimeoutMs)) << NewLog();
  }

  UnixTrash trash_;
};

// Unpack an archive of 40 scripts, Decompile All, change 3 texts, Compile
// All, Pack, Unpack into an empty folder: the 40 scripts come out as they
// were compiled, the 37 untouched ones as the first archive had them; the
// 3 old NAME.qb the Compile All changed and the first archive are in the
// Recycle Bin, and nothing else.
TEST_F(PackTest, TheRoundTripOfFortyScriptsInOneWindow) {
  TempDir source;
  std::string names;
  for (int i = 1; i <= 40; ++i) {
    const std::string name = "level" + std::to_string(i);
    source.Write(name + ".txt", "script " + std::to_string(i) + "\r\nsay \"hello\"\r\nend\r\n");
    DWORD code = 1;
    Qarn("-c " + name + ".txt", source.Path(), &code);
    ASSERT_EQ(code, 0u) << name;
    names += " " + name + ".qb";
  }
  DWORD code = 1;
  Qarn("-p c first.prx" + names, source.Path(), &code);
  ASSERT_EQ(code, 0u);
  const std::string first = ReadFileBytes(source.File("first.prx"));
  const std::map<std::string, std::string> firstScripts = Extracted(source.File("first.prx"));
  ASSERT_EQ(firstScripts.size(), 40u);
  CopyDemo("qarn.exe");
  CopyIn(source.File("first.prx"), "qb_scripts.prx");
  boxes_.AnswerWith(IDYES);
  Open();

  ShowTab(3);
  Click(ctl::unpackButton);
  ASSERT_TRUE(WaitDone());
  ASSERT_EQ(ListItems(C(ctl::fileList)).size(), 40u);
  ShowTab(1);
  Choose(menu::decompileAll);
  ASSERT_TRUE(WaitStatus(" Done.", 60000));
  const char* const edited[] = {"level3", "level17", "level40"};
  for (const char* name : edited) {
    const std::string text = ReadFileBytes(dir_.File(std::string(name) + ".txt"));
    ASSERT_FALSE(text.empty()) << name;
    dir_.Write(std::string(name) + ".txt", text + "edited\r\n");
  }
  ShowTab(2);
  Choose(menu::compileAll);
  ASSERT_TRUE(WaitStatus(" Done.", 60000));
  std::vector<std::string> qbNames;
  for (const auto& [name, bytes] : firstScripts) qbNames.push_back(name);
  const std::map<std::string, std::string> compiled = Scripts(qbNames);
  // The old NAME.qb of each changed script is in the Recycle Bin, and only those.
  if (trash_.Present()) {
    for (const char* name : edited) {
      const std::string qb = std::string(name) + ".qb";
      EXPECT_EQ(trash_.TakeBack(dir_.UnixPath() + "/" + qb), firstScripts.at(qb)) << qb << " not in the Recycle Bin";
    }
    EXPECT_EQ(trash_.TakeBack(dir_.UnixPath() + "/level1.qb"), std::nullopt) << "an identical level1.qb recycled";
  }

  // The list shows the texts now: the Pack takes the folder's .qb files.
  const std::size_t boxesBefore = boxes_.Seen().size();
  Pack();
  const std::vector<SeenBox> seen = boxes_.Seen();
  ASSERT_EQ(seen.size(), boxesBefore + 1);
  EXPECT_EQ(seen.back().Text, "qb_scripts.prx exists. Replace it with the 40 listed scripts?");
  EXPECT_NE(seen.back().DefaultButton.find("No"), std::string::npos) << seen.back().DefaultButton;
  EXPECT_NE(NewLog().find(" Pack 40 scripts -> qb_scripts.prx\r"), std::string::npos) << NewLog();
  EXPECT_TRUE(TemporaryFiles().empty());

  const std::map<std::string, std::string> packed = Extracted(dir_.File("qb_scripts.prx"));
  EXPECT_EQ(packed, compiled);
  std::size_t untouched = 0;
  for (const auto& [name, bytes] : packed) {
    bool edit = false;
    for (const char* e : edited) edit = edit || name == std::string(e) + ".qb";
    if (edit) {
      EXPECT_NE(bytes, firstScripts.at(name)) << name;
    } else {
      EXPECT_EQ(bytes, firstScripts.at(name)) << name;
      ++untouched;
    }
  }
  EXPECT_EQ(untouched, 37u);
  if (trash_.Present()) {
    EXPECT_EQ(trash_.TakeBack(dir_.UnixPath() + "/qb_scripts.prx"), first) << "not in the Recycle Bin";
  }
}

// 2,000 scripts with names of 100 characters and more: some 230,000
// characters of names, seven times what a command line holds. The job gives
// qarn a list file and every script is packed under its own name; a tool
// that offers no list file is refused with the count, and nothing runs.
TEST_F(PackTest, TwoThousandLongNamesGoInAListFile) {
  TempDir source;
  source.Write("one.txt", "one line\r\n");
  DWORD code = 1;
  Qarn("-c one.txt", source.Path(), &code);
  ASSERT_EQ(code, 0u);
  const std::string script = ReadFileBytes(source.File("one.qb"));
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    std::string name = "a rather long script name for a level of the game, number " + std::to_string(i) +
                       ", with its own words (\xC3\xA9t\xC3\xA9) & more";
    if (i == 7) name = "@" + name;
    name += ".qb";
    names.push_back(name);
    ASSERT_TRUE(CopyFileW(Widen(source.File("one.qb")).c_str(), Widen(dir_.File(name)).c_str(), FALSE)) << name;
  }
  CopyDemo("qarn.exe");
  Open();
  ASSERT_EQ(ListItems(C(ctl::fileList)).size(), 2000u);
  Pack(" Done.", 120000);
  EXPECT_NE(NewLog().find(" Pack 2,000 scripts -> qb_scripts.prx\r"), std::string::npos) << NewLog().substr(0, 400);
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()))) << LastLine(NewLog());
  EXPECT_TRUE(TemporaryFiles().empty());
  const std::map<std::string, std::string> packed = Extracted(dir_.File("qb_scripts.prx"));
  ASSERT_EQ(packed.size(), 2000u);
  for (const std::string& name : names) EXPECT_EQ(packed.count(name), 1u) << name;

  // A batch-file tool whose usage names no list file (named with its folder:
  // a bare name found only in the folder would ask first).
  dir_.Write("plain.bat", "@echo plain tool 1.0: qarn -p c ARCHIVE FILE.qb...\r\n");
  SetField(ctl::toolField, ".\\plain.bat");
  SetField(ctl::packArchiveField, "other.prx");
  const std::size_t boxesBefore = boxes_.Seen().size();
  ShowTab(4);
  Click(ctl::packButton);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return boxes_.Seen().size() > boxesBefore; }, 20000));
  const std::string refusal = boxes_.Seen().back().Text;
  EXPECT_EQ(refusal.find("The 2,000 listed scripts do not fit on one command line ("), 0u) << refusal;
  EXPECT_NE(refusal.find(" characters, at most 8,191), and .\\plain.bat takes no list file (@LIST). Nothing was run."),
            std::string::npos)
      << refusal;
  EXPECT_FALSE(dir_.Exists("other.prx"));
  EXPECT_TRUE(TemporaryFiles().empty());
}

// An archive that would change is asked about once, No the default: No keeps
// it byte for byte, Yes replaces it and the old one goes to the Recycle Bin;
// an archive that would come out the same asks nothing and is not touched.
// The filter applies: the Pack takes what the list shows.
TEST_F(PackTest, AnExistingArchiveIsReplacedOnlyOnYes) {
  for (const char* name : {"level_a", "level_b", "@level_c", "other"}) {
    dir_.Write(std::string(name) + ".txt", std::string(name) + "\r\n");
    DWORD code = 1;
    Qarn(std::string("-c \"") + name + ".txt\"", dir_.Path(), &code);
    ASSERT_EQ(code, 0u) << name;
    dir_.Remove(std::string(name) + ".txt");
  }
  DWORD code = 1;
  Qarn("-p c qb_scripts.prx level_a.qb", dir_.Path(), &code);
  ASSERT_EQ(code, 0u);
  const std::string old = ReadFileBytes(dir_.File("qb_scripts.prx"));
  CopyDemo("qarn.exe");
  Open();
  SetField(ctl::filterField, "level");  // "other" is not listed, and not packed
  ASSERT_EQ(ListItems(C(ctl::fileList)).size(), 3u);
  struct Case {
    const char* Name;
    int Answer;
    bool Asked;
    const char* Ending;
  };
  const Case cases[] = {
      {"No", IDNO, true, " qb_scripts.prx kept; nothing was packed."},
      {"Yes", IDYES, true, " complete."},
      {"the same again", IDYES, false, " complete."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t boxesBefore = boxes_.Seen().size();
    boxes_.AnswerWith(c.Answer);
    const std::string before = ReadFileBytes(dir_.File("qb_scripts.prx"));
    Pack();
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), boxesBefore + (c.Asked ? 1 : 0));
    if (c.Asked) {
      EXPECT_EQ(seen.back().Text, "qb_scripts.prx exists. Replace it with the 3 listed scripts?");
      EXPECT_NE(seen.back().DefaultButton.find("No"), std::string::npos);
    }
    EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), c.Ending)) << NewLog();
    EXPECT_TRUE(TemporaryFiles().empty());
    const std::string after = ReadFileBytes(dir_.File("qb_scripts.prx"));
    if (c.Answer == IDNO) {
      EXPECT_EQ(after, old);
    }
    if (c.Answer == IDYES) {
      const std::map<std::string, std::string> packed = Extracted(dir_.File("qb_scripts.prx"));
      EXPECT_EQ(packed.size(), 3u);
      EXPECT_EQ(packed.count("@level_c.qb"), 1u);
      EXPECT_EQ(packed.count("other.qb"), 0u);
    }
    if (c.Answer == IDYES && trash_.Present()) {
      EXPECT_EQ(trash_.TakeBack(dir_.UnixPath() + "/qb_scripts.prx"),
                c.Asked ? std::optional<std::string>(before) : std::nullopt);
    }
  }
}

}  // namespace

}  // namespace tolvane
