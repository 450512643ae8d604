// Contents on the UnPack page in the real window under Wine with the real
// qarn.exe: the archive's listing as a table in the log whose names are
// links that pick the unpacked script, and output that is no listing shown
// as it came.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <string>

#include "base/Base.h"
#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

class ContentsTest : public JobsFixture {
 protected:
  // Where Text first stands in the box, in its units; -1 when nowhere.
  LONG At(const std::string& Text) const {
    const std::string log = Log();
    const std::size_t at = log.find(Text);
    return at == std::string::npos ? -1 : static_cast<LONG>(utf8::ToUtf16(log.substr(0, at)).size());
  }
  bool Underlined(LONG Position) const { return LogUnderlinedAt(C(ctl::logBox), Position); }
  // A click of the mouse on the box's character at Position.
  void ClickLogAt(LONG Position) {
    HWND box = C(ctl::logBox);
    POINTL point{};
    SendMessageW(box, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), Position);
    ClickAt(box, POINT{point.x + 2, point.y + 2});
    Settle(form_.get());
  }
  std::string Picked() const {
    const LRESULT index = SendMessageW(C(ctl::fileList), LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? std::string() : ListItems(C(ctl::fileList)).at(static_cast<std::size_t>(index));
  }
};

// An archive of three scripts, one of them unpacked: the table (first line,
// header, a row each, aligned), the names underlined, the red time line; a
// click on an unpacked one's name picks it in the list and fills the name
// fields, Enter on the line of another too; one whose script is not in the
// folder says so in the status bar and picks nothing.
TEST_F(ContentsTest, TheTableOfAnArchivesScriptsWhoseNamesPickThem) {
  TempDir source;
  const std::string names[] = {"intro", "my level", "m\xC4\x81n"};
  std::string packed;
  for (const std::string& name : names) {
    source.Write(name + ".txt", "say hi\n");
    DWORD code = 1;
    RunAndCapture("\"" + ExeDir() + "\\qarn.exe\" -c \"" + name + ".txt\"", source.Path(), &code);
    ASSERT_EQ(code, 0u) << name;
    packed += " \"" + name + ".qb\"";
  }
  DWORD code = 1;
  RunAndCapture("\"" + ExeDir() + "\\qarn.exe\" -p c mods.prx" + packed, source.Path(), &code);
  ASSERT_EQ(code, 0u);
  CopyIn(source.File("mods.prx"), "mods.prx");
  CopyIn(source.File("intro.qb"), "intro.qb");
  CopyIn(source.File("m\xC4\x81n.qb"), "m\xC4\x81n.qb");
  Open();
  SetField(ctl::archiveField, "mods.prx");
  ShowTab(3);

  RunJob(ctl::contentsButton, " Running Contents query...");
  EXPECT_TRUE(IsTimeLine(started_, " Contents mods.prx")) << started_;
  ExpectOutputThenTimeLine(
      "mods.prx: 3 scripts\r"
      "  Name         Bytes  Lines\r"
      "  intro.qb        35      1\r"
      "  my level.qb     35      1\r"
      "  m\xC4\x81n.qb          35      1\r");
  EXPECT_EQ(SavedTool(), "qarn.exe");
  for (const char* name : {"intro.qb", "my level.qb", "m\xC4\x81n.qb"}) {
    const LONG at = At(std::string("  ") + name + "  ");
    ASSERT_GE(at, 0) << name;
    EXPECT_TRUE(Underlined(at + 2) && Underlined(at + 1 + static_cast<LONG>(utf8::ToUtf16(name).size()))) << name;
    EXPECT_FALSE(Underlined(at + 2 + static_cast<LONG>(utf8::ToUtf16(name).size()))) << name;
  }
  EXPECT_FALSE(Underlined(At("  Name") + 2));
  EXPECT_EQ(Picked(), "");

  ClickLogAt(At("  intro.qb") + 4);
  EXPECT_EQ(Picked(), "intro");
  EXPECT_EQ(Text(ctl::qbNameField), "intro");
  EXPECT_EQ(Text(ctl::txtNameField), "intro");
  EXPECT_EQ(SendMessageW(C(ctl::jobTabs), TCM_GETCURSEL, 0, 0), 3);  // the UnPack page stays

  ClickLogAt(At("  my level.qb") + 5);
  EXPECT_EQ(Status(), " my level.qb is not in this folder.");
  EXPECT_EQ(Picked(), "intro");
  EXPECT_EQ(Text(ctl::qbNameField), "intro");

  // Enter with the caret on a row's line, as on an error line.
  const LONG man = At("  m\xC4\x81n.qb") + 12;
  SendMessageW(C(ctl::logBox), EM_SETSEL, man, man);
  SetFocus(C(ctl::logBox));
  PressKey(form_.get(), C(ctl::logBox), VK_RETURN);
  EXPECT_EQ(Picked(), "m\xC4\x81n");
  EXPECT_EQ(Text(ctl::qbNameField), "m\xC4\x81n");
  EXPECT_TRUE(boxes_.Seen().empty());
}

// A listing that does not come (no such archive): the tool's line as it
// came, in black, and the job's failure; an empty field runs nothing.
TEST_F(ContentsTest, OutputThatIsNoListingIsShownAsItCame) {
  Open();
  SetField(ctl::archiveField, "missing.prx");
  ShowTab(3);
  RunJob(ctl::contentsButton, " Running Contents query...", " Failed.");
  ExpectOutputThenTimeLine("qarn: missing.prx: cannot open: no such file\r", " failed, exit code 2.");

  SetField(ctl::archiveField, "");
  Mark();
  Click(ctl::contentsButton);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !boxes_.Seen().empty(); }, 5000));
  EXPECT_EQ(boxes_.Seen()[0].Text, "No archive to list");
  EXPECT_EQ(NewLog(), "");
}

}  // namespace

}  // namespace tolvane
