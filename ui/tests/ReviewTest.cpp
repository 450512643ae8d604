// Before a Decompile replaces a text the user edited, in the real window
// under Wine with the real qarn.exe: the question's Show Differences opens
// the differences dialog, F7 and Shift+F7 (real key presses) go through the
// changes, and the question's answers, Keep Mine and Save among them, do
// what they say.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/Base.h"
#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

class ReviewTest : public JobsFixture {
 protected:
  // level1.qb decompiled (13 lines), and the user's edit of it: line 2
  // changed, line 7 removed, a line added after line 11: three changes,
  // at rows 1, 6 and 11 (from 0) of the side-by-side view.
  void SetUpScripts() {
    CopyDemo("qarn.exe");
    CopyDemo("level1.qb");
    plain_ = RunAndCapture("qarn.exe -d level1.qb", dir_.Path());
    std::vector<std::string> lines = Lines(plain_);
    ASSERT_GE(lines.size(), 12u);
    lines[1] += " -- mine";
    lines.insert(lines.begin() + 11, "my own line");
    lines.erase(lines.begin() + 6);
    edited_ = Joined(lines);
    dir_.Write("level1.txt", edited_);
  }
  void Decompile() {
    SetField(ctl::qbNameField, "level1");
    SetField(ctl::txtNameField, "level1");
    ShowTab(1);
    Mark();
    Click(ctl::decompileButton);
    WaitStatus(" Done.");
  }
  std::string plain_, edited_;
};

// What the test's hand saw of the dialogs, from a thread of its own (the
// window's thread runs the dialogs' loops meanwhile).
struct Seen {
  std::vector<std::string> ChangeTexts;  // the line under the texts, after each key
  std::vector<bool> ChangeInSight;       // whether the view showed the change gone to
  std::string LeftHeading, RightHeading;
  bool QuestionBackAfterClose = false;
  std::string Failure;
};

HWND Question(DWORD Pid) {
  return FindShown(Pid, [](HWND Hwnd) { return GetDlgItem(Hwnd, ReplaceDialog::kShowDifferences) != nullptr; });
}

// Presses Show Differences, goes through the changes with F7 and Shift+F7,
// closes the differences and answers No.
void Review(Seen& Out) {
  const DWORD pid = GetCurrentProcessId();
  HWND question = nullptr;
  if (!PollUntil([&] { return (question = Question(pid)) != nullptr; }, 20000)) {
    Out.Failure = "no question";
    return;
  }
  HWND differences = ShowDifferences(question);
  if (!differences) {
    Out.Failure = "no differences dialog in front";
    return;
  }
  HWND text = GetDlgItem(differences, DiffDialog::kChangeText), view = GetDlgItem(differences, DiffDialog::kView);
  Out.LeftHeading = WindowText(GetDlgItem(differences, DiffDialog::kLeftHeading));
  Out.RightHeading = WindowText(GetDlgItem(differences, DiffDialog::kRightHeading));
  Out.ChangeTexts.push_back(WindowText(text));
  // The rows of each change (the edit above): 1, 6 and 11 from 0.
  const int changeRows[] = {1, 6, 11};
  const struct {
    bool Shift;
    int Change;  // gone to, from 0
  } presses[] = {{false, 0}, {false, 1}, {false, 2}, {false, 2}, {true, 1}};
  for (const auto& press : presses) {
    const std::string before = WindowText(text);
    const std::string wanted = "Change " + std::to_string(press.Change + 1) + " of 3";
    if (wanted == before) {
      if (!PressRealKeyHandled(differences, VK_F7, press.Shift)) Out.Failure = "F7 at the last change not taken";
    } else {
      PressRealKey(VK_F7, press.Shift);
      PollUntil([&] { return WindowText(text) == wanted; }, 3000);
    }
    Out.ChangeTexts.push_back(WindowText(text));
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_POS | SIF_PAGE;
    GetScrollInfo(view, SB_VERT, &bar);
    const int row = changeRows[press.Change];
    Out.ChangeInSight.push_back(bar.nPos <= row && row < bar.nPos + static_cast<int>(bar.nPage));
  }
  PostMessageW(differences, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  Out.QuestionBackAfterClose = PollUntil([&] { return !IsWindow(differences) && IsWindowEnabled(question); });
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

// Show Differences from the question over an edited text: the dialog counts
// three changes, F7 goes to each in turn (and stays at the last), Shift+F7
// goes back; closing it comes back to the question, and No keeps the file.
TEST_F(ReviewTest, ShowDifferencesGoesThroughTheChangesAndNoKeepsTheFile) {
  SetUpScripts();
  Open();
  boxes_.Pause(true);
  Seen seen;
  std::thread hand([&seen] { Review(seen); });
  Decompile();
  hand.join();
  ASSERT_EQ(seen.Failure, "");
  EXPECT_EQ(seen.ChangeTexts, (std::vector<std::string>{"3 changes", "Change 1 of 3", "Change 2 of 3", "Change 3 of 3",
                                                         "Change 3 of 3", "Change 2 of 3"}));
  EXPECT_EQ(seen.ChangeInSight, (std::vector<bool>{true, true, true, true, true}));
  EXPECT_EQ(seen.LeftHeading, "level1.txt");
  EXPECT_EQ(seen.RightHeading, "What level1.qb decompiles to");
  EXPECT_TRUE(seen.QuestionBackAfterClose);
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), edited_);
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " level1.txt kept; the decompiled text was not written.")) << NewLog();
  EXPECT_TRUE(TemporaryFiles().empty());
}

// The question as the box asked it, with its new buttons; Keep Mine and
// Save keeps the user's text and puts the decompiled one beside it.
TEST_F(ReviewTest, KeepMineAndSaveWritesTheDecompiledTextBeside) {
  SetUpScripts();
  Open();
  boxes_.AnswerWith(ReplaceDialog::kKeepAndSave);
  Decompile();
  const std::vector<SeenBox> seen = boxes_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Text, "level1.txt differs from what level1.qb decompiles to. Replace it?");
  EXPECT_EQ(seen[0].Title, "Tolvane");
  EXPECT_TRUE(seen[0].HasIcon);
  EXPECT_TRUE(seen[0].OwnerIsForm);
  EXPECT_TRUE(seen[0].OwnerDisabled);
  EXPECT_EQ(seen[0].Buttons, (std::vector<std::string>{"&Yes", "&No", "&Show Differences...",
                                                        "&Keep Mine and Save the Decompiled Text as level1.decompiled.txt"}));
  EXPECT_EQ(seen[0].DefaultButton, "&No");
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), edited_);
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.decompiled.txt")), plain_);
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " level1.txt kept; the decompiled text was saved as level1.decompiled.txt."))
      << NewLog();
  EXPECT_EQ(Status(), " Done.");
  EXPECT_TRUE(TemporaryFiles().empty());
}

}  // namespace

}  // namespace tolvane
