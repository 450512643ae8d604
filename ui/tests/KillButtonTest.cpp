// The process killer's button in the real window, against a hung stand-in
// tool under a running Decompile job and copies of it this window did not
// start. Ends processes by name, so this program runs in a Wine prefix (and
// process list) of its own.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/tests/support/JobsFixture.h"
#include "core/kill/ProcessMatch.h"
#include "services/SystemServices.h"

namespace tolvane {

using namespace jobstest;

namespace {

class KillButtonTest : public JobsFixture {};

// Every process of the list, by id, with the name it reports.
std::vector<ProcessMatch> AllProcesses() {
  std::vector<ProcessMatch> all;
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return all;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry))
    all.push_back({entry.th32ProcessID, entry.szExeFile});
  return all;
}

TEST_F(KillButtonTest, ListsExactlyTheMatchesAndEndsThemOnlyOnYes) {
  Outsider lower("qarn.exe"), upper("QARN.EXE"), view("qarnview.exe"), other("wingnut.exe");
  const std::string original = "the user's text script\r\n";
  dir_.Write("level1.txt", original);
  std::unique_ptr<Watched> tool;
  StartHangingDecompile(tool);
  PumpUntil(
      form_.get(), [&] { return Log().find("hanging on") != std::string::npos; }, 2000);

  // A path in the tool field matches by its file name, without regard to case.
  SetField(ctl::toolField, "C:\\Tools\\QARN");
  std::vector<ProcessMatch> expected = {
      {lower.Pid(), "qarn.exe"}, {upper.Pid(), "QARN.EXE"}, {view.Pid(), "qarnview.exe"}, {tool->Pid(), "qarn.exe"}};
  std::sort(expected.begin(), expected.end(), [](const ProcessMatch& a, const ProcessMatch& b) { return a.Id < b.Id; });
  Mark();

  // No: the box lists them, and nothing is ended.
  boxes_.AnswerWith(IDNO);
  Click(ctl::killButton);  // returns once the box is answered
  std::vector<SeenBox> seen = boxes_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, "Tolvane");
  EXPECT_EQ(seen[0].Text, EndProcessesQuestion(expected));
  EXPECT_EQ(seen[0].Buttons.size(), 2u);
  EXPECT_TRUE(seen[0].OwnerIsForm);
  Settle(form_.get());
  for (DWORD pid : {lower.Pid(), upper.Pid(), view.Pid(), other.Pid()}) {
    const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    EXPECT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << pid;
  }
  EXPECT_EQ(tool->ExitCode(0), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(NewLog(), "");
  EXPECT_TRUE(form_->JobRunning());

  // Yes: exactly those end, the log says how many, and the job under the
  // window fails, its line saying the kill button ended its tool.
  boxes_.AnswerWith(IDYES);
  Click(ctl::killButton);
  seen = boxes_.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Text, EndProcessesQuestion(expected));
  EXPECT_EQ(lower.ExitCode(5000), 1u);
  EXPECT_EQ(upper.ExitCode(5000), 1u);
  EXPECT_EQ(view.ExitCode(5000), 1u);
  EXPECT_EQ(tool->ExitCode(5000), 1u);
  EXPECT_EQ(other.ExitCode(200), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(NewLog().substr(0, 19), "Ended 4 processes.\r");
  EXPECT_EQ(NewLogColourAt(0), RGB(255, 0, 0));
  ASSERT_TRUE(WaitStatus(" Failed."));
  const std::string log = NewLog();
  EXPECT_TRUE(IsTimeLine(log.substr(19, log.size() - 20), " ended by the kill button, exit code 1.")) << log;
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), original);
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_EQ(form_->JFindProcID("qarn.exe"), 0);
}

// With nothing to end, the log says so, in red, and nothing else happens.
TEST_F(KillButtonTest, WithNoMatchingProcessTheLogSaysSo) {
  Open();
  Mark();
  for (const char* tool : {"qarn.exe", "C:\\Tools\\QARN", "", "C:\\tools\\"}) {
    SetField(ctl::toolField, tool);
    Click(ctl::killButton);
  }
  Settle(form_.get());
  const std::string nothing = "No process to look for: the tool name (\"Exe\" page) names no program.\r";
  EXPECT_EQ(NewLog(), "No process named qarn.exe is running.\rNo process named QARN is running.\r" + nothing + nothing);
  for (std::size_t at : {std::size_t(0), NewLog().size() - 2}) EXPECT_EQ(NewLogColourAt(at), RGB(255, 0, 0));
  EXPECT_EQ(Status(), " Done.");
  EXPECT_TRUE(boxes_.Seen().empty());
  EXPECT_NE(form_->Hwnd(), nullptr);
}

// Never this program, the shell (under Wine explorer.exe is the desktop) or
// the system's own processes, however short the name; only looked up here.
TEST_F(KillButtonTest, NeverThisProgramTheShellOrTheSystemsProcesses) {
  Open();
  const std::vector<ProcessMatch> all = AllProcesses();
  const auto explorer = std::find_if(
      all.begin(), all.end(), [](const ProcessMatch& p) { return _stricmp(p.Name.c_str(), "explorer.exe") == 0; });
  const std::string ownName = WantedExeName(ModulePath());
  for (const std::string wanted : {"e", "explorer.exe", "s", "c", "w", "p", "r", "k", ownName.c_str()}) {
    SCOPED_TRACE(wanted);
    for (const ToolProcess& p : FindToolProcesses(wanted)) {
      EXPECT_FALSE(IsProtectedProcessName(p.Name)) << p.Name;
      EXPECT_NE(p.Id, GetCurrentProcessId());
    }
  }
  // The button with "e": if anything ordinary matches, the box lists it and No ends nothing.
  boxes_.AnswerWith(IDNO);
  SetField(ctl::toolField, "e");
  Click(ctl::killButton);
  for (const SeenBox& box : boxes_.Seen()) EXPECT_EQ(box.Text.find("explorer.exe"), std::string::npos) << box.Text;
  if (explorer != all.end()) {
    const UniqueHandle shell(OpenProcess(SYNCHRONIZE, FALSE, explorer->Id));
    EXPECT_EQ(WaitForSingleObject(shell.get(), 100), static_cast<DWORD>(WAIT_TIMEOUT));
  }
  EXPECT_NE(form_->Hwnd(), nullptr);
}

}  // namespace

}  // namespace tolvane
