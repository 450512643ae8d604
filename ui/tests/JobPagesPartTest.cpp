// The job pages part on its own, in a bare window (BareForm.h) wired to
// recorders: pages and the file list's options select each other once, a
// pick fills the option's name field with the txt field following, and each
// page's button is the one Enter and a double-click press.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tests/support/BareForm.h"
#include "ui/parts/FormParts.h"
#include "ui/tests/support/FormTestSupport.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

class JobPagesPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JobPagesPart::Wiring wires;
    wires.SelectOption = [this](int Id) { options_.push_back(Id); };
    wires.CompileChosen = [this] { return compile_; };
    wires.PressJobButton = [this](int Id) { pressed_.push_back(Id); };
    part_.Attach(form_.Hwnd(), std::move(wires));
  }

  std::string Text(int Id) const { return formtest::WindowText(form_.Control(Id)); }
  void Type(int Id, const std::string& Text) {
    SetWindowTextA(form_.Control(Id), Text.c_str());
    if (Id == ctl::qbNameField) part_.OnQbNameChanged();
    if (Id == ctl::txtNameField) part_.OnTxtNameChanged();
  }
  bool Shown(int Frame) const { return (GetWindowLongW(form_.Control(Frame), GWL_STYLE) & WS_VISIBLE) != 0; }

  formtest::BareForm form_;
  JobPagesPart part_;
  std::vector<int> options_;
  std::vector<int> pressed_;
  bool compile_ = false;
};

TEST_F(JobPagesPartTest, APageShowsAloneAndSelectsItsOptionOnlyWhenItChanges) {
  part_.SelectPage(3);
  EXPECT_EQ(part_.SelectedPage(), 3);
  EXPECT_TRUE(Shown(ctl::compilePage));
  for (int other : {ctl::exePage, ctl::decompilePage, ctl::unpackPage}) EXPECT_FALSE(Shown(other)) << other;
  part_.SelectPage(3);
  part_.SelectPage(4);
  part_.SelectPage(2);
  EXPECT_EQ(options_, (std::vector<int>{ctl::txtOption, ctl::qbOption}));
}

TEST_F(JobPagesPartTest, APickFillsTheOptionsFieldAndTheTxtFieldFollowsUntilTyped) {
  part_.FillNameFields("a.qb.qb");
  EXPECT_EQ(Text(ctl::qbNameField), "a.qb.qb");
  EXPECT_EQ(Text(ctl::txtNameField), "a.qb");
  Type(ctl::txtNameField, "mine");
  Type(ctl::qbNameField, "level2");
  EXPECT_EQ(Text(ctl::txtNameField), "mine");
  part_.FillNameFields("level1.qb");  // the next pick: it follows again
  EXPECT_EQ(Text(ctl::qbNameField), "level1");
  EXPECT_EQ(Text(ctl::txtNameField), "level1");

  compile_ = true;
  part_.FillNameFields("notes.txt");
  EXPECT_EQ(Text(ctl::compileNameField), "notes");
  EXPECT_EQ(Text(ctl::qbNameField), "level1");
}

TEST_F(JobPagesPartTest, EachPagesButtonIsTheOneEnterAndADoubleClickPress) {
  EXPECT_EQ(part_.DefaultButtonOf(form_.Control(ctl::decompileOption)), ctl::decompileButton);
  EXPECT_EQ(part_.DefaultButtonOf(form_.Control(ctl::txtNameField)), ctl::decompileButton);
  EXPECT_EQ(part_.DefaultButtonOf(form_.Control(ctl::compileNameField)), ctl::compileButton);
  EXPECT_EQ(part_.DefaultButtonOf(form_.Control(ctl::archiveField)), ctl::unpackButton);
  EXPECT_EQ(part_.DefaultButtonOf(form_.Control(ctl::toolField)), 0);  // the "Exe" page has none
  EXPECT_EQ(part_.DefaultButtonOf(form_.Control(ctl::fileList)), 0);
  for (int page : {1, 2, 3, 4}) {
    part_.SelectPage(page);
    part_.RunPageJob();
  }
  EXPECT_EQ(pressed_, (std::vector<int>{ctl::decompileButton, ctl::compileButton, ctl::unpackButton}));
}

}  // namespace

}  // namespace tolvane
