// No job destroys the user's files without their say, in the real window
// under Wine with the real qarn.exe: an edited NAME.txt is replaced only on
// Yes (the old one to the Recycle Bin), an Unpack moves its files in only
// when the tool has succeeded and asks before changing existing ones, a
// read-only file is never replaced, and what a Tolvane ended from outside
// left behind goes when the folder is next opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/tests/support/JobsFixture.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

using namespace jobstest;

namespace {

class ReplaceTest : public JobsFixture {
 protected:
  // Presses a job button on its page and waits for the status the job ends with.
  void RunToEnd(int Tab, int Button, const char* EndStatus) {
    ShowTab(Tab);
    Mark();
    Click(Button);
    WaitStatus(EndStatus);
  }
  void DecompileLevel1(const char* EndStatus = " Done.") {
    SetField(ctl::qbNameField, "level1");
    SetField(ctl::txtNameField, "level1");
    RunToEnd(1, ctl::decompileButton, EndStatus);
  }

  // The files of the demo archive as qarn extracts them, by name.
  std::map<std::string, std::string> DemoScripts() {
    TempDir other;
    RunAndCapture("\"" + DemoDir() + "\\qarn.exe\" -p x \"" + DemoDir() + "\\qb_scripts.prx\"", other.Path());
    std::map<std::string, std::string> scripts;
    for (const char* name : {"intro.qb", "level1.qb", "level2.qb", "boss.qb", "credits.qb"})
      scripts[name] = ReadFileBytes(other.File(name));
    return scripts;
  }

  // The folder's scripts before an Unpack: intro as the archive has it,
  // three others of the user's own, credits missing.
  std::map<std::string, std::string> UsersScripts(const std::map<std::string, std::string>& Demo) {
    std::map<std::string, std::string> files = {{"intro.qb", Demo.at("intro.qb")},
                                                {"level1.qb", "my level1\r\n"},
                                                {"level2.qb", "my level2\r\n"},
                                                {"boss.qb", "my boss\r\n"}};
    for (const auto& [name, bytes] : files) {
      SetFileAttributesA(dir_.File(name).c_str(), FILE_ATTRIBUTE_NORMAL);
      dir_.Write(name, bytes);
    }
    dir_.Remove("credits.qb");
    return files;
  }
  void ExpectScripts(const std::map<std::string, std::string>& Files) {
    for (const auto& [name, bytes] : Files) EXPECT_EQ(ReadFileBytes(dir_.File(name)), bytes) << name;
  }

  FILETIME WriteTime(const std::string& Name) const {
    FILETIME time{};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(dir_.File(Name).c_str(), GetFileExInfoStandard, &data)) time = data.ftLastWriteTime;
    return time;
  }
  void SetOldWriteTime(const std::string& Name) const {
    const UniqueHandle file(CreateFileA(dir_.File(Name).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    const FILETIME old{0xD53E8000u, 0x01C0A0B1u};  // in 2001
    SetFileTime(file.get(), nullptr, nullptr, &old);
  }

  UnixTrash trash_;
};

// An edited text script: identical output replaces nothing and asks
// nothing; output that differs asks once, naming the file, with No the
// default; No keeps the user's text byte for byte, Yes replaces it and the
// old text goes to the Recycle Bin.
TEST_F(ReplaceTest, AnEditedTextIsReplacedOnlyOnYes) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  const std::string plain = RunAndCapture("qarn.exe -d level1.qb", dir_.Path());
  ASSERT_FALSE(plain.empty());
  const std::string edited = plain + "my own line\r\n";
  Open();
  struct Case {
    const char* Name;
    bool Edited;
    int Answer;
    const char* Ending;
  };
  const Case cases[] = {
      {"identical", false, IDYES, " complete."},
      {"edited, No", true, IDNO, " level1.txt kept; the decompiled text was not written."},
      {"edited, Yes", true, IDYES, " complete."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dir_.Write("level1.txt", c.Edited ? edited : plain);
    SetOldWriteTime("level1.txt");
    const FILETIME before = WriteTime("level1.txt");
    const std::size_t boxesBefore = boxes_.Seen().size();
    boxes_.AnswerWith(c.Answer);
    DecompileLevel1();

    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), boxesBefore + (c.Edited ? 1 : 0));
    if (c.Edited) {
      const SeenBox& box = seen.back();
      EXPECT_EQ(box.Text, "level1.txt differs from what level1.qb decompiles to. Replace it?");
      EXPECT_EQ(box.Title, "Tolvane");
      EXPECT_EQ(box.Buttons.size(), 4u);  // Yes, No, Show Differences, Keep Mine and Save
      EXPECT_NE(box.DefaultButton.find("No"), std::string::npos) << box.DefaultButton;
      EXPECT_TRUE(box.OwnerIsForm);
    }
    const bool replaced = c.Edited && c.Answer == IDYES;
    EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), replaced || !c.Edited ? plain : edited);
    if (!replaced) {
      const FILETIME after = WriteTime("level1.txt");
      EXPECT_EQ(CompareFileTime(&before, &after), 0) << "rewritten";
    }
    const std::string last = LastLine(NewLog());
    EXPECT_TRUE(IsTimeLine(last, c.Ending)) << NewLog();
    EXPECT_EQ(NewLogColourAt(NewLog().size() - 2), RGB(255, 0, 0));
    EXPECT_TRUE(TemporaryFiles().empty());
    if (replaced && trash_.Present()) {
      EXPECT_EQ(trash_.TakeBack(dir_.UnixPath() + "/level1.txt"), edited) << "not in the Recycle Bin";
    } else if (replaced) {
      std::printf("No trash for the Unix home (XDG_DATA_HOME unset): the Recycle Bin is not checked.\n");
    }
  }
}

// The question comes from the window's own loop once the job has ended,
// never over a box or dialog of the window's that is open then (the window
// disabled, as under a modal box): it waits, and the job with it.
TEST_F(ReplaceTest, TheQuestionWaitsForAnOpenBoxToClose) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  dir_.Write("level1.txt", "my own text\r\n");
  Open();
  boxes_.AnswerWith(IDNO);
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  ShowTab(1);
  Mark();
  Click(ctl::decompileButton);
  EnableWindow(form_->Hwnd(), FALSE);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !Form1TestAccess::Pipe(*form_)->Active(); }, 20000));  // the tool has ended
  // The runner asks again from a timer every 100 ms while the window is
  // disabled: five of its rounds, each of which must leave the question.
  PumpFor(form_.get(), 500);
  EXPECT_TRUE(boxes_.Seen().empty());
  EXPECT_TRUE(form_->JobRunning());  // until the question is answered
  EXPECT_EQ(Status(), " Running decompiler query...");
  EnableWindow(form_->Hwnd(), TRUE);
  WaitStatus(" Done.");
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen()[0].Text, "level1.txt differs from what level1.qb decompiles to. Replace it?");
  EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "my own text\r\n");
  EXPECT_TRUE(TemporaryFiles().empty());
}

// Unpack extracts apart and moves the files in only when the tool has
// succeeded; existing files that would change are asked for once (an
// identical one does not count). No, a failed tool or Stop leave the
// folder as it was, and no temporary folder.
TEST_F(ReplaceTest, UnpackChangesExistingScriptsOnlyOnYes) {
  const std::map<std::string, std::string> demo = DemoScripts();
  ASSERT_FALSE(demo.at("credits.qb").empty());
  CopyDemo("qarn.exe");
  CopyDemo("qb_scripts.prx");
  dir_.Write("broken.prx", "no archive at all\r\n");
  CopyIn(ExeDir() + "\\hang_tool.exe", "hang.exe");
  Open();
  enum class Run { Answered, Fails, Stopped };
  struct Case {
    const char* Name;
    Run How;
    int Answer;
    const char* Status;
    const char* Ending;
  };
  const Case cases[] = {
      {"No", Run::Answered, IDNO, " Done.", " existing .qb files kept; nothing was unpacked."},
      {"a failing tool", Run::Fails, IDYES, " Failed.", " failed, exit code 3."},
      {"stopped", Run::Stopped, IDYES, " Stopped.", " stopped."},
      {"Yes", Run::Answered, IDYES, " Done.", " complete."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::map<std::string, std::string> before = UsersScripts(demo);
    const std::size_t boxesBefore = boxes_.Seen().size();
    boxes_.AnswerWith(c.Answer);
    SetField(ctl::toolField, c.How == Run::Stopped ? dir_.File("hang.exe") : "qarn.exe");
    SetField(ctl::archiveField, c.How == Run::Fails ? "broken.prx" : "qb_scripts.prx");
    if (c.How == Run::Stopped) {
      ShowTab(3);
      Mark();
      Click(ctl::unpackButton);
      ASSERT_TRUE(PumpUntil(
          form_.get(), [&] { return NewLog().find("qarn: hanging") != std::string::npos; }, 10000));
      EXPECT_EQ(TemporaryFiles().size(), 1u);  // the tool's folder, meanwhile
      SendMessageA(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::stop, 0), 0);
      WaitStatus(c.Status);
    } else {
      RunToEnd(3, ctl::unpackButton, c.Status);
    }
    const std::vector<SeenBox> seen = boxes_.Seen();
    const bool asked = c.How == Run::Answered;
    ASSERT_EQ(seen.size(), boxesBefore + (asked ? 1 : 0));
    if (asked) {
      EXPECT_EQ(seen.back().Text, "Unpack replaces 3 existing .qb files. Replace them?");
      EXPECT_NE(seen.back().DefaultButton.find("No"), std::string::npos) << seen.back().DefaultButton;
    }
    EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), c.Ending)) << NewLog();
    EXPECT_TRUE(TemporaryFiles().empty());
    if (c.How == Run::Answered && c.Answer == IDYES) {
      ExpectScripts(demo);
      for (const char* name : {"level1.qb", "level2.qb", "boss.qb"}) {
        if (trash_.Present()) {
          EXPECT_EQ(trash_.TakeBack(dir_.UnixPath() + "/" + name), before.at(name)) << name;
        }
      }
    } else {
      ExpectScripts(before);
      EXPECT_FALSE(dir_.Exists("credits.qb"));
    }
  }
}

// A read-only file is never replaced (Wine would rename over it and lose
// the flag): the job fails saying so and leaves the file as it was, flag
// included. A temporary that cannot be made is told by the system's cause.
TEST_F(ReplaceTest, AReadOnlyFileIsNeverReplacedAndAFailureTellsItsCause) {
  const std::map<std::string, std::string> demo = DemoScripts();
  CopyDemo("qarn.exe");
  CopyDemo("qb_scripts.prx");
  CopyIn(DemoDir() + "\\level1.qb", "story.qb");  // the unpacked level1.qb is the user's own
  Open();
  struct Case {
    const char* Name;
    int Tab;
    int Button;
    const char* txtNameField;
    const char* ReadOnly;  // the file made read-only, or none
    std::string Ending;
  };
  const Case cases[] = {
      {"text", 1, ctl::decompileButton, "level1", "level1.txt", " level1.txt is read-only; it was not replaced."},
      {"unpacked script", 3, ctl::unpackButton, "level1", "level2.qb", " level2.qb is read-only; it was not replaced."},
      {"missing folder", 1, ctl::decompileButton, "missing\\out", nullptr,
       " failed, missing\\out.txt could not be written: " + SystemErrorSentence(ERROR_PATH_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::map<std::string, std::string> before = UsersScripts(demo);
    dir_.Write("level1.txt", "my text\r\n");
    if (c.ReadOnly) {
      ASSERT_TRUE(SetFileAttributesA(dir_.File(c.ReadOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    SetField(ctl::qbNameField, "story");
    SetField(ctl::txtNameField, c.txtNameField);
    SetField(ctl::archiveField, "qb_scripts.prx");
    const std::size_t boxesBefore = boxes_.Seen().size();
    RunToEnd(c.Tab, c.Button, " Failed.");
    EXPECT_EQ(boxes_.Seen().size(), boxesBefore);  // nothing to ask
    EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), c.Ending)) << NewLog();
    EXPECT_EQ(NewLogColourAt(NewLog().size() - 2), RGB(255, 0, 0));
    if (c.ReadOnly) {
      EXPECT_NE(GetFileAttributesA(dir_.File(c.ReadOnly).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
      SetFileAttributesA(dir_.File(c.ReadOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), "my text\r\n");
    ExpectScripts(before);  // an Unpack moves nothing in when one file may not be replaced
    EXPECT_FALSE(dir_.Exists("credits.qb"));
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

// A Tolvane ended hard (TerminateProcess) during a Decompile leaves its
// temporary; the next Tolvane that opens the folder removes it, and a
// temporary file or folder of a running process is kept.
TEST_F(ReplaceTest, WhatAnEndedTolvaneLeftGoesWhenTheFolderIsOpened) {
  CopyDemo("level1.qb");
  HANDLE ready = UseHangingTool();
  // A copy of the program beside it, so that its bare "qarn.exe" is the stand-in.
  CopyIn(ExeDir() + "\\Tolvane.exe", "Tolvane.exe");
  DWORD id = 0;
  const UniqueHandle tolvane =
      StartProgram(dir_.File("Tolvane.exe"), "\"" + dir_.File("level1.qb") + "\"", dir_.Path(), &id);
  ASSERT_TRUE(tolvane);
  const HWND window = WaitForForm(id, 20000);
  ASSERT_NE(window, nullptr);
  // Its Decompile button, once start-up's run has ended.
  HWND decompile = nullptr;
  for (int waited = 0; waited < 20000 && !(decompile && IsWindowEnabled(decompile)); waited += 50) {
    EnumChildWindows(
        window,
        [](HWND Hwnd, LPARAM Found) -> BOOL {
          if (GetDlgCtrlID(Hwnd) != ctl::decompileButton) return TRUE;
          *reinterpret_cast<HWND*>(Found) = Hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&decompile));
    Sleep(50);
  }
  ASSERT_TRUE(decompile && IsWindowEnabled(decompile));
  PostMessageA(decompile, BM_CLICK, 0, 0);
  ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
  const std::string left = ".tolvane-" + std::to_string(id) + "-1.tmp";
  ASSERT_TRUE(dir_.Exists(left));
  TerminateProcess(tolvane.get(), 1);
  ASSERT_EQ(WaitForSingleObject(tolvane.get(), 10000), WAIT_OBJECT_0);
  // Its job object ends the tool; then nothing holds the file any more.
  for (int i = 0; i < 500; ++i) {
    const UniqueHandle file(CreateFileA(dir_.File(left).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) break;
    Sleep(10);
  }
  ASSERT_TRUE(dir_.Exists(left));

  Outsider running("qarn.exe");
  ASSERT_NE(running.Pid(), 0u);
  const std::string live = ".tolvane-" + std::to_string(running.Pid()) + "-1.tmp";
  const std::string liveFolder = ".tolvane-" + std::to_string(running.Pid()) + "-2.unpack";
  const std::string mine = ".tolvane-" + std::to_string(GetCurrentProcessId()) + "-77.tmp";
  const std::string leftFolder = ".tolvane-" + std::to_string(id) + "-3.unpack";
  const std::string lookalike = ".tolvane-notes.txt";
  for (const std::string& name : {live, mine, lookalike}) dir_.Write(name, "x");
  for (const std::string& name : {liveFolder, leftFolder}) {
    ASSERT_TRUE(CreateDirectoryA(dir_.File(name).c_str(), nullptr));
    dir_.Write(name + "\\level1.qb", "x");
  }

  // Start-up in the folder, then File > Open Folder's way in (a second
  // leftover made meanwhile).
  Open();
  EXPECT_FALSE(dir_.Exists(left));
  EXPECT_FALSE(dir_.Exists(leftFolder));
  for (const std::string& name : {live, liveFolder, mine, lookalike}) EXPECT_TRUE(dir_.Exists(name)) << name;
  dir_.Write(left, "x");
  form_.reset();
  Form1Options options;
  options.AppName = kAppName;
  options.OpenPath = dir_.Path();
  CreateForm(options);
  WaitDone();
  EXPECT_FALSE(dir_.Exists(left));
  for (const std::string& name : {live, liveFolder, mine, lookalike}) EXPECT_TRUE(dir_.Exists(name)) << name;
}

}  // namespace

}  // namespace tolvane
