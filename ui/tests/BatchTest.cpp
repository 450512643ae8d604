// Job > Decompile All Listed and Compile All Listed in the real window under
// Wine: real cmd.exe, the real qarn.exe on copies of the demo scripts, and
// the hanging stand-in for a batch stopped halfway.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/tests/support/JobsFixture.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

using namespace jobstest;

namespace {

class BatchTest : public JobsFixture {
 protected:
  // One job at a time unless a test asks for more: the log then reads as
  // it always has, job after job in list order.
  void SetUp() override {
    JobsFixture::SetUp();
    SetJobsAtOnce(1);
  }
  // The menu command as the menu or its shortcut gives it; posted, since a
  // question may come first.
  void Choose(int Id) { PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(Id, 0), 0); }
  // The log's lines from the mark on that begin with Prefix, in order.
  std::vector<std::string> NewLinesStarting(const std::string& Prefix) const {
    std::vector<std::string> found;
    const std::string log = NewLog();
    for (std::size_t at = 0; at < log.size();) {
      std::size_t end = log.find('\r', at);
      if (end == std::string::npos) end = log.size();
      if (log.compare(at, Prefix.size(), Prefix) == 0) found.push_back(log.substr(at, end - at));
      at = end + 1;
    }
    return found;
  }
};

// A handful of scripts, one of them corrupt: the others are decompiled as a
// single click would, the corrupt one's text script stays as it was, the
// batch goes on past it and its summary names it; Compile All then gives
// back the very compiled files.
TEST_F(BatchTest, DecompileAllPastACorruptScriptThenCompileAllBack) {
  CopyDemo("qarn.exe");
  CopyIn(DemoDir() + "\\level1.qb", "alpha.qb");
  CopyIn(DemoDir() + "\\level2.qb", "beta.qb");
  CopyIn(DemoDir() + "\\level1.qb", "gamma.qb");
  dir_.Write("broken.qb", "this is no compiled script\r\n");
  dir_.Write("broken.txt", "#qarn notes of my own\r\n");  // no script qarn compiles
  const std::vector<std::string> good = {"alpha", "beta", "gamma"};
  std::vector<std::string> compiled, plain;
  for (const std::string& name : good) {
    compiled.push_back(ReadFileBytes(dir_.File(name + ".qb")));
    plain.push_back(RunAndCapture("qarn.exe -d " + name + ".qb", dir_.Path()));
    ASSERT_FALSE(plain.back().empty());
  }
  Open();
  ASSERT_EQ(ListItems(C(ctl::fileList)), (std::vector<std::string>{"alpha", "beta", "broken", "gamma"}));
  EXPECT_TRUE(MenuEnabled(menu::decompileAll));
  EXPECT_FALSE(MenuEnabled(menu::compileAll));  // the other option's item

  boxes_.AnswerWith(IDYES);
  Choose(menu::decompileAll);
  ASSERT_TRUE(WaitStatus(" Failed.", 60000));
  EXPECT_TRUE(boxes_.Seen().empty());  // broken.txt, the only text there, is not replaced
  for (std::size_t i = 0; i < good.size(); ++i)
    EXPECT_EQ(ReadFileBytes(dir_.File(good[i] + ".txt")), plain[i]) << good[i];
  EXPECT_EQ(ReadFileBytes(dir_.File("broken.txt")), "#qarn notes of my own\r\n");
  EXPECT_TRUE(TemporaryFiles().empty());
  // Each job told as a single one is, in list order (broken third), then
  // the summary in red.
  const std::vector<std::string> lines = NewLinesStarting("");
  const std::string log = NewLog();
  ASSERT_EQ(lines.size(), 10u) << log;
  EXPECT_TRUE(IsTimeLine(lines[0], " Decompile alpha.qb -> alpha.txt")) << log;
  EXPECT_TRUE(IsTimeLine(lines[1], " complete.")) << log;
  EXPECT_TRUE(IsTimeLine(lines[2], " Decompile beta.qb -> beta.txt")) << log;
  EXPECT_TRUE(IsTimeLine(lines[3], " complete.")) << log;
  EXPECT_TRUE(IsTimeLine(lines[4], " Decompile broken.qb -> broken.txt")) << log;
  EXPECT_EQ(lines[5], "qarn: broken.qb: not a compiled script (wrong magic)");
  EXPECT_TRUE(IsTimeLine(lines[6], " failed, exit code 3.")) << log;
  EXPECT_TRUE(IsTimeLine(lines[7], " Decompile gamma.qb -> gamma.txt")) << log;
  EXPECT_TRUE(IsTimeLine(lines[8], " complete.")) << log;
  EXPECT_TRUE(IsTimeLine(lines[9], " Decompile All: 3 of 4 succeeded; failed: broken.")) << log;
  EXPECT_EQ(NewLogColourAt(log.size() - 2), RGB(255, 0, 0));
  EXPECT_EQ(JobButtons(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(MenuEnabled(menu::decompileAll));

  // Back: every .qb exists, so the question names four of them.
  for (const std::string& name : good) ASSERT_TRUE(DeleteFileW(Widen(dir_.File(name + ".qb")).c_str()));
  CopyIn(DemoDir() + "\\level1.qb", "alpha.qb");  // replaced by its own compile
  ShowTab(2);                                     // ".txt for Compile"
  ASSERT_EQ(ListItems(C(ctl::fileList)), (std::vector<std::string>{"alpha", "beta", "broken", "gamma"}));
  EXPECT_TRUE(MenuEnabled(menu::compileAll));
  EXPECT_FALSE(MenuEnabled(menu::decompileAll));
  Mark();
  Choose(menu::compileAll);
  // broken.txt's compile error names its line: the status counts it.
  ASSERT_TRUE(WaitStatus(" Failed: 1 error in 1 file.", 60000));
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen()[0].Text, "Compile All Listed replaces 2 existing .qb files. Replace them?");
  for (std::size_t i = 0; i < good.size(); ++i)
    EXPECT_EQ(ReadFileBytes(dir_.File(good[i] + ".qb")), compiled[i]) << good[i];
  EXPECT_EQ(ReadFileBytes(dir_.File("broken.qb")), "this is no compiled script\r\n");
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Compile All: 3 of 4 succeeded; failed: broken.")) << NewLog();
}

// The question at the end counts the texts that differ, not a device name
// (a Unix folder can hold "con.qb"), which the system reports as existing
// but whose job is refused, nor a read-only text, which is never replaced;
// each replaced text goes to the Recycle Bin.
TEST_F(BatchTest, TheEndQuestionCountsTheTextsThatDiffer) {
  CopyDemo("qarn.exe");
  const std::vector<std::string> good = {"alpha", "beta", "gamma"};
  for (const std::string& name : good) {
    CopyIn(DemoDir() + "\\level1.qb", name + ".qb");
    dir_.Write(name + ".txt", "mine: " + name + "\r\n");
  }
  for (const char* device : {"con.qb", "aux.qb"}) dir_.TouchFromUnix(device);
  CopyIn(DemoDir() + "\\level1.qb", "kept.qb");
  dir_.Write("kept.txt", "mine: kept\r\n", FILE_ATTRIBUTE_READONLY);
  const std::string plain = RunAndCapture("qarn.exe -d alpha.qb", dir_.Path());
  ASSERT_FALSE(plain.empty());
  Open();
  ASSERT_EQ(Sorted(ListItems(C(ctl::fileList))),
            (std::vector<std::string>{"alpha", "aux", "beta", "con", "gamma", "kept"}));
  boxes_.AnswerWith(IDYES);
  Choose(menu::decompileAll);
  ASSERT_TRUE(WaitStatus(" Failed.", 60000));
  ASSERT_EQ(boxes_.Seen().size(), 1u);  // and no question for each file
  EXPECT_EQ(boxes_.Seen()[0].Text, "3 decompiled texts differ from the existing .txt files. Replace them?");
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Decompile All: 3 of 6 succeeded; failed: aux, con, kept.")) << NewLog();
  UnixTrash trash;
  for (const std::string& name : good) {
    EXPECT_EQ(ReadFileBytes(dir_.File(name + ".txt")), plain) << name;
    if (trash.Present()) {
      EXPECT_EQ(trash.TakeBack(dir_.UnixPath() + "/" + name + ".txt"), "mine: " + name + "\r\n");
    }
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("kept.txt")), "mine: kept\r\n");
  EXPECT_NE(NewLog().find(" kept.txt is read-only; it was not replaced.\r"), std::string::npos) << NewLog();
  SetFileAttributesA(dir_.File("kept.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(TemporaryFiles().empty());
}

// Stop (Esc) in the middle: the running tool ends, the names
// after it never run, no temporary file is left, the summary says stopped.
TEST_F(BatchTest, StopEndsTheRunningJobAndTheRestOfTheBatch) {
  HANDLE ready = UseHangingTool();
  for (const char* name : {"one.qb", "two.qb", "three.qb"}) dir_.Touch(name);
  dir_.Write("one.txt", "kept\r\n");
  Open();
  boxes_.AnswerWith(IDYES);
  Mark();
  Choose(menu::decompileAll);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 10000));
  Watched tool(JobTool());
  ASSERT_TRUE(tool);

  // While it runs: its progress, nothing else can start, the folder is kept.
  EXPECT_EQ(Status(), " Decompiling 1 of 3: one");
  EXPECT_TRUE(form_->JobRunning());
  EXPECT_EQ(JobButtons(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(MenuEnabled(menu::stop));
  EXPECT_FALSE(MenuEnabled(menu::decompileAll));
  EXPECT_FALSE(MenuEnabled(menu::compileAll));
  Choose(menu::decompileAll);  // a second batch does not start
  Settle(form_.get());
  EXPECT_TRUE(boxes_.Seen().empty());
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return NewLinesStarting("qarn: hanging").size() == 1; }, 10000));

  PostMessageA(C(ctl::logBox), WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(WaitStatus(" Stopped."));
  EXPECT_EQ(tool.ExitCode(5000), 666u);
  EXPECT_TRUE(PumpUntil(
      form_.get(), [&] { return ChildProcesses(GetCurrentProcessId(), "qarn.exe").empty(); }, 10000));
  EXPECT_EQ(ReadFileBytes(dir_.File("one.txt")), "kept\r\n");
  EXPECT_FALSE(dir_.Exists("two.txt"));
  EXPECT_FALSE(dir_.Exists("three.txt"));
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_EQ(NewLinesStarting("qarn: hanging").size(), 1u) << NewLog();
  const std::string summary = LastLine(NewLog());
  EXPECT_TRUE(IsTimeLine(summary, " Decompile All: stopped after 0 of 3; 0 succeeded.")) << NewLog();
  EXPECT_EQ(Status(), " Stopped.");
  EXPECT_EQ(JobButtons(), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(MenuEnabled(menu::stop));
  EXPECT_EQ(Form1TestAccess::Pipe(*form_)->PollInterval(),
            ShellPipe::DefaultPollInterval);  // the batch's own, given back
}

// The question at the end answered No keeps the user's text and leaves no
// temporary; the items are greyed for an empty list, and their command then
// does nothing.
TEST_F(BatchTest, NoToTheEndQuestionKeepsTheTextAndAnEmptyListRunsNothing) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  dir_.Write("level1.txt", "mine\r\n");
  Open();
  boxes_.AnswerWith(IDNO);
  Mark();
  Choose(menu::decompileAll);
  ASSERT_TRUE(WaitDone(60000));
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen()[0].Text, "1 decompiled text differs from the existing .txt file. Replace it?");
  const std::vector<std::string> lines = NewLinesStarting("");
  ASSERT_GE(lines.size(), 2u) << NewLog();
  EXPECT_TRUE(IsTimeLine(lines[lines.size() - 2], " 1 existing .txt file kept; its decompiled text was not written."))
      << NewLog();
  EXPECT_TRUE(IsTimeLine(lines.back(), " Decompile All: 1 of 1 succeeded.")) << NewLog();
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "mine\r\n");
  EXPECT_TRUE(TemporaryFiles().empty());
  Mark();
  const std::string status = Status();

  // No .qb listed after the only one has gone.
  ASSERT_TRUE(DeleteFileW(Widen(dir_.File("level1.qb")).c_str()));
  Click(ctl::refreshButton);
  ASSERT_TRUE(ListItems(C(ctl::fileList)).empty());
  EXPECT_FALSE(MenuEnabled(menu::decompileAll));
  EXPECT_FALSE(MenuEnabled(menu::compileAll));
  Choose(menu::decompileAll);
  Choose(menu::compileAll);
  Settle(form_.get());
  EXPECT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(NewLog(), "");
  EXPECT_EQ(Status(), status);
}

// Two jobs printing at once: nothing of either shows while both run; each
// comes as one block (its red line, its output, its end) in the order they
// end, whichever that is.
TEST_F(BatchTest, TwoJobsAtOnceShowOneBlockEachInTheOrderTheyEnd) {
  SetJobsAtOnce(2);
  UseHangingTool();
  for (const char* name : {"a.qb", "b.qb"}) dir_.Touch(name);
  Open();
  Mark();
  Choose(menu::decompileAll);
  std::vector<DWORD> tools;
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return (tools = ChildProcesses(GetCurrentProcessId(), "qarn.exe")).size() == 2; }, 10000));
  ASSERT_TRUE(PumpUntil(
      form_.get(),
      [&] { return Form1TestAccess::LogKeptApart(*form_) >= 2 * std::string("qarn: hanging on -d a.qb\r\n").size(); },
      10000));
  EXPECT_EQ(Status(), " Decompiling 2 of 2 (2 running)");
  EXPECT_EQ(NewLog(), "");  // kept until they end
  const std::pair<DWORD, const char*> ends[] = {{tools[1], " failed, exit code 7."},
                                                {tools[0], " failed, exit code 9."}};
  std::vector<std::string> first;  // the names in the order their blocks came
  for (const auto& [pid, ending] : ends) {
    const UniqueHandle tool(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    ASSERT_TRUE(tool && TerminateProcess(tool.get(), ending[sizeof " failed, exit code " - 1] - '0'));
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return NewLog().find(ending) != std::string::npos && Form1TestAccess::LogShown(*form_); },
        10000));
    const std::vector<std::string> lines = NewLinesStarting("");
    ASSERT_GE(lines.size(), 3 * (first.size() + 1)) << NewLog();  // the summary after the last
    const std::size_t at = 3 * first.size();
    const std::string name = lines[at + 1].substr(std::string("qarn: hanging on -d ").size(), 1);
    EXPECT_TRUE(IsTimeLine(lines[at], " Decompile " + name + ".qb -> " + name + ".txt")) << NewLog();
    EXPECT_EQ(lines[at + 1].rfind("qarn: hanging on -d " + name + ".qb", 0), 0u) << lines[at + 1];
    EXPECT_TRUE(IsTimeLine(lines[at + 2], ending)) << NewLog();
    first.push_back(name);
  }
  EXPECT_EQ(Sorted(first), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(WaitStatus(" Failed."));
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Decompile All: 0 of 2 succeeded; failed: a, b.")) << NewLog();
  EXPECT_EQ(Form1TestAccess::LogKeptApart(*form_), 0u);
  EXPECT_TRUE(TemporaryFiles().empty());
}

// A flood from jobs beside others is kept on the log's temporary files, not
// in memory, until they end; Stop ends them all and shows their blocks.
TEST_F(BatchTest, AFloodKeptApartCostsNoMemory) {
  SetJobsAtOnce(4);
  UseHangingTool();
  SetEnvironmentVariableA("TOLVANE_HANG_FLOOD", "1");
  for (const char* name : {"a.qb", "b.qb", "c.qb", "d.qb", "e.qb"}) dir_.Touch(name);
  Open();
  auto privateBytes = [] {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return static_cast<std::uint64_t>(counters.PrivateUsage);
  };
  const std::uint64_t before = privateBytes();
  Mark();
  Choose(menu::decompileAll);
  constexpr std::uint64_t kFlood = 64u << 20;
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return Form1TestAccess::LogKeptApart(*form_) >= kFlood; }, 120000));
  EXPECT_LT(privateBytes(), before + (24u << 20)) << Form1TestAccess::LogKeptApart(*form_);
  EXPECT_EQ(NewLog(), "");
  PostMessageA(C(ctl::logBox), WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(WaitStatus(" Stopped.", 120000));
  EXPECT_GE(Form1TestAccess::LoggedBytes(*form_), kFlood);
  EXPECT_TRUE(ChildProcesses(GetCurrentProcessId(), "qarn.exe").empty());
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Decompile All: stopped after 0 of 5; 0 succeeded."))
      << LastLine(NewLog());
}

}  // namespace

namespace {

// "All Listed" is what the filter line lists: only those scripts are
// decompiled, and the list stays filtered when it is read again at the end.
TEST_F(BatchTest, DecompileAllRunsOnlyWhatTheFilterLists) {
  CopyDemo("qarn.exe");
  for (const char* name : {"alpha", "beta", "gamma", "delta"})
    CopyIn(DemoDir() + "\\level1.qb", std::string(name) + ".qb");
  Open();
  SetWindowTextW(C(ctl::filterField), L"TA");
  ASSERT_EQ(Sorted(ListItems(C(ctl::fileList))), (std::vector<std::string>{"beta", "delta"}));
  Choose(menu::decompileAll);
  ASSERT_TRUE(WaitDone(60000));
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Decompile All: 2 of 2 succeeded.")) << NewLog();
  for (const char* name : {"beta", "delta"}) EXPECT_TRUE(dir_.Exists(std::string(name) + ".txt")) << name;
  for (const char* name : {"alpha", "gamma"}) EXPECT_FALSE(dir_.Exists(std::string(name) + ".txt")) << name;
  EXPECT_EQ(Sorted(ListItems(C(ctl::fileList))), (std::vector<std::string>{"beta", "delta"}));
  EXPECT_EQ(WindowText(C(ctl::filterCount)), "2 of 4");
}

}  // namespace

}  // namespace tolvane
