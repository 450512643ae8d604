// Job > Compile on Save in the real window under Wine: another process
// writes a listed script and closes it, the real qarn.exe compiles it, and
// the window's own jobs (whose files change in the folder too) start nothing.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/FileRules.h"
#include "services/SystemServices.h"
#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

class CompileOnSaveTest : public JobsFixture {
 protected:
  void SetUp() override {
    JobsFixture::SetUp();
    CopyDemo("qarn.exe");
    CopyDemo("level1.qb");
    script_ = ReadFileBytes(DemoDir() + "\\intro.txt");
    ASSERT_FALSE(script_.empty());
  }
  void TearDown() override {
    JobsFixture::TearDown();
    SetEnvironmentVariableA("FORM_TEST_CHILD", nullptr);
  }

  void Toggle() { SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::compileOnSave, 0), 0); }
  bool Checked() const {
    return (GetMenuState(GetMenu(form_->Hwnd()), menu::compileOnSave, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  // The status bar's mark, right of its text.
  std::string Mark() const {
    HWND bar = C(ctl::statusBar);
    if (SendMessageW(bar, SB_ISSIMPLE, 0, 0)) return std::string();
    wchar_t text[128] = L"";
    SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
    return Narrow(text);
  }
  DWORD StoredFlag() const {
    return SettingsStore(root_).GetNumber(kAppName, CompileOnSaveSetting::Section, CompileOnSaveSetting::Key, 99);
  }

  // Another process (the test child, its standard output the file) writes
  // Bytes into Name in Pieces, GapMs apart, holding the file open (readers
  // let in, no other writer) until it ends; returns once it has.
  void WriteByAnotherProcess(const std::string& Name, const std::string& Bytes, int Pieces, int GapMs) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueHandle file(CreateFileW(Widen(dir_.File(Name)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    std::vector<std::string> pieces;
    for (int piece = 0; piece < Pieces; ++piece)
      pieces.push_back(Bytes.substr(Bytes.size() * piece / Pieces,
                                    Bytes.size() * (piece + 1) / Pieces - Bytes.size() * piece / Pieces));
    const std::string words = Writes(pieces, GapMs);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = file.get();
    si.hStdError = file.get();
    PROCESS_INFORMATION pi{};
    std::wstring line = Widen("\"" + ExeDir() + "\\form_test_child.exe\" " + words);
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                               Widen(dir_.Path()).c_str(), &si, &pi));
    file.reset();
    UniqueHandle process(pi.hProcess), thread(pi.hThread);
    // The window goes on meanwhile: its watch and its jobs run from its loop.
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }, 20000));
  }

  // A compile that must not start would start from the folder watch's gather
  // timer and then the settle rule's quiet time: the window shows no sign of
  // a save it has seen and let pass, so this waits the quiet time twice over
  // and a gather (700 ms).
  static constexpr int kNoCompileMs = 2 * SaveSettler::kQuietMs + FolderWatch::kGatherMs;
  void PumpForNoCompile() { PumpFor(form_.get(), kNoCompileMs); }

  // How many compiles Compile on Save has started for Name, as the log says.
  std::size_t CompilesOf(const std::string& Name) const {
    const std::string log = Log(), what = " " + Name + " saved: Compile " + Name + "\r";
    std::size_t count = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++count;
    return count;
  }
  // Waits for Count compiles of Name to have ended, then a while longer for
  // one too many (kNoCompileMs).
  void ExpectCompiles(const std::string& Name, std::size_t Count) {
    EXPECT_TRUE(PumpUntil(
        form_.get(), [&] { return CompilesOf(Name) >= Count && !form_->JobRunning(); }, 20000))
        << Log();
    PumpForNoCompile();
    EXPECT_EQ(CompilesOf(Name), Count) << Log();
    EXPECT_FALSE(form_->JobRunning());
  }

  // level1.qb as qarn.exe compiles Text in a folder of its own.
  std::string CompiledByHand(const std::string& Text) const {
    TempDir reference;
    reference.Write("level1.txt", Text);
    RunAndCapture("\"" + dir_.File("qarn.exe") + "\" -c level1.txt", reference.Path());
    return ReadFileBytes(reference.File("level1.qb"));
  }

  std::string script_;
};

TEST_F(CompileOnSaveTest, OffByDefaultKeptPerUserAndShown) {
  Open();
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Mark(), "");
  EXPECT_EQ(StoredFlag(), 99u);  // nothing written until it is chosen
  WriteByAnotherProcess("level1.txt", script_, 1, 0);
  PumpForNoCompile();
  EXPECT_EQ(CompilesOf("level1.txt"), 0u);

  Toggle();
  EXPECT_TRUE(Checked());
  EXPECT_EQ(Mark(), "Compile on Save");
  EXPECT_EQ(Status(), " Done.");  // the text stays in its own pane
  EXPECT_EQ(StoredFlag(), 1u);
  // The mark's pane keeps to the bar's right end as the window grows.
  RECT window{};
  GetWindowRect(form_->Hwnd(), &window);
  SetWindowPos(form_->Hwnd(), nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Settle(form_.get());
  RECT bar{}, pane{};
  GetClientRect(C(ctl::statusBar), &bar);
  SendMessageW(C(ctl::statusBar), SB_GETRECT, 1, reinterpret_cast<LPARAM>(&pane));
  EXPECT_GE(pane.right, bar.right - 30) << pane.right << " of " << bar.right;
  EXPECT_GT(pane.left, bar.right - 200) << pane.left << " of " << bar.right;

  // The next window starts with it on; turned off there, the watch ends.
  form_.reset();
  Open();
  EXPECT_TRUE(Checked());
  EXPECT_EQ(Mark(), "Compile on Save");
  Toggle();
  EXPECT_EQ(StoredFlag(), 0u);
  EXPECT_EQ(Mark(), "");
  WriteByAnotherProcess("level1.txt", script_ + "\n", 1, 0);
  PumpForNoCompile();
  EXPECT_EQ(CompilesOf("level1.txt"), 0u);
}

// One compile for each save, whether written at once or in pieces over
// 200 ms, and the same .qb as a compile by hand of that text.
TEST_F(CompileOnSaveTest, AScriptAnotherProcessWritesCompilesOnceAsByHand) {
  struct Case {
    const char* Name;
    int Pieces;
    int GapMs;
  };
  const Case cases[] = {{"in one write", 1, 0}, {"in pieces over 200 ms", 5, 50}};
  Open();
  Toggle();
  std::size_t compiles = 0;
  std::string text = script_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    text += "\n";  // another text each time
    WriteByAnotherProcess("level1.txt", text, c.Pieces, c.GapMs);
    ExpectCompiles("level1.txt", ++compiles);
    EXPECT_EQ(ReadFileBytes(dir_.File("level1.qb")), CompiledByHand(text));
    EXPECT_TRUE(IsTimeLine(LastLine(Log()), " complete.")) << LastLine(Log());
  }
}

// What the window's own jobs write (the .qb of a compile, the NAME.txt of a
// decompile) starts no compile.
TEST_F(CompileOnSaveTest, TheJobsOwnWritesStartNothing) {
  Open();
  Toggle();
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  RunJob(ctl::decompileButton, " Running decompiler query...");
  ASSERT_TRUE(dir_.Exists("level1.txt"));
  SetField(ctl::compileNameField, "level1");
  RunJob(ctl::compileButton, " Running compiler query...");
  PumpForNoCompile();
  EXPECT_EQ(CompilesOf("level1.txt"), 0u) << Log();
  EXPECT_FALSE(form_->JobRunning());
}

// Saved three times while a job runs: compiled once, after that job's end.
TEST_F(CompileOnSaveTest, SavesDuringARunningJobCompileOnceAfterIt) {
  Open();
  Toggle();
  // The test child as the tool of an Unpack that takes its time.
  SetField(ctl::toolField, ExeDir() + "\\form_test_child.exe");
  SetField(ctl::archiveField, "sleep 2000");
  Click(ctl::unpackButton);
  ASSERT_TRUE(form_->JobRunning());
  SetField(ctl::toolField, "qarn.exe");  // the compile's tool, read when it starts
  std::string text = script_;
  for (int save = 0; save < 3; ++save) {
    text += "\n";
    WriteByAnotherProcess("level1.txt", text, 1, 0);
    PumpFor(form_.get(), SaveSettler::kQuietMs + 50);  // more than the settle time apart: three saves
  }
  ASSERT_TRUE(form_->JobRunning()) << "the job ended before the saves did";
  EXPECT_EQ(CompilesOf("level1.txt"), 0u);
  ExpectCompiles("level1.txt", 1);
  const std::string log = Log();
  EXPECT_LT(log.find(" complete.\r"), log.find(" level1.txt saved: Compile level1.txt")) << log;
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.qb")), CompiledByHand(text));
}

// A tool that appends to report.txt in the folder as it compiles (as it
// starts and again as it ends): one compile for each save, the report's own
// save included, and none for what the compiles wrote.
TEST_F(CompileOnSaveTest, WhatItsCompilesWriteStartsNoCompile) {
  Open();
  Toggle();
  SetField(ctl::toolField, ExeDir() + "\\form_test_child.exe");
  SetEnvironmentVariableA("FORM_TEST_CHILD", "append report.txt sleep 300 append report.txt");
  struct Case {
    const char* Saved;
    std::size_t Script, Report;  // compiles so far
  };
  const Case cases[] = {{"level1.txt", 1, 0}, {"report.txt", 1, 1}, {"level1.txt", 2, 1}};
  std::string text = script_;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("saved ") + c.Saved);
    text += "\n";
    WriteByAnotherProcess(c.Saved, text, 1, 0);
    ExpectCompiles(c.Saved, c.Saved == std::string("report.txt") ? c.Report : c.Script);
    EXPECT_EQ(CompilesOf("level1.txt"), c.Script) << Log();
    EXPECT_EQ(CompilesOf("report.txt"), c.Report) << Log();
  }
  // The tool did write: twice in each of the last two compiles (the report's
  // save replaced the first compile's lines).
  const std::string report = ReadFileBytes(dir_.File("report.txt"));
  std::size_t lines = 0;
  for (std::size_t at = report.find("appended\r\n"); at != std::string::npos; at = report.find("appended\r\n", at + 1))
    ++lines;
  EXPECT_EQ(lines, 4u) << report;
}

}  // namespace

}  // namespace tolvane
