// What the window says through a batch, under Wine with the real qarn.exe:
// the status bar from the batch's start to its summary, and the one question
// at the end of a Decompile All.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobsFixture.h"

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
  ASSERT_TRUE(PumpUntil(form_.get(), [&] { return SummaryShown(); }, 120000));
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(boxes_.Seen().empty());  // every text was new
  const std::vector<int> edited = {7, 100, 188};
  for (const int i : edited) dir_.Write(Name(i) + ".txt", "my edit of " + Name(i) + "\r\n");
  const std::string original = ReadFileBytes(dir_.File(Name(1) + ".txt"));
  ASSERT_FALSE(original.empty());
  const FILETIME before = Written(dir_.File(Name(1) + ".txt"));
  Sleep(20);

  boxes_.AnswerWith(IDNO);
  Mark();
  Choose(menu::decompileAll);
  ASSERT_TRUE(PumpUntil(form_.get(), [&] { return SummaryShown(); }, 120000));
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

}  // namespace

}  // namespace tolvane
