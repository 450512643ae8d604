// Choosing the folder in the real window under Wine: the program's argument,
// File > Open Folder with the system's picker, a drop, and what cannot be
// opened. Folder and file names beyond ASCII throughout.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/Base.h"
#include "services/SystemServices.h"
#include "ui/tests/support/UnicodeFixture.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

using namespace unicodetest;

namespace {

// Drops Paths on the window as the shell does: a DROPFILES block in global
// memory, which the window frees.
void Drop(HWND Window, const std::vector<std::string>& Paths) {
  HGLOBAL memory = DropBlock(Paths);
  ASSERT_NE(memory, nullptr);
  SendMessageW(Window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// Nothing here sends the dialog a message: it may still be setting itself up.
BOOL CALLBACK FindPicker(HWND Hwnd, LPARAM Found) {
  DWORD pid = 0;
  GetWindowThreadProcessId(Hwnd, &pid);
  wchar_t title[32] = {};
  if (pid == GetCurrentProcessId() && IsWindowVisible(Hwnd) && InternalGetWindowText(Hwnd, title, 32) &&
      std::wstring(title) == L"Open Folder" && FindWindowExW(Hwnd, nullptr, L"Edit", nullptr)) {
    *reinterpret_cast<HWND*>(Found) = Hwnd;
    return FALSE;
  }
  return TRUE;
}

// Answers the folder picker from another thread: types Folder into its name
// field and presses its OK button, or cancels it when Folder is empty. Any
// picker still open at the end is cancelled, so no test waits on one.
class PickerDriver {
 public:
  explicit PickerDriver(std::string Folder) : folder_(std::move(Folder)), thread_([this] { Run(); }) {}
  ~PickerDriver() {
    stop_ = true;
    thread_.join();
  }
  int Seen() const { return seen_; }

 private:
  void Run() {
    while (!stop_) {
      HWND picker = nullptr;
      EnumWindows(FindPicker, reinterpret_cast<LPARAM>(&picker));
      if (picker) {
        ++seen_;
        WaitDialogReady(picker);
        if (folder_.empty()) {
          PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        } else {
          SendMessageW(FindWindowExW(picker, nullptr, L"Edit", nullptr), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(Widen(folder_).c_str()));
          PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
        }
        for (int i = 0; i < 500 && IsWindow(picker) && IsWindowVisible(picker); ++i) Sleep(10);
      }
      Sleep(20);
    }
  }
  std::string folder_;
  std::atomic<bool> stop_{false};
  std::atomic<int> seen_{0};
  std::thread thread_;
};

class OpenFolderTest : public UnicodeFixture {
 protected:
  // A folder beside the test's own, holding scripts of both kinds.
  void SetUp() override {
    UnicodeFixture::SetUp();
    folder_ = dir_.File(u8"日本 scripts 😀");
    ASSERT_TRUE(CreateDirectoryW(Widen(folder_).c_str(), nullptr));
    for (const char* name : {u8"mān.qb", "man.qb", u8"Привет.txt", "notes.doc", "pack.prx"})
      dir_.Touch(std::string(u8"日本 scripts 😀\\") + name);
    dir_.Touch("here.qb");
  }

  int Tab() const { return static_cast<int>(SendMessageW(C(ctl::jobTabs), TCM_GETCURSEL, 0, 0)) + 1; }
  bool Checked(int Id) const { return SendMessageW(C(Id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  std::vector<std::string> List() const { return Sorted(ListItems(C(ctl::fileList))); }
  std::string Picked() const {
    const LRESULT index = SendMessageW(C(ctl::fileList), LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? std::string("<none>") : ListItems(C(ctl::fileList))[static_cast<std::size_t>(index)];
  }
  std::string Caption() const { return WindowText(form_->Hwnd()); }

  // The window in the test's own folder, as a plain start shows it.
  void ExpectUnchanged() {
    EXPECT_EQ(Caption(), "Tolvane - " + dir_.Path());
    EXPECT_EQ(CurrentDirectory(), dir_.Path());
    EXPECT_EQ(List(), (std::vector<std::string>{"here"}));
  }
  // The window in folder_.
  void ExpectInFolder() {
    EXPECT_EQ(Caption(), "Tolvane - " + folder_);
    EXPECT_EQ(CurrentDirectory(), folder_);
  }
  // The one new message box since Before, which says Says.
  void ExpectBox(std::size_t Before, const std::string& Says) {
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), Before + 1);
    EXPECT_EQ(seen.back().Title, "Tolvane");
    EXPECT_NE(seen.back().Text.find(Says), std::string::npos) << seen.back().Text;
    EXPECT_TRUE(seen.back().OwnerIsForm);
  }

  std::string folder_;
};

TEST_F(OpenFolderTest, TheArgumentOpensAFolderOrPicksAFileInIt) {
  struct Case {
    std::string Path;
    int Tab;
    std::vector<std::string> List;
    std::string Picked;
    std::string qbNameField, compileNameField, archiveField;
  };
  const std::string sub = u8"日本 scripts 😀";
  const Case cases[] = {
      {folder_, 2, {"man", u8"mān"}, "<none>", "", "", "qb_scripts.prx"},
      {sub, 2, {"man", u8"mān"}, "<none>", "", "", "qb_scripts.prx"},  // relative to the current folder
      {sub + u8"\\mān.qb", 2, {"man", u8"mān"}, u8"mān", u8"mān", "", "qb_scripts.prx"},
      {folder_ + "\\MAN.QB", 2, {"man", u8"mān"}, "man", "man", "", "qb_scripts.prx"},
      {folder_ + u8"\\Привет.txt", 3, {u8"Привет"}, u8"Привет", "", u8"Привет", "qb_scripts.prx"},
      {folder_ + "\\pack.prx", 4, {"man", u8"mān"}, "<none>", "", "", "pack.prx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(SetCurrentDirectoryW(Widen(dir_.Path()).c_str()));
    Form1Options options;
    options.OpenPath = c.Path;
    OpenWithoutWaiting(options);
    ExpectInFolder();
    EXPECT_EQ(Tab(), c.Tab);
    EXPECT_EQ(List(), c.List);
    EXPECT_EQ(Picked(), c.Picked);
    EXPECT_EQ(Text(ctl::qbNameField), c.qbNameField);
    EXPECT_EQ(Text(ctl::txtNameField), c.qbNameField);
    EXPECT_EQ(Text(ctl::compileNameField), c.compileNameField);
    EXPECT_EQ(Text(ctl::archiveField), c.archiveField);
    EXPECT_EQ(Checked(ctl::txtOption), c.Tab == 3);
    WaitDone();  // start-up's run of the tool, in the new folder
    form_.reset();
  }
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(OpenFolderTest, WhatCannotBeOpenedIsSaidAndNothingChanges) {
  struct Case {
    std::string Path;
    std::string Says;
  };
  const Case cases[] = {
      {dir_.File(u8"nowhere ā"), "The folder \"" + dir_.File(u8"nowhere ā") + "\" does not exist."},
      {dir_.File(u8"nowhere ā\\deeper"), "does not exist."},
      {folder_ + "\\gone.qb", "The file \"" + folder_ + "\\gone.qb\" does not exist."},
      {folder_ + "\\notes.doc", "\"" + folder_ + "\\notes.doc\" is not a folder, a script"},
  };
  // As the argument, then dropped on the window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    Form1Options options;
    options.OpenPath = c.Path;
    const std::size_t before = boxes_.Seen().size();
    OpenWithoutWaiting(options);
    ExpectBox(before, c.Says);
    ExpectUnchanged();
    WaitDone();
    Drop(form_->Hwnd(), {c.Path});
    ExpectBox(before + 1, c.Says);
    ExpectUnchanged();
    form_.reset();
  }
}

TEST_F(OpenFolderTest, ADroppedFolderOrFileOpensLikeTheArgument) {
  Open();
  ShowTab(3);  // UnPack, which a dropped script leaves for its own page
  Drop(form_->Hwnd(), {folder_});
  ExpectInFolder();
  EXPECT_EQ(Tab(), 4);
  EXPECT_EQ(List(), (std::vector<std::string>{"man", u8"mān"}));

  Drop(form_->Hwnd(), {folder_ + u8"\\Привет.txt"});
  EXPECT_EQ(Tab(), 3);
  EXPECT_EQ(List(), (std::vector<std::string>{u8"Привет"}));
  EXPECT_EQ(Picked(), u8"Привет");
  EXPECT_EQ(Text(ctl::compileNameField), u8"Привет");

  Drop(form_->Hwnd(), {folder_ + u8"\\mān.qb"});
  EXPECT_EQ(Tab(), 2);
  EXPECT_EQ(List(), (std::vector<std::string>{"man", u8"mān"}));
  EXPECT_EQ(Picked(), u8"mān");
  EXPECT_EQ(Text(ctl::qbNameField), u8"mān");
  EXPECT_EQ(Text(ctl::txtNameField), u8"mān");
  EXPECT_TRUE(boxes_.Seen().empty());

  // Back in the test's folder the fields that named the other folder's
  // files empty; a name typed for a file both folders have stays.
  dir_.Touch(u8"日本 scripts 😀\\typed.txt");
  dir_.Touch("typed.txt");
  SetWindowTextW(C(ctl::compileNameField), L"typed");
  Drop(form_->Hwnd(), {dir_.Path()});
  EXPECT_EQ(Caption(), "Tolvane - " + dir_.Path());
  EXPECT_EQ(List(), (std::vector<std::string>{"here"}));
  EXPECT_EQ(Text(ctl::qbNameField), "");
  EXPECT_EQ(Text(ctl::txtNameField), "");
  EXPECT_EQ(Text(ctl::compileNameField), "typed");

  // More than one item at a time is not taken.
  const std::size_t before = boxes_.Seen().size();
  Drop(form_->Hwnd(), {folder_, folder_ + u8"\\mān.qb"});
  ExpectBox(before, "Drop one folder or one file at a time.");
  EXPECT_EQ(CurrentDirectory(), dir_.Path());
}

TEST_F(OpenFolderTest, ThePickerOpensTheChosenFolder) {
  Open();
  {
    PickerDriver picker(folder_);
    SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::openFolder, 0), 0);  // returns once it is answered
    EXPECT_EQ(picker.Seen(), 1);
  }
  ExpectInFolder();
  EXPECT_EQ(List(), (std::vector<std::string>{"man", u8"mān"}));

  // Cancelled, it changes nothing; Ctrl+O opens it too.
  {
    PickerDriver picker("");
    BYTE keys[256];
    GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    MSG msg{form_->Hwnd(), WM_KEYDOWN, 'O', 1, GetTickCount(), {}};
    EXPECT_TRUE(form_->PreTranslateMessage(msg));
    keys[VK_CONTROL] = control;
    SetKeyboardState(keys);
    PumpUntil(
        form_.get(), [&picker] { return picker.Seen() > 0; }, 5000);
    EXPECT_EQ(picker.Seen(), 1);
  }
  ExpectInFolder();
  EXPECT_TRUE(boxes_.Seen().empty());

  HMENU file = GetSubMenu(GetMenu(form_->Hwnd()), 0);
  wchar_t caption[64] = {};
  GetMenuStringW(file, menu::openFolder, caption, 64, MF_BYCOMMAND);
  EXPECT_EQ(Narrow(caption), "&Open Folder...\tCtrl+O");
}

TEST_F(OpenFolderTest, TheFolderCannotChangeWhileAJobRuns) {
  // Start-up's run of the tool is a job like any other: here one that waits.
  SettingsStore(root_).SaveSetting(kAppName, ToolSetting::Section, ToolSetting::Key, Tool("sleeper.exe"));
  OpenWithoutWaiting();
  ASSERT_TRUE(Form1TestAccess::Pipe(*form_)->Active());
  HWND window = form_->Hwnd();
  HMENU file = GetSubMenu(GetMenu(window), 0);
  SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_TRUE(GetMenuState(file, menu::openFolder, MF_BYCOMMAND) & MF_GRAYED);

  PickerDriver picker("");  // would cancel a picker that should not open
  std::size_t before = boxes_.Seen().size();
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(menu::openFolder, 0), 0);
  ExpectBox(before, "A job is running in the current folder.");
  Drop(window, {folder_});
  ExpectBox(before + 1, "A job is running in the current folder.");
  before += 2;
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG msg{window, WM_KEYDOWN, 'O', 1, GetTickCount(), {}};
  EXPECT_TRUE(form_->PreTranslateMessage(msg));  // the shortcut is taken, and opens nothing
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  Settle(form_.get());
  EXPECT_LE(boxes_.Seen().size(), before + 1);  // at most the same refusal
  EXPECT_EQ(picker.Seen(), 0);
  ExpectUnchanged();

  SendMessageW(window, WM_COMMAND, MAKEWPARAM(menu::stop, 0), 0);  // Job > Stop ends it
  SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_FALSE(GetMenuState(file, menu::openFolder, MF_BYCOMMAND) & MF_GRAYED);
  Drop(window, {folder_});
  ExpectInFolder();
}

// The real program, started with a Unicode argument.

BOOL CALLBACK FindQbNameField(HWND Hwnd, LPARAM Found) {
  if (GetDlgCtrlID(Hwnd) != ctl::qbNameField) return TRUE;
  *reinterpret_cast<HWND*>(Found) = Hwnd;
  return FALSE;
}

TEST_F(OpenFolderTest, TheProgramStartsInTheFolderOfItsArgument) {
  const std::string exe = dir_.File("tolvane_argument_" + std::to_string(GetCurrentProcessId()) + ".exe");
  ASSERT_TRUE(CopyFileW(Widen(ExeDir() + "\\Tolvane.exe").c_str(), Widen(exe).c_str(), FALSE));
  DWORD id = 0;
  const UniqueHandle process = StartProgram(exe, "\"" + folder_ + u8"\\mān.qb\"", "", &id);
  ASSERT_TRUE(process);
  struct End {
    HANDLE Process;
    ~End() {
      if (WaitForSingleObject(Process, 0) == WAIT_TIMEOUT) TerminateProcess(Process, 1);
    }
  } end{process.get()};

  // The caption is set before the window shows.
  HWND window = WaitForForm(id, 10000);
  ASSERT_NE(window, nullptr) << "no window";
  EXPECT_EQ(WindowText(window), "Tolvane - " + folder_);
  HWND text1 = nullptr;
  EnumChildWindows(window, FindQbNameField, reinterpret_cast<LPARAM>(&text1));
  ASSERT_NE(text1, nullptr);
  wchar_t picked[64] = {};
  SendMessageW(text1, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(picked));
  EXPECT_EQ(Narrow(picked), u8"mān");

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
}

}  // namespace

namespace {

// File > Recent Folders after a restart of the window (the same settings):
// the folders opened, the most recent first and each once; choosing one
// opens it, and one that has gone says so and offers to leave the list. The
// window still starts where it is started.
TEST_F(OpenFolderTest, RecentFoldersListsTheFoldersOpenedAfterARestart) {
  const std::string gone = dir_.File(u8"gone café");
  ASSERT_TRUE(CreateDirectoryW(Widen(gone).c_str(), nullptr));
  Form1Options options;
  options.OpenPath = gone;
  OpenWithoutWaiting(options);
  WaitDone();
  for (const std::string& folder : {folder_, dir_.Path(), folder_}) Drop(form_->Hwnd(), {folder});
  form_.reset();
  ASSERT_TRUE(RemoveDirectoryW(Widen(gone).c_str()));
  ASSERT_TRUE(SetCurrentDirectoryW(Widen(dir_.Path()).c_str()));

  OpenWithoutWaiting();
  ExpectUnchanged();
  WaitDone();  // the folder stays as it is while start-up's run goes on
  EXPECT_EQ(SettingsStore(root_).GetList(kAppName, RecentFoldersSetting::Section, RecentFoldersSetting::Key),
            (std::vector<std::string>{folder_, dir_.Path(), gone}));
  HMENU recent = GetSubMenu(GetSubMenu(GetMenu(form_->Hwnd()), 0), 1);
  ASSERT_NE(recent, nullptr);
  auto items = [&] {
    SendMessageW(form_->Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(recent), MAKELPARAM(1, FALSE));
    std::vector<std::string> shown;
    for (int i = 0; i < GetMenuItemCount(recent); ++i) {
      wchar_t text[300] = L"";
      GetMenuStringW(recent, static_cast<UINT>(i), text, 300, MF_BYPOSITION);
      shown.push_back(Narrow(text) +
                      ((GetMenuState(recent, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) ? " (greyed)" : ""));
    }
    return shown;
  };
  // Each can be chosen: a greyed one could not say why it does not open.
  EXPECT_EQ(items(), (std::vector<std::string>{"&1 " + folder_, "&2 " + dir_.Path(), "&3 " + gone}));

  SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::recentFolder, 0), 0);
  ExpectInFolder();
  EXPECT_EQ(List(), (std::vector<std::string>{"man", u8"mān"}));
  EXPECT_TRUE(boxes_.Seen().empty());

  // The one that has gone: why, and whether to remove it; No keeps it, Yes
  // removes it (and only it), and the folder stays as it was either way.
  const std::string question =
      "The folder \"" + gone + "\" does not exist. The folder was not changed. Remove it from Recent Folders?";
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    items();
    const std::size_t before = boxes_.Seen().size();
    boxes_.AnswerWith(answer);
    SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::recentFolder + 2, 0), 0);
    ExpectBox(before, question);
    EXPECT_EQ(boxes_.Seen().back().Buttons, (std::vector<std::string>{"&Yes", "&No"}));
    ExpectInFolder();
  }
  EXPECT_EQ(boxes_.Seen().size(), 2u);
  EXPECT_EQ(items(), (std::vector<std::string>{"&1 " + folder_, "&2 " + dir_.Path()}));
  EXPECT_EQ(SettingsStore(root_).GetList(kAppName, RecentFoldersSetting::Section, RecentFoldersSetting::Key),
            (std::vector<std::string>{folder_, dir_.Path()}));
}

}  // namespace

}  // namespace tolvane
