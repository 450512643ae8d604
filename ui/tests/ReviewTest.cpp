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

#include "Base.h"
#include "JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

// The lines of Text (LF ends, as qarn writes them), and back.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < Text.size();) {
    const std::size_t end = Text.find('\n', at);
    lines.push_back(Text.substr(at, end - at));
    at = end == std::string::npos ? Text.size() : end + 1;
  }
  return lines;
}
std::string Joined(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\n";
  return text;
}

// Waits up to TimeoutMs for Done, polling.
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 10000) {
  for (int waited = 0; waited < TimeoutMs; waited += 20) {
    if (Done()) return true;
    Sleep(20);
  }
  return Done();
}

// A key pressed and let go as the keyboard does it (with Shift held when asked).
void PressRealKey(WORD Key, bool Shift = false) {
  std::vector<INPUT> keys;
  auto key = [&keys](WORD Vk, bool Up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = Vk;
    input.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(input);
  };
  if (Shift) key(VK_SHIFT, false);
  key(Key, false);
  key(Key, true);
  if (Shift) key(VK_SHIFT, true);
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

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
    SetField(ctl::Text1, "level1");
    SetField(ctl::Text2, "level1");
    ShowTab(1);
    Mark();
    Click(ctl::Command1);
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
  if (!WaitFor([&] { return (question = Question(pid)) != nullptr; }, 20000)) {
    Out.Failure = "no question";
    return;
  }
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(ReplaceDialog::kShowDifferences, BN_CLICKED), 0);
  HWND differences = nullptr;
  if (!WaitFor([&] {
        differences = FindShown(pid, [](HWND Hwnd) { return WindowText(Hwnd) == DiffDialog::kTitle; });
        return differences != nullptr && GetForegroundWindow() == differences;
      })) {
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
    PressRealKey(VK_F7, press.Shift);
    const std::string wanted = "Change " + std::to_string(press.Change + 1) + " of 3";
    if (wanted == before)
      Sleep(300);  // a key that changes nothing: its time to do nothing
    else
      WaitFor([&] { return WindowText(text) == wanted; }, 3000);
    Out.ChangeTexts.push_back(WindowText(text));
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_POS | SIF_PAGE;
    GetScrollInfo(view, SB_VERT, &bar);
    const int row = changeRows[press.Change];
    Out.ChangeInSight.push_back(bar.nPos <= row && row < bar.nPos + static_cast<int>(bar.nPage));
  }
  PostMessageW(differences, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  Out.QuestionBackAfterClose = WaitFor([&] { return !IsWindow(differences) && IsWindowEnabled(question); });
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
