// What the user looks over at a Decompile All's end, in the real window
// under Wine with the real qarn.exe: the one question's Show Differences
// lists the files whose texts differ, a file chosen in the list (a real key
// press) shows its texts and F7 goes through its changes and on to the next
// file's; the answer stays one for all. And the input line's caption, which
// names the job an answer goes to, is as wide as that name needs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/Base.h"
#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

class BatchReviewTest : public JobsFixture {
 protected:
  void Choose(int Id) { PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(Id, 0), 0); }
  bool SummaryShown() const { return NewLog().find(" Decompile All: ") != std::string::npos; }
};

// What the test's hand saw, from a thread of its own (the window's thread
// runs the dialogs' loops meanwhile).
struct Seen {
  std::string Question;
  std::vector<std::string> Buttons;
  std::vector<std::string> Files;  // the differences' list
  std::vector<std::string> Shown;  // after each step: the selected file, the left heading, the line under the texts
  bool ChangeInSight = false;      // the second file's change, once F7 went to it
  bool QuestionBackAfterClose = false;
  std::string Failure;
};

std::string Selected(HWND List) {
  const LRESULT at = SendMessageW(List, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return "<none>";
  std::wstring item(static_cast<std::size_t>(SendMessageW(List, LB_GETTEXTLEN, at, 0)), L'\0');
  SendMessageW(List, LB_GETTEXT, at, reinterpret_cast<LPARAM>(item.data()));
  return Narrow(item);
}

std::vector<std::string> Buttons(HWND Dialog) {
  std::vector<std::string> buttons;
  for (HWND child = GetWindow(Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[16] = L"";
    GetClassNameW(child, kind, 16);
    if (lstrcmpiW(kind, L"Button") == 0) buttons.push_back(WindowText(child));
  }
  return buttons;
}

// Opens the differences from the batch's question, chooses the second file
// with Down in the list, goes to its change with F7 and on with F7 to the
// third file's first, closes the differences and answers No.
void Review(Seen& Out) {
  const DWORD pid = GetCurrentProcessId();
  HWND question = nullptr;
  if (!PollUntil(
          [&] {
            question =
                FindShown(pid, [](HWND Hwnd) { return GetDlgItem(Hwnd, ReplaceDialog::kShowDifferences) != nullptr; });
            return question != nullptr;
          },
          60000)) {
    Out.Failure = "no question";
    return;
  }
  Out.Question = WindowText(GetDlgItem(question, 0xFFFF));
  Out.Buttons = Buttons(question);
  HWND differences = ShowDifferences(question);
  if (!differences) {
    Out.Failure = "no differences dialog in front";
    return;
  }
  HWND list = GetDlgItem(differences, DiffDialog::kFiles), text = GetDlgItem(differences, DiffDialog::kChangeText),
       view = GetDlgItem(differences, DiffDialog::kView), left = GetDlgItem(differences, DiffDialog::kLeftHeading);
  // The list has the keyboard (asked of the dialog's thread: GetFocus reads this one's).
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (!list || !GetGUIThreadInfo(GetWindowThreadProcessId(differences, nullptr), &gui) || gui.hwndFocus != list) {
    Out.Failure = "the list has no focus";
    return;
  }
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring item(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    Out.Files.push_back(Narrow(item));
  }
  auto shown = [&] { return Selected(list) + " | " + WindowText(left) + " | " + WindowText(text); };
  Out.Shown.push_back(shown());
  // Each step and what it shows once done.
  const struct {
    WORD Key;
    const char* Wanted;
  } steps[] = {{VK_DOWN, "b.txt (1 change) | b.txt | 1 change"},
               {VK_F7, "b.txt (1 change) | b.txt | Change 1 of 1"},
               {VK_F7, "d.txt (2 changes) | d.txt | Change 1 of 2"}};
  for (const auto& step : steps) {
    PressRealKey(step.Key);
    PollUntil([&] { return shown() == step.Wanted; }, 3000);
    Out.Shown.push_back(shown());
    if (Out.Shown.size() == 3) {
      SCROLLINFO bar{};
      bar.cbSize = sizeof bar;
      bar.fMask = SIF_POS | SIF_PAGE;
      GetScrollInfo(view, SB_VERT, &bar);
      const int row = 4;  // b.txt's edited line
      Out.ChangeInSight = bar.nPos <= row && row < bar.nPos + static_cast<int>(bar.nPage);
    }
  }
  PostMessageW(differences, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  Out.QuestionBackAfterClose = PollUntil([&] { return !IsWindow(differences) && IsWindowEnabled(question); });
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

// Four scripts, three of whose texts the user edited (a: one line changed;
// b: its fifth line; d: a line removed and one added): the end question's
// differences list the three in the list's order with their counts, Down
// shows b's texts, F7 goes to its change and, at its last, on to d's first;
// closing them comes back to the question, and No keeps all three byte for
// byte and leaves no temporary.
TEST_F(BatchReviewTest, TheEndQuestionsDifferencesGoThroughTheFilesAndNoKeepsThem) {
  CopyDemo("qarn.exe");
  for (const char* name : {"a", "b", "c", "d"}) CopyIn(DemoDir() + "\\level1.qb", std::string(name) + ".qb");
  const std::string plain = RunAndCapture("qarn.exe -d a.qb", dir_.Path());
  std::vector<std::string> lines = Lines(plain);
  ASSERT_GE(lines.size(), 12u);
  std::vector<std::string> a = lines, b = lines, d = lines;
  a[1] += " -- mine";
  b[4] += " -- mine";
  d.erase(d.begin() + 2);
  d.insert(d.begin() + 9, "my own line");
  const std::vector<std::pair<std::string, std::string>> edited = {
      {"a.txt", Joined(a)}, {"b.txt", Joined(b)}, {"d.txt", Joined(d)}};
  for (const auto& [name, text] : edited) dir_.Write(name, text);
  SetJobsAtOnce(4);
  Open();
  boxes_.Pause(true);
  Seen seen;
  std::thread hand([&seen] { Review(seen); });
  Choose(menu::decompileAll);
  const bool summary = PumpUntil(
      form_.get(), [&] { return SummaryShown(); }, 90000);
  hand.join();
  ASSERT_TRUE(summary);
  ASSERT_EQ(seen.Failure, "");
  EXPECT_EQ(seen.Question, "3 decompiled texts differ from the existing .txt files. Replace them?");
  EXPECT_EQ(seen.Buttons,
            (std::vector<std::string>{"&Yes", "&No", "&Show Differences...",
                                      "&Keep Mine and Save the Decompiled Texts as NAME.decompiled.txt"}));
  EXPECT_EQ(seen.Files, (std::vector<std::string>{"a.txt (1 change)", "b.txt (1 change)", "d.txt (2 changes)"}));
  EXPECT_EQ(seen.Shown, (std::vector<std::string>{
                            "a.txt (1 change) | a.txt | 1 change", "b.txt (1 change) | b.txt | 1 change",
                            "b.txt (1 change) | b.txt | Change 1 of 1", "d.txt (2 changes) | d.txt | Change 1 of 2"}));
  EXPECT_TRUE(seen.ChangeInSight);
  EXPECT_TRUE(seen.QuestionBackAfterClose);
  for (const auto& [name, text] : edited) EXPECT_EQ(ReadFileBytes(dir_.File(name)), text) << name;
  EXPECT_EQ(ReadFileBytes(dir_.File("c.txt")), plain);
  const std::string log = NewLog();
  EXPECT_NE(log.find(" 3 existing .txt files kept; their decompiled texts were not written.\r"), std::string::npos)
      << log;
  EXPECT_TRUE(IsTimeLine(LastLine(log), " Decompile All: 4 of 4 succeeded.")) << log;
  EXPECT_TRUE(TemporaryFiles().empty());
}

// A job of a long name waits for input: the caption names it whole, the
// line starting after it and still reaching the window's right edge, at
// the design's size and in a window made wider; once it has been answered
// the caption and the line are where the layout table puts them.
TEST_F(BatchReviewTest, TheInputCaptionShowsALongJobsNameWhole) {
  const std::string name = "the_final_castle_level_07";
  UseInputTool("ask");
  dir_.Touch(name + ".qb");
  Open();
  const RECT captionBefore = RectInParent(C(ctl::inputLabel)), lineBefore = RectInParent(C(ctl::inputLine));
  for (const int wider : {0, 300}) {
    SCOPED_TRACE(wider);
    RECT window;
    GetWindowRect(form_->Hwnd(), &window);
    SetWindowPos(form_->Hwnd(), nullptr, 0, 0, window.right - window.left + wider, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    SetField(ctl::qbNameField, name);
    Click(ctl::decompileButton);
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return Text(ctl::inputLabel) == "Input (" + name + "):"; }, 10000))
        << Text(ctl::inputLabel);
    const RECT caption = RectInParent(C(ctl::inputLabel)), line = RectInParent(C(ctl::inputLine));
    RECT client;
    GetClientRect(form_->Hwnd(), &client);
    EXPECT_GE(caption.right - caption.left, TextExtentIn(C(ctl::inputLabel), Widen(Text(ctl::inputLabel))).cx);
    EXPECT_EQ(caption.left, captionBefore.left);
    EXPECT_GE(line.left, caption.right);
    EXPECT_EQ(line.right, client.right);
    EXPECT_EQ(line.top, lineBefore.top);
    SetWindowTextW(C(ctl::inputLine), L"y");
    PostMessageW(C(ctl::inputLine), WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(Text(ctl::inputLabel), "Input:");
    const RECT after = RectInParent(C(ctl::inputLabel)), lineAfter = RectInParent(C(ctl::inputLine));
    EXPECT_EQ(after.right - after.left, captionBefore.right - captionBefore.left);
    EXPECT_EQ(lineAfter.left, lineBefore.left);
    EXPECT_EQ(lineAfter.right, client.right);
    boxes_.AnswerWith(IDYES);  // the second answer replaces the first text
  }
}

}  // namespace

}  // namespace tolvane
