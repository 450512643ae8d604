// The process killer's button in the real window, against a hung stand-in
// tool under a running Decompile job. Ends processes by name, so this program
// runs in a Wine prefix (and process list) of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "JobsFixture.h"

using namespace jobstest;

namespace {

class KillButtonTest : public JobsFixture {};

TEST_F(KillButtonTest, EndsAHungToolAndTheJobFinishesAsAnyJob) {
  CopyDemo("level1.qb");
  HANDLE ready = UseHangingTool();
  Open();
  SetField(ctl::Text4, "QARN.exe");  // the name is matched without regard to case
  SetField(ctl::Text1, "level1");
  SetField(ctl::Text2, "level1");
  Click(ctl::Command1);
  ASSERT_EQ(Status(), " Running decompiler query...");
  // Not pumping: the tool's line stays in the pipe, unread, until after the button.
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  DWORD cmdPid = 0, toolPid = 0;
  FindJobProcesses(cmdPid, toolPid);
  Watched cmd(cmdPid), tool(toolPid);
  ASSERT_TRUE(cmd && tool);
  EXPECT_EQ(form_->JFindProcID("qarn"), static_cast<int32_t>(toolPid));  // a look-up ends nothing
  EXPECT_EQ(tool.ExitCode(100), static_cast<DWORD>(STILL_ACTIVE));
  Mark();

  Click(ctl::Command6);
  EXPECT_EQ(tool.ExitCode(5000), 1u);
  // The button itself shows nothing and tells the pipe nothing.
  EXPECT_EQ(NewLog(), "");
  EXPECT_EQ(Status(), " Running decompiler query...");
  EXPECT_TRUE(boxes_.Seen().empty());

  // cmd.exe ends by itself, and the pipe's polling finishes the job.
  EXPECT_TRUE(WaitDone());
  EXPECT_EQ(cmd.ExitCode(0), 1u);
  ExpectOutputThenTimeLine("qarn: hanging on -d level1.qb\r");  // the blank option is no argument
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "partial output\r\n");
  EXPECT_EQ(form_->JFindProcID("qarn.exe"), 0);
  EXPECT_TRUE(boxes_.Seen().empty());
}

// With nothing to end, the button has no visible effect.
TEST_F(KillButtonTest, WithNoMatchingProcessNothingHappens) {
  Open();
  const std::string log = Log();
  SetField(ctl::Text4, "qarn.exe");
  Click(ctl::Command6);
  SetField(ctl::Text4, "");
  Click(ctl::Command6);
  PumpFor(form_.get(), 300);
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(Status(), " Done.");
  EXPECT_TRUE(boxes_.Seen().empty());
  EXPECT_NE(form_->Hwnd(), nullptr);
}

}  // namespace
