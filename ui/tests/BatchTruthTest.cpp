// What the window says through a batch, under Wine with the real qarn.exe:
// the status bar from the batch's start to its summary, and the one question
// at the end of a Decompile All.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

class BatchTruthTest : public JobsFixture {
 protected:
  void Choose(int Id) { PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(Id, 0), 0); }
  // Copies of the demo's level1.qb as s001.qb .. sNNN.qb.
  void Scripts(int Count) {
    for (int i = 1; i <= Count; ++i) CopyIn(DemoDir() + "\\level1.qb", Name(i) + ".qb");
  }
  static std::string Name(int I) {
    char name[8];
    snprintf(name, sizeof name, "s%03d", I);
    return name;
  }
  bool SummaryShown() const { return NewLog().find(" Decompile All: ") != std::string::npos; }
  static FILETIME Written(const std::string& Path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(Path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
  }
};

// Sampled at every pass of the loop from the batch's start to its summary,
// the bar shows the batch's progress and never " Done." (with one job at a
// time it read " Done." for 46 of 55 readings), at 1 and at 8 at once.
TEST_F(BatchTruthTest, TheStatusBarShowsTheProgressUntilTheSummary) {
  CopyDemo("qarn.exe");
  Scripts(40);
  for (const unsigned atOnce : {1u, 8u}) {
    SCOPED_TRACE(atOnce);
    SetJobsAtOnce(atOnce);
    Open();
    std::vector<std::string> seen;
    Choose(menu::decompileAll);
    ASSERT_TRUE(PumpUntil(
        form_.get(),
        [&] {
          if (SummaryShown()) return true;
          if (form_->JobRunning()) seen.push_back(Status());
          return false;
        },
        120000));
    ASSERT_TRUE(WaitDone());
    ASSERT_GT(seen.size(), 10u);
    for (const std::string& status : seen) ASSERT_EQ(status.rfind(" Decompiling ", 0), 0u) << status;
    EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Decompile All: 40 of 40 succeeded.")) << LastLine(NewLog());
    for (int i = 1; i <= 40; ++i) ASSERT_TRUE(DeleteFileA(dir_.File(Name(i) + ".txt").c_str()));
    form_.reset();
  }
}

// 185 texts as they were decompiled and 3 edited: Decompile All asks nothing
// before it starts and one question at the end names 3; No keeps the 3 byte
// for byte, leaves the 185 untouched (not even rewritten) and no temporary.
TEST_F(BatchTruthTest, DecompileAllAsksOnceAtTheEndForTheTextsThatDiffer) {
  CopyDemo("qarn.exe");
  Scripts(188);
  SetJobsAtOnce(8);
  Open();
  Choose(menu::decompileAll);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return SummaryShown(); }, 120000));
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(boxes_.Seen().empty());  // every text was new
  const std::vector<int> edited = {7, 100, 188};
  for (const int i : edited) dir_.Write(Name(i) + ".txt", "my edit of " + Name(i) + "\r\n");
  const std::string original = ReadFileBytes(dir_.File(Name(1) + ".txt"));
  ASSERT_FALSE(original.empty());
  const FILETIME before = Written(dir_.File(Name(1) + ".txt"));
  // A rewrite from now on gets a later time.
  PollUntil([&] {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return CompareFileTime(&now, &before) > 0;
  });

  boxes_.AnswerWith(IDNO);
  Mark();
  Choose(menu::decompileAll);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return SummaryShown(); }, 120000));
  ASSERT_TRUE(WaitDone());
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen()[0].Text, "3 decompiled texts differ from the existing .txt files. Replace them?");
  for (const int i : edited) EXPECT_EQ(ReadFileBytes(dir_.File(Name(i) + ".txt")), "my edit of " + Name(i) + "\r\n");
  EXPECT_EQ(ReadFileBytes(dir_.File(Name(1) + ".txt")), original);
  const FILETIME after = Written(dir_.File(Name(1) + ".txt"));
  EXPECT_EQ(CompareFileTime(&before, &after), 0);
  EXPECT_TRUE(TemporaryFiles().empty());
  const std::string log = NewLog();
  EXPECT_NE(log.find(" 3 existing .txt files kept; their decompiled texts were not written.\r"), std::string::npos)
      << LastLine(log);
  EXPECT_TRUE(IsTimeLine(LastLine(log), " Decompile All: 188 of 188 succeeded.")) << LastLine(log);
}

// A tool that asks, alone: once its prompt has had a second of silence the
// status bar says so, the caption names it and the line takes the keyboard
// from the log; a user typing in another field keeps it. Enter answers it.
TEST_F(BatchTruthTest, AToolThatWaitsForInputIsSaidAndTheLineTakesTheKeyboard) {
  UseInputTool("ask");
  dir_.Touch("level1.qb");
  Open();
  for (const bool typingElsewhere : {false, true}) {
    SCOPED_TRACE(typingElsewhere);
    SetWindowTextW(C(ctl::qbNameField), L"level1");
    Click(ctl::decompileButton);
    SetFocus(C(typingElsewhere ? ctl::qbNameField : ctl::logBox));
    ASSERT_TRUE(PumpUntil(
        form_.get(),
        [&] {
          return Status() == " level1 waits for input: type the answer in the Input line (Ctrl+Z ends its input).";
        },
        10000))
        << Status();
    EXPECT_EQ(Text(ctl::inputLabel), "Input (level1):");
    EXPECT_EQ(GetFocus(), C(typingElsewhere ? ctl::qbNameField : ctl::inputLine));
    SetWindowTextW(C(ctl::inputLine), typingElsewhere ? L"n" : L"y");
    PostMessageW(C(ctl::inputLine), WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), typingElsewhere ? "answer: n\r\n" : "answer: y\r\n");
    EXPECT_EQ(Text(ctl::inputLabel), "Input:");
    boxes_.AnswerWith(IDYES);  // the second answer replaces the first text
  }
}

// Eight asking tools at once: each waits in turn under the caption, its
// prompt is in the log under the line that says it waits before it is
// answered, it is answered by name (its text holds its own name), the answer
// follows its own prompt or a line naming whose it is, and the batch ends
// with each prompt in the log once.
TEST_F(BatchTruthTest, EightAskingToolsAreShownAndAnsweredInTurnAndTheBatchEnds) {
  UseInputTool("ask");
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (const std::string& name : names) dir_.Touch(name + ".qb");
  SetJobsAtOnce(8);
  Open();
  Choose(menu::decompileAll);
  const auto waiting = [](const std::string& Name) {
    return " " + Name + " is waiting for input:\rOutput file exists. Overwrite? [y/N] ";
  };
  std::vector<std::string> answered;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string caption;
    ASSERT_TRUE(PumpUntil(
        form_.get(),
        [&] {
          caption = Text(ctl::inputLabel);
          return caption.rfind("Input (", 0) == 0 &&
                 std::find(answered.begin(), answered.end(), caption) == answered.end() &&
                 NewLog().find(waiting(caption.substr(7, caption.size() - 9))) != std::string::npos;
        },
        20000))
        << i << " " << caption << "\n"
        << NewLog();
    answered.push_back(caption);
    const std::string name = caption.substr(7, caption.size() - 9);
    SetWindowTextW(C(ctl::inputLine), Widen(name).c_str());
    PostMessageW(C(ctl::inputLine), WM_KEYDOWN, VK_RETURN, 1);
  }
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return SummaryShown(); }, 30000));
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Decompile All: 8 of 8 succeeded.")) << NewLog();
  for (const std::string& name : names) EXPECT_EQ(ReadFileBytes(dir_.File(name + ".txt")), "answer: " + name + "\r\n");
  std::size_t prompts = 0;
  for (std::size_t at = 0; (at = NewLog().find("Overwrite? [y/N] ", at)) != std::string::npos; ++at) ++prompts;
  EXPECT_EQ(prompts, names.size());
  const std::string log = NewLog();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::size_t prompt = log.find(waiting(name));
    ASSERT_NE(prompt, std::string::npos);
    const bool follows = log.compare(prompt + waiting(name).size(), name.size() + 1, name + "\r") == 0;
    const std::size_t under = log.find(" " + name + " is answered:\r" + name + "\r");
    EXPECT_NE(follows, under != std::string::npos) << log;
    if (!follows) EXPECT_GT(under, prompt);
  }
}

}  // namespace

}  // namespace tolvane
