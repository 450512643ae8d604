// The user's editor under Wine, with a stand-in (editor_stub) that records
// what it was given: Job > Edit Script (Ctrl+E), the log's error lines as
// links (a double-click, Enter, F4 and Shift+F4), the status of a failed
// Compile, and Edit > Editor... with an editor found installed.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ui/parts/FormParts.h"
#include "ui/tests/support/EditorStubFixture.h"

namespace tolvane {

namespace {

using namespace jobstest;

class EditorTest : public EditorStubFixture {
 protected:
  std::string SavedEditor() const {
    return SettingsStore(root_).GetSetting(kAppName, EditorSetting::Section, EditorSetting::Key, "<missing>");
  }

  // A key pressed in Target with the modifier key Held down.
  void Press(HWND Target, UINT Key, int Held = 0) { PressKey(form_.get(), Target, Key, Held); }

  void Pick(int Option, const std::string& Shown) {
    Click(Option);
    Click(ctl::refreshButton);  // Refresh
    const std::vector<std::string> items = ListItems(C(ctl::fileList));
    const auto at = std::find(items.begin(), items.end(), Shown);
    ASSERT_NE(at, items.end()) << Shown;
    ClickListItem(C(ctl::fileList), static_cast<int>(at - items.begin()));
  }

  // Where the log's line holding Text starts, in the box's units; -1 when none.
  LONG LineStart(const std::string& Text) const {
    const std::string log = Log();
    const std::size_t at = log.find(Text);
    if (at == std::string::npos) return -1;
    const std::size_t start = log.rfind('\r', at);
    return static_cast<LONG>(utf8::ToUtf16(log.substr(0, start == std::string::npos ? 0 : start + 1)).size());
  }
  bool Underlined(LONG Position) const { return LogUnderlinedAt(C(ctl::logBox), Position); }
  std::string Selected() const {
    HWND box = C(ctl::logBox);
    CHARRANGE range{};
    SendMessageW(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    std::wstring text(static_cast<std::size_t>(range.cpMax - range.cpMin) + 1, L'\0');
    SendMessageW(box, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
    return Narrow(text.c_str());
  }
  void DoubleClickLogAt(LONG Position) {
    HWND box = C(ctl::logBox);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    POINTL point{};
    SendMessageW(box, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), Position + 2);
    DoubleClickAt(box, POINT{point.x + 2, point.y + 2});
  }
};

// Ctrl+E opens the pick's text file: a .txt itself, a .qb's NAME.txt; any
// name, as one argument, the line 1.
TEST_F(EditorTest, EditScriptOpensThePicksTextFile) {
  struct Case {
    int Option;
    const char* Make;  // the files of the case
    const char* Make2;
    const char* Shown;  // the list's entry
    const char* Opens;
  };
  const Case cases[] = {
      {ctl::qbOption, "level1.qb", "level1.txt", "level1", "level1.txt"},
      {ctl::txtOption, "my & 100% level.txt", "", "my & 100% level", "my & 100% level.txt"},
      {ctl::qbOption, "a & b %x% ^c.qb", "a & b %x% ^c.txt", "a & b %x% ^c", "a & b %x% ^c.txt"},
      {ctl::qbOption, "a.qb.qb", "a.qb.txt", "a.qb", "a.qb.txt"},
  };
  CopyDemo("qarn.exe");
  Open();
  std::vector<std::string> want;
  for (const Case& c : cases) {
    dir_.Write(c.Make, "x\n");
    if (*c.Make2) dir_.Write(c.Make2, "x\n");
    Pick(c.Option, c.Shown);
    Press(C(ctl::fileList), 'E', VK_CONTROL);
    want.push_back(Opened(1, c.Opens));
    ASSERT_TRUE(WaitRecords(want.size())) << c.Make;
  }
  EXPECT_EQ(Records(), want);
  EXPECT_TRUE(boxes_.Seen().empty());
}

// A .qb without its NAME.txt: the question offers its Decompile; No opens nothing.
TEST_F(EditorTest, EditScriptOffersToDecompileAMissingText) {
  CopyDemo("qarn.exe");
  CopyDemo("level1.qb");
  Open();
  boxes_.AnswerWith(IDNO);
  Pick(ctl::qbOption, "level1");
  Press(C(ctl::fileList), 'E', VK_CONTROL);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !boxes_.Seen().empty(); }, 10000));
  EXPECT_EQ(boxes_.Seen()[0].Text, "level1.txt does not exist yet. Decompile level1.qb first?");
  SettleChildren(form_.get());
  EXPECT_FALSE(dir_.Exists("level1.txt"));
  EXPECT_TRUE(Records().empty());
}

// A Compile of a bad script: qarn's "qarn: level1.txt:3: ..." is a link, the
// status counts it, and F4, a double-click and Enter open it at line 3.
TEST_F(EditorTest, AFailedCompileLinksItsError) {
  CopyDemo("qarn.exe");
  dir_.Write("level1.txt", "one\ntwo\n#qarnx bad\nfour\n");
  Open();
  Pick(ctl::txtOption, "level1");
  Click(ctl::compileButton);
  WaitStatus(" Failed: 1 error (level1.txt:3).");
  const LONG line = LineStart("qarn: level1.txt:3:");
  ASSERT_GE(line, 0) << Log();
  EXPECT_TRUE(Underlined(line + 8));
  EXPECT_FALSE(Underlined(LineStart(" failed, exit code")));

  Press(C(ctl::logBox), VK_F4);
  ASSERT_TRUE(WaitRecords(1));
  EXPECT_EQ(Selected().substr(0, 19), "qarn: level1.txt:3:");
  SetFocus(C(ctl::logBox));
  DoubleClickLogAt(line);
  ASSERT_TRUE(WaitRecords(2));
  Press(C(ctl::logBox), VK_RETURN);
  ASSERT_TRUE(WaitRecords(3));
  EXPECT_EQ(Records(), std::vector<std::string>(3, Opened(3, "level1.txt")));
}

// Three error lines of two files, in three forms: F4 steps forward, stops at
// the last (opening nothing more), and Shift+F4 steps back.
TEST_F(EditorTest, F4AndShiftF4StepThroughTheErrors) {
  dir_.Write("a.txt", "a\n");
  dir_.Write("b b.txt", "b\n");
  dir_.Write("errors.cmd", "@echo a.txt:2: first\r\n@echo not an error: 3\r\n@echo qarn: b b.txt(5): second\r\n@echo " +
                               dir_.File("a.txt") + ":9:1: third\r\n@echo missing.txt:4: no such file\r\n");
  SettingsStore(root_).SaveSetting(kAppName, ToolSetting::Section, ToolSetting::Key, ".\\errors.cmd");
  Open();
  // F4 in the Decompile option's drop-down list opens the list, as ever.
  ShowTab(1);
  SetFocus(C(ctl::decompileOption));
  Press(C(ctl::decompileOption), VK_F4);
  EXPECT_TRUE(SendMessageW(C(ctl::decompileOption), CB_GETDROPPEDSTATE, 0, 0));
  SendMessageW(C(ctl::decompileOption), CB_SHOWDROPDOWN, FALSE, 0);
  SettleChildren(form_.get());
  EXPECT_TRUE(Records().empty());

  for (int i = 0; i < 4; ++i) Press(C(ctl::logBox), VK_F4);  // the fourth: the end
  ASSERT_TRUE(WaitRecords(3));
  EXPECT_EQ(Selected(), dir_.File("a.txt") + ":9:1: third");
  for (int i = 0; i < 2; ++i) Press(C(ctl::logBox), VK_F4, VK_SHIFT);
  ASSERT_TRUE(WaitRecords(5));
  SettleChildren(form_.get());
  EXPECT_EQ(Records(), (std::vector<std::string>{Opened(2, "a.txt"), Opened(5, "b b.txt"), Opened(9, "a.txt"),
                                                 Opened(5, "b b.txt"), Opened(2, "a.txt")}));
  EXPECT_EQ(Selected(), "a.txt:2: first");
}

// Edit > Editor... offers an editor found by its App Paths entry; choosing it
// fills the command, and OK keeps it as the setting.
TEST_F(EditorTest, TheEditorDialogOffersAnInstalledEditor) {
  const std::string notepad = dir_.File("notepad++.exe");
  CopyIn(ExeDir() + "\\editor_stub.exe", "notepad++.exe");
  const char appPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\notepad++.exe";
  ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, appPath, nullptr, REG_SZ, notepad.c_str(),
                            static_cast<DWORD>(notepad.size() + 1)),
            ERROR_SUCCESS);
  CopyDemo("qarn.exe");
  Open();
  std::atomic<bool> done{false};
  std::vector<std::string> entries;
  std::string before, chosen;
  std::thread user([&] {
    HWND dialog = nullptr;
    for (int i = 0; i < 400 && !dialog; ++i, Sleep(25)) dialog = FindWindowW(L"#32770", L"Editor");
    if (dialog) {
      HWND list = GetDlgItem(dialog, EditorDialog::kEntries);
      for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
        wchar_t text[256] = L"";
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(Narrow(text));
      }
      before = WindowText(GetDlgItem(dialog, EditorDialog::kCommand));
      SendMessageW(list, CB_SETCURSEL, 1, 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(EditorDialog::kEntries, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
      chosen = WindowText(GetDlgItem(dialog, EditorDialog::kCommand));
      SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
    done = true;
  });
  PostMessageW(form_->Hwnd(), WM_COMMAND, menu::editor, 0);
  PumpUntil(
      form_.get(), [&] { return done.load(); }, 15000);
  user.join();
  RegDeleteTreeA(HKEY_CURRENT_USER, appPath);
  EXPECT_EQ(entries, (std::vector<std::string>{EditorDialog::kSystemEntry, "Notepad++"}));
  EXPECT_EQ(before, "\"" + ExeDir() + "\\editor_stub.exe\" \"" + record_ + "\" -n%l \"%f\"");
  EXPECT_EQ(chosen, "\"" + notepad + "\" -n%l \"%f\"");
  EXPECT_EQ(SavedEditor(), chosen);
}

// With no command, the system's editor: a text file's edit verb, else the
// Windows folder's Notepad; never the open verb, and never a verb for a
// program (mz.txt holds payload.exe's bytes: Wine's shell runs such a file
// for a verb its kind lacks). Without Notepad a program is refused. The
// kinds are set here (Wine reads the classes of the machine only), their
// verbs the stand-in, and put back at the end.
TEST_F(EditorTest, NoCommandOpensTheSystemsEditor) {
  struct Case {
    const char* Kind;    // the .txt files' ProgID
    const char* Script;  // the list's entry
    bool NoNotepad;      // the Windows folder's Notepad moved away
    const char* Verb;    // what the stand-in records first ("" when Notepad starts or a message shows)
    const char* Shown;   // the message, or ""
  };
  const Case cases[] = {
      {"TolvaneTest.Edit", "notes & 100%", false, "edit", ""},
      {"TolvaneTest.OpenOnly", "notes & 100%", false, "", ""},
      {"TolvaneTest.Edit", "mz", false, "", ""},
      {"TolvaneTest.OpenOnly", "mz", true, "",
       "mz.txt was not opened: it may be a program (by its name or its first bytes), and Tolvane opens such a file "
       "only in Notepad, which is not there (C:\\windows\\notepad.exe). Set your editor in Edit > Editor..."},
  };
  const std::string stub = "\"" + ExeDir() + "\\editor_stub.exe\" \"" + record_ + "\" ";
  const struct {
    const char* Key;
    std::string Command;
  } verbs[] = {{"TolvaneTest.Edit\\shell\\edit\\command", stub + "edit \"%1\""},
               {"TolvaneTest.OpenOnly\\shell\\open\\command", stub + "open \"%1\""}};
  for (const auto& verb : verbs)
    ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, verb.Key, nullptr, REG_SZ, verb.Command.c_str(),
                              static_cast<DWORD>(verb.Command.size() + 1)),
              ERROR_SUCCESS);
  UseEditor("");
  CopyDemo("qarn.exe");
  dir_.Write("notes & 100%.txt", "x\n");
  CopyIn(ExeDir() + "\\payload.exe", "mz.txt");
  Open();
  char before[256] = "";
  DWORD size = sizeof before;
  const bool had =
      RegGetValueA(HKEY_CLASSES_ROOT, ".txt", nullptr, RRF_RT_REG_SZ, nullptr, before, &size) == ERROR_SUCCESS;
  const std::wstring notepad = Widen(WindowsDirectory() + "\\notepad.exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Kind) + " " + c.Script);
    ASSERT_EQ(
        RegSetKeyValueA(HKEY_CLASSES_ROOT, ".txt", nullptr, REG_SZ, c.Kind, static_cast<DWORD>(strlen(c.Kind) + 1)),
        ERROR_SUCCESS);
    if (c.NoNotepad) {
      ASSERT_TRUE(MoveFileW(notepad.c_str(), (notepad + L".away").c_str()));
    }
    Pick(ctl::txtOption, c.Script);
    const std::size_t seen = boxes_.Seen().size();
    const std::size_t recorded = Records().size();
    Press(C(ctl::fileList), 'E', VK_CONTROL);
    std::vector<DWORD> editors;
    EXPECT_TRUE(PumpUntil(
        form_.get(),
        [&] {
          editors = ChildProcesses(GetCurrentProcessId(), "notepad.exe");
          return !editors.empty() || boxes_.Seen().size() > seen || Records().size() > recorded;
        },
        20000));
    for (DWORD id : editors) Watched(id).End(0);
    if (c.NoNotepad) MoveFileW((notepad + L".away").c_str(), notepad.c_str());
    const std::vector<SeenBox> boxes = boxes_.Seen();
    EXPECT_EQ(boxes.size() > seen ? boxes.back().Text : std::string(), c.Shown);
    const std::vector<std::string> records = Records();
    EXPECT_EQ(records.size() > recorded ? records[recorded].substr(0, 4) : std::string(), c.Verb);
    EXPECT_EQ(editors.empty(), *c.Shown || *c.Verb);
  }
  SettleChildren(form_.get());
  EXPECT_FALSE(dir_.Exists("mz.txt.ran"));
  if (had)
    RegSetKeyValueA(HKEY_CLASSES_ROOT, ".txt", nullptr, REG_SZ, before, static_cast<DWORD>(strlen(before) + 1));
  else
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".txt");
  for (const char* kind : {"TolvaneTest.Edit", "TolvaneTest.OpenOnly"}) RegDeleteTreeA(HKEY_CLASSES_ROOT, kind);
}

// A tool's lines that name programs are no links, with the system's editor
// and with one of the user's: "payload.exe:1:", "payload.bat:2:", a program
// in another folder by full path, and mz.txt (payload.exe's bytes) are
// neither underlined nor counted, F4 passes them by and a double-click on
// them opens nothing; the one text file's line opens. Nothing runs: each
// planted program would leave a marker beside itself.
TEST_F(EditorTest, LinesNamingProgramsRunNothing) {
  CreateDirectoryW(Widen(dir_.File("other")).c_str(), nullptr);
  for (const char* name : {"payload.exe", "mz.txt", "other\\payload.exe"}) CopyIn(ExeDir() + "\\payload.exe", name);
  dir_.Write("payload.bat", "@echo ran> \"%~f0.ran\"\r\n");
  dir_.Write("a.txt", "1\n2\n3\n4\n5\n");
  const std::vector<std::string> programs = {"payload.exe:1: error", "payload.bat:2: error",
                                             dir_.File("other\\payload.exe") + ":3: error", "mz.txt:4: error"};
  std::string script;
  for (const std::string& line : programs) script += "@echo " + line + "\r\n";
  script += "@echo a.txt:5: error\r\n@if not \"%~1\"==\"\" exit /b 1\r\n";
  dir_.Write("errors.cmd", script);
  SettingsStore(root_).SaveSetting(kAppName, ToolSetting::Section, ToolSetting::Key, dir_.File("errors.cmd"));
  Open();
  SetField(ctl::compileNameField, "a");
  const std::string stub = "\"" + ExeDir() + "\\editor_stub.exe\" \"" + record_ + "\" -n%l \"%f\"";
  for (const std::string& editor : {stub, std::string()}) {
    SCOPED_TRACE(editor);
    UseEditor(editor);
    ShowTab(2);
    Click(ctl::compileButton);
    WaitStatus(" Failed: 1 error (a.txt:5).");
    for (const std::string& line : programs) {
      const LONG start = LineStart(line);
      ASSERT_GE(start, 0) << line;
      EXPECT_FALSE(Underlined(start + 2)) << line;
      SetFocus(C(ctl::logBox));
      DoubleClickLogAt(start);
    }
    EXPECT_TRUE(Underlined(LineStart("a.txt:5:") + 2));
    for (int i = 0; i < 3; ++i) Press(C(ctl::logBox), VK_F4);
    std::vector<DWORD> notepads;
    ASSERT_TRUE(PumpUntil(
        form_.get(),
        [&] {
          notepads = ChildProcesses(GetCurrentProcessId(), "notepad.exe");
          return editor.empty() ? !notepads.empty() : Records().size() >= 1;
        },
        20000));
    Settle(form_.get());  // the presses all handled: every notepad started has started
    notepads = ChildProcesses(GetCurrentProcessId(), "notepad.exe");
    EXPECT_EQ(notepads.size(), editor.empty() ? 1u : 0u);
    for (DWORD id : notepads) Watched(id).End(0);
  }
  EXPECT_EQ(Records(), std::vector<std::string>{Opened(5, "a.txt")});
  for (const char* name : {"payload.exe", "payload.bat", "other\\payload.exe", "mz.txt"})
    EXPECT_FALSE(dir_.Exists(std::string(name) + ".ran")) << name;
  EXPECT_TRUE(boxes_.Seen().empty());
}

// File > Open Folder in Explorer starts the Windows folder's Explorer on the
// current folder with the picked file selected.
TEST_F(EditorTest, OpenFolderInExplorerSelectsThePick) {
  CopyDemo("qarn.exe");
  dir_.Write("a & b.txt", "x\n");
  Open();
  Pick(ctl::txtOption, "a & b");
  SendMessageW(form_->Hwnd(), WM_COMMAND, menu::showInExplorer, 0);
  std::vector<DWORD> shown;
  EXPECT_TRUE(PumpUntil(
      form_.get(), [&] { return !(shown = ChildProcesses(GetCurrentProcessId(), "explorer.exe")).empty(); }, 20000));
  for (DWORD id : shown) Watched(id).End(0);
  EXPECT_TRUE(boxes_.Seen().empty());
}

// An editor that would hand a name to cmd.exe refuses what cmd.exe reads
// again, with a message, and starts nothing: a batch file by the name the
// system starts, whatever trailing dot or blank the command gives it. The
// batch file takes the quotes off the name (%~2), so under cmd.exe
// "x&payload&.txt" would run the folder's payload.exe.
TEST_F(EditorTest, ABatchFileEditorRefusesANameCmdWouldRead) {
  const struct {
    const char* Editor;  // as the command names it, in the folder
    const char* Script;
  } cases[] = {{"edit.cmd", "a & b"}, {"ed.bat.", "x&payload&"}, {"ed.bat ", "x&payload&"}};
  for (const char* name : {"edit.cmd", "ed.bat"}) dir_.Write(name, "@echo %~2>> \"%~dp0record.log\"\r\n");
  CopyIn(ExeDir() + "\\payload.exe", "payload.exe");
  CopyDemo("qarn.exe");
  dir_.Write("a & b.txt", "x\n");
  dir_.Write("x&payload&.txt", "x\n");
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Editor);
    UseEditor("\"" + dir_.File(c.Editor) + "\" %l \"%f\"");
    Pick(ctl::txtOption, c.Script);
    const std::size_t seen = boxes_.Seen().size();
    Press(C(ctl::fileList), 'E', VK_CONTROL);
    EXPECT_TRUE(PumpUntil(
        form_.get(), [&] { return boxes_.Seen().size() > seen || dir_.Exists("payload.exe.ran"); }, 10000));
    const std::vector<SeenBox> boxes = boxes_.Seen();
    EXPECT_EQ(boxes.size() > seen ? boxes.back().Text : std::string(),
              dir_.File(std::string(c.Script) + ".txt") +
                  " cannot be given to the editor safely: its name holds the character &.");
  }
  SettleChildren(form_.get());
  EXPECT_FALSE(dir_.Exists("record.log"));
  EXPECT_FALSE(dir_.Exists("payload.exe.ran"));
}

}  // namespace

}  // namespace tolvane
