// The real Form1 under Wine: created in this process, driven through its real
// controls, read back from them.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/Form1.h"
#include "test_programs/form_test_child/Spew.h"
#include "ui/tests/support/FormFixture.h"
#include "ui/tests/support/FormTestSupport.h"
#include "core/jobs/JobRules.h"
#include "pipe/ShellPipeTestAccess.h"
#include "services/SystemServices.h"
#include "generated/TolvaneVersion.h"
#include "ui/layout/WindowLayout.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

using namespace formtest;

namespace {

const int kFrames[] = {ctl::exePage, ctl::decompilePage, ctl::compilePage, ctl::unpackPage,
                       ctl::packPage};  // tabs 1 to 5

class Form1Test : public FormFixture {
 protected:
  Form1Test() : FormFixture("form1") {}

  void TearDown() override {
    FormFixture::TearDown();
    SetEnvironmentVariableA("FORM_TEST_CHILD", nullptr);
  }

  void StoreTool(const std::string& Value) {
    SettingsStore(root_).SaveSetting(ApplicationName(ModulePath()), ToolSetting::Section, ToolSetting::Key, Value);
  }
  // The tool is the test child, which, started alone, does what Action says.
  void StoreChildTool(const std::string& Action) {
    SetEnvironmentVariableA("FORM_TEST_CHILD", Action.c_str());
    StoreTool("form_test_child.exe");
  }

  Form1& Open() { return CreateForm(); }

  bool Checked(int Id) const { return SendMessageA(C(Id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  int Tab() const { return static_cast<int>(SendMessageA(C(ctl::jobTabs), TCM_GETCURSEL, 0, 0)) + 1; }
  std::vector<std::string> List() const { return ListItems(C(ctl::fileList)); }

  // Which page is showing, 1 to 5; 0 unless exactly one is.
  int VisiblePage() const {
    int page = 0, count = 0;
    for (int i = 0; i < 5; ++i)
      if (IsWindowVisible(C(kFrames[i]))) page = i + 1, ++count;
    return count == 1 ? page : 0;
  }
};

TEST_F(Form1Test, StartsUpInTheStateOfItsTable) {
  for (const char* name : {"level1.qb", "menu.qb", "notes.txt"}) dir_.Touch(name);
  Open();

  EXPECT_EQ(WindowText(form_->Hwnd()), "Tolvane - " + dir_.Path());  // started in it, without an argument
  EXPECT_EQ(Tab(), 2);
  EXPECT_EQ(VisiblePage(), 2);
  EXPECT_TRUE(Checked(ctl::qbOption));
  EXPECT_FALSE(Checked(ctl::txtOption));
  EXPECT_EQ(Sorted(List()), (std::vector<std::string>{"level1", "menu"}));
  EXPECT_EQ(Text(ctl::listHeading), "Choose File to DeCompile");
  EXPECT_EQ(GetFocus(), C(ctl::fileList));  // the keyboard starts in the list
  // The start-up run of the tool is a job: no other starts meanwhile.
  EXPECT_TRUE(form_->JobRunning());
  for (int id : {ctl::decompileButton, ctl::compileButton, ctl::unpackButton, ctl::contentsButton})
    EXPECT_FALSE(IsWindowEnabled(C(id))) << id;

  HWND combo = C(ctl::decompileOption);
  ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  char item[16] = {};
  SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, "-vivu1");
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(ctl::decompileOption), " ");

  EXPECT_EQ(Text(ctl::toolField), "qarn.exe");  // no settings entry yet
  EXPECT_EQ(Text(ctl::archiveField), "qb_scripts.prx");
  for (int id : {ctl::qbNameField, ctl::txtNameField, ctl::compileNameField}) EXPECT_EQ(Text(id), "") << id;
  EXPECT_EQ(Text(ctl::qbNameLabel), "qb file name:");
  EXPECT_EQ(Text(ctl::txtNameLabel), "txt file name:");
  EXPECT_EQ(Text(ctl::killButton), "KILL FREEZE DECOMPILER PROCESS");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Status(), "");

  char caption[32];
  const char* const tabs[] = {"Exe", "Decompile", "Compile", "UnPack", "Pack"};
  ASSERT_EQ(SendMessageA(C(ctl::jobTabs), TCM_GETITEMCOUNT, 0, 0), 5);
  for (int i = 0; i < 5; ++i) {
    TCITEMA tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = caption;
    tab.cchTextMax = sizeof caption;
    SendMessageA(C(ctl::jobTabs), TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&tab));
    EXPECT_STREQ(caption, tabs[i]);
  }

  HMENU bar = GetMenu(form_->Hwnd());
  const char* const menus[] = {"&File", "&Edit", "&Job", "&Help"};
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  for (int i = 0; i < 4; ++i) {
    GetMenuStringA(bar, i, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ(caption, menus[i]);
  }
  struct Item {
    int Id;
    const char* Caption;
  };
  const Item items[] = {
      {menu::saveLog, "&Save Log As...\tCtrl+S"},   {menu::exit, "E&xit"},          {menu::copy, "&Copy\tCtrl+C"},
      {menu::selectAll, "Select &All\tCtrl+A"},     {menu::clearLog, "Clea&r Log"}, {menu::stop, "&Stop\tEsc"},
      {menu::endInput, "End &Input\tCtrl+Shift+Z"}, {menu::about, "&About"},
  };
  for (const Item& item : items) {
    GetMenuStringA(bar, item.Id, caption, sizeof caption, MF_BYCOMMAND);
    EXPECT_STREQ(caption, item.Caption);
  }
  // One access key an item within a menu (Edit Script and End Input both had E).
  for (int i = 0; i < 4; ++i) {
    HMENU menu = GetSubMenu(bar, i);
    std::string keys;
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
      GetMenuStringA(menu, item, caption, sizeof caption, MF_BYPOSITION);
      const char* amp = strchr(caption, '&');
      if (!amp || !amp[1]) continue;
      const char key = static_cast<char>(tolower(static_cast<unsigned char>(amp[1])));
      EXPECT_EQ(keys.find(key), std::string::npos) << menus[i] << ": " << caption;
      keys += key;
    }
  }
  EXPECT_EQ(GetMenuState(bar, menu::stop, MF_BYCOMMAND) & MF_GRAYED, 0u);  // the start-up run can be stopped

  EXPECT_TRUE(WaitDone());
  EXPECT_TRUE(IsWindowEnabled(C(ctl::decompileButton)));
  EXPECT_FALSE(IsWindowEnabled(C(ctl::compileButton)));
  EXPECT_TRUE(IsWindowEnabled(C(ctl::unpackButton)));
  EXPECT_TRUE(IsWindowEnabled(C(ctl::contentsButton)));
  EXPECT_EQ(Text(ctl::contentsButton), "Contents");
  EXPECT_EQ(GetMenuState(bar, menu::stop, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(Form1Test, StartUpRunsTheToolOnceAndLogsItsOutput) {
  ASSERT_TRUE(CopyFileA((ExeDir() + "\\qarn.exe").c_str(), dir_.File("qarn.exe").c_str(), FALSE));
  const std::string usage = RunAndCapture("qarn.exe", dir_.Path());
  ASSERT_FALSE(usage.empty());

  Open();
  ASSERT_TRUE(WaitDone());
  const std::string log = Log();
  const std::string output = AsLogParagraphs(usage);
  ASSERT_EQ(log.substr(0, output.size()), output);
  const std::string last = log.substr(output.size());
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), '\r');
  EXPECT_TRUE(IsTimeLine(last.substr(0, last.size() - 1))) << last;

  HWND rtf = C(ctl::logBox);
  EXPECT_EQ(LogColourAt(rtf, 0), RGB(0, 0, 0));
  EXPECT_EQ(LogColourAt(rtf, static_cast<LONG>(output.size()) - 1), RGB(0, 0, 0));
  EXPECT_EQ(LogColourAt(rtf, static_cast<LONG>(output.size())), RGB(255, 0, 0));
  EXPECT_EQ(LogColourAt(rtf, static_cast<LONG>(log.size()) - 2), RGB(255, 0, 0));
  EXPECT_TRUE(ChildProcesses(GetCurrentProcessId(), "qarn.exe").empty());
}

// The start-up run has no arguments, and a real tool often answers with its
// usage and exit code 1: the log tells the code in red, on a line of its own
// after the tool's unfinished one, and the status bar calls nothing a
// failure. Exit code 0 is " Done." as for a job.
TEST_F(Form1Test, TheStartUpRunTellsItsExitCodeWithoutCallingItAFailure) {
  struct Case {
    const char* Action;
    const char* Output;
    const char* Ending;
    const char* Status;
  };
  const Case cases[] = {
      {"print usage exit 1", "usage", " form_test_child.exe exited with code 1.", ""},
      {"print usage exit -2", "usage", " form_test_child.exe exited with code -2.", ""},
      {"print hello", "hello", " complete.", " Done."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    StoreChildTool(c.Action);
    Open();
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return !form_->JobRunning() && Form1TestAccess::LogShown(*form_); }, 20000));
    const std::string log = Log();
    const std::size_t out = std::string(c.Output).size();
    ASSERT_GT(log.size(), out + 2);
    EXPECT_EQ(log.substr(0, out + 1), std::string(c.Output) + "\r");
    EXPECT_TRUE(IsTimeLine(log.substr(out + 1, log.size() - out - 2), c.Ending)) << log;
    EXPECT_EQ(LogColourAt(C(ctl::logBox), static_cast<LONG>(out + 1)), RGB(255, 0, 0));
    EXPECT_EQ(Status(), c.Status);
    form_.reset();
  }
}

// A start-up run that goes on (a tool waiting for input) says so after three
// seconds, and Esc stops it.
TEST_F(Form1Test, AStartUpRunThatGoesOnSaysThatEscStopsIt) {
  StoreChildTool("sleep 60000");
  Open();
  EXPECT_EQ(Status(), "");
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return Status() == " form_test_child.exe is still running; Esc stops it."; }, 10000))
      << Status();
  EXPECT_TRUE(form_->JobRunning());
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::fileList));
  PostMessageA(C(ctl::fileList), WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(WaitStatus(" Stopped."));
  EXPECT_TRUE(IsTimeLine(Log().substr(0, Log().size() - 1), " stopped.")) << Log();
}

TEST_F(Form1Test, TheSettingsEntryGivesTheToolName) {
  // A stored name is restored as it is, also one that names no program:
  // start-up then says in red where it looked, and the window stays usable.
  StoreTool("no such tool.exe");
  Open();
  EXPECT_EQ(Text(ctl::toolField), "no such tool.exe");
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !Log().empty() && Form1TestAccess::LogShown(*form_) && !form_->JobRunning(); }, 10000));
  EXPECT_EQ(Log(), toolnames::ToolNotFoundLine("no such tool.exe", CurrentDirectory()) + "\r");
  EXPECT_EQ(LogColourAt(C(ctl::logBox), 0), RGB(255, 0, 0));
  EXPECT_EQ(Status(), "");
  ClickTab(C(ctl::jobTabs), 2);
  EXPECT_EQ(VisiblePage(), 3);
  form_.reset();

  // A stored empty string stays empty, and start-up runs nothing.
  StoreTool("");
  Open();
  EXPECT_EQ(Text(ctl::toolField), "");
  Settle(form_.get());
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(boxes_.Seen().empty());

  SettingsStore store(root_);
  EXPECT_EQ(store.GetSetting("app", "QARN CMD", "Exe", "qarn.exe"), "qarn.exe");
  store.SaveSetting("app", "QARN CMD", "Exe", "C:\\tools\\q arn.exe");
  EXPECT_EQ(store.GetSetting("app", "QARN CMD", "Exe", "qarn.exe"), "C:\\tools\\q arn.exe");
  store.SaveSetting("app", "QARN CMD", "Exe", "");
  EXPECT_EQ(store.GetSetting("app", "QARN CMD", "Exe", "qarn.exe"), "");
}

TEST_F(Form1Test, TabsAndOptionsFollowEachOther) {
  for (const char* name : {"a.qb", "b.qb", "x.txt", "y.txt"}) dir_.Touch(name);
  Open();
  ASSERT_TRUE(WaitDone());
  HWND tabs = C(ctl::jobTabs);
  const std::vector<std::string> qb{"a", "b"}, txt{"x", "y"};

  // "Compile" while ".qb for Decompile" is selected.
  ClickTab(tabs, 2);
  EXPECT_EQ(Tab(), 3);
  EXPECT_EQ(VisiblePage(), 3);
  EXPECT_TRUE(Checked(ctl::txtOption));
  EXPECT_FALSE(Checked(ctl::qbOption));
  EXPECT_EQ(Sorted(List()), txt);
  EXPECT_EQ(Text(ctl::listHeading), "Choose File to Compile");
  EXPECT_TRUE(IsWindowEnabled(C(ctl::compileButton)));
  EXPECT_FALSE(IsWindowEnabled(C(ctl::decompileButton)));

  // "UnPack", "Pack" and "Exe" change only the page; a file added meanwhile
  // shows that the list is not read again.
  dir_.Touch("z.txt");
  for (int tab : {3, 4, 0}) {
    ClickTab(tabs, tab);
    EXPECT_EQ(VisiblePage(), tab + 1);
    EXPECT_TRUE(Checked(ctl::txtOption));
    EXPECT_EQ(Sorted(List()), txt);
    EXPECT_EQ(Text(ctl::listHeading), "Choose File to Compile");
    EXPECT_TRUE(IsWindowEnabled(C(ctl::compileButton)));
    EXPECT_FALSE(IsWindowEnabled(C(ctl::decompileButton)));
  }

  // Back to "Compile" with ".txt for Compile" still selected: only the page.
  ClickTab(tabs, 2);
  EXPECT_EQ(VisiblePage(), 3);
  EXPECT_EQ(Sorted(List()), txt);

  // The selected option clicked again runs nothing.
  Click(ctl::txtOption);
  EXPECT_EQ(Sorted(List()), txt);
  // Refresh reads the folder again.
  Click(ctl::refreshButton);
  EXPECT_EQ(Sorted(List()), (std::vector<std::string>{"x", "y", "z"}));

  // ".qb for Decompile" chosen while "Exe" is shown brings up "Decompile".
  ClickTab(tabs, 0);
  Click(ctl::qbOption);
  EXPECT_EQ(Tab(), 2);
  EXPECT_EQ(VisiblePage(), 2);
  EXPECT_TRUE(Checked(ctl::qbOption));
  EXPECT_FALSE(Checked(ctl::txtOption));
  EXPECT_EQ(Sorted(List()), qb);
  EXPECT_EQ(Text(ctl::listHeading), "Choose File to DeCompile");
  EXPECT_TRUE(IsWindowEnabled(C(ctl::decompileButton)));
  EXPECT_FALSE(IsWindowEnabled(C(ctl::compileButton)));

  // And ".txt for Compile" from "UnPack" brings up "Compile".
  ClickTab(tabs, 3);
  Click(ctl::txtOption);
  EXPECT_EQ(Tab(), 3);
  EXPECT_EQ(VisiblePage(), 3);
  EXPECT_EQ(Sorted(List()), (std::vector<std::string>{"x", "y", "z"}));

  // Selecting a tab by keyboard (Ctrl+Tab) runs the same switching.
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::fileList));
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE pressed[256];
  std::copy(keys, keys + 256, pressed);
  pressed[VK_CONTROL] = 0x80;
  SetKeyboardState(pressed);
  for (int i = 0; i < 3; ++i) PostMessageA(C(ctl::fileList), WM_KEYDOWN, VK_TAB, 1);
  Settle(form_.get());
  SetKeyboardState(keys);
  EXPECT_EQ(Tab(), 1);  // Compile -> UnPack -> Pack -> Exe
  EXPECT_EQ(VisiblePage(), 1);
  EXPECT_TRUE(Checked(ctl::txtOption));
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(Form1Test, TheFileListShowsOrdinaryMatchingFilesAndFillsTheNameFields) {
  dir_.Touch("LEVEL1.QB");
  dir_.Touch("a.b.qb");
  dir_.Touch("long.abcde.qb");
  dir_.Touch("hidden.qb", FILE_ATTRIBUTE_HIDDEN);
  dir_.Touch("system.qb", FILE_ATTRIBUTE_SYSTEM);
  CreateDirectoryA(dir_.File("folder.qb").c_str(), nullptr);
  dir_.Touch("notes.txt");
  dir_.Touch("notes.txtx");  // matches "*.txt" only by its generated short name
  dir_.Touch("x.abcde");
  Open();
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(Sorted(List()), (std::vector<std::string>{"LEVEL1", "a.b", "long.abcde"}));

  // A click under ".qb for Decompile" fills qbNameField and txtNameField, not compileNameField.
  SetWindowTextA(C(ctl::compileNameField), "keep");
  const std::vector<std::string> items = List();
  const int level1 = static_cast<int>(std::find(items.begin(), items.end(), "LEVEL1") - items.begin());
  ClickListItem(C(ctl::fileList), level1);
  EXPECT_EQ(SendMessageA(C(ctl::fileList), LB_GETCURSEL, 0, 0), level1);
  EXPECT_EQ(Text(ctl::qbNameField), "LEVEL1");
  EXPECT_EQ(Text(ctl::txtNameField), "LEVEL1");
  EXPECT_EQ(Text(ctl::compileNameField), "keep");

  // ".txt for Compile" lists the text scripts, drops the selection, keeps the fields.
  Click(ctl::txtOption);
  EXPECT_EQ(List(), (std::vector<std::string>{"notes"}));
  EXPECT_EQ(SendMessageA(C(ctl::fileList), LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(Text(ctl::qbNameField), "LEVEL1");
  EXPECT_EQ(Text(ctl::compileNameField), "keep");

  ClickListItem(C(ctl::fileList), 0);
  EXPECT_EQ(Text(ctl::compileNameField), "notes");
  EXPECT_EQ(Text(ctl::qbNameField), "LEVEL1");
  EXPECT_EQ(Text(ctl::txtNameField), "LEVEL1");

  // Refresh reads what was added and keeps the pick while its file is there
  // (the fields keep their texts).
  dir_.Touch("menu.txt");
  SetWindowTextA(C(ctl::compileNameField), "typed");
  Click(ctl::refreshButton);
  EXPECT_EQ(Sorted(List()), (std::vector<std::string>{"menu", "notes"}));
  const LRESULT picked = SendMessageA(C(ctl::fileList), LB_GETCURSEL, 0, 0);
  ASSERT_NE(picked, LB_ERR);
  EXPECT_EQ(List()[static_cast<std::size_t>(picked)], "notes");
  EXPECT_EQ(Text(ctl::compileNameField), "typed");
  // And after the picked file was deleted.
  dir_.Remove("notes.txt");
  Click(ctl::refreshButton);
  EXPECT_EQ(List(), (std::vector<std::string>{"menu"}));
  EXPECT_EQ(SendMessageA(C(ctl::fileList), LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(Form1Test, FortyThousandMatchingFilesAreAllListed) {
  dir_.Fill("script_", ".qb", 40000);
  Open();
  HWND list = C(ctl::fileList);
  std::set<std::string> names;
  for (const std::string& item : List()) EXPECT_TRUE(names.insert(item).second) << "twice: " << item;
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 40000);
  EXPECT_EQ(names.size(), 40000u);
  EXPECT_EQ(*names.begin(), "script_00000");
  EXPECT_EQ(*names.rbegin(), "script_39999");
  ClickListItem(list, 39999);
  EXPECT_EQ(Text(ctl::qbNameField), ListItems(list)[39999]);
  WaitDone();
}

TEST_F(Form1Test, AFolderThatCannotBeListedGivesDriveNotReadingAndStartUpGoesOn) {
  TempDir gone;
  CurrentDir inside(gone.Path());
  // Removed from outside while it is the current directory (the system
  // refuses to remove a process's current directory itself).
  std::string rmdir = "/bin/rmdir " + gone.UnixPath();
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, rmdir.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  for (int i = 0; i < 250 && GetFileAttributesA(gone.Path().c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
  ASSERT_EQ(GetFileAttributesA(gone.Path().c_str()), INVALID_FILE_ATTRIBUTES);

  StoreTool("no such tool.exe");
  Open();
  const std::vector<SeenBox> seen = boxes_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, "Tolvane");
  EXPECT_EQ(seen[0].Text, "Drive not reading");
  EXPECT_FALSE(seen[0].HasIcon);
  EXPECT_EQ(seen[0].Buttons, (std::vector<std::string>{"OK"}));
  EXPECT_TRUE(seen[0].OwnerIsForm);
  EXPECT_TRUE(seen[0].OwnerDisabled);

  EXPECT_TRUE(List().empty());
  EXPECT_EQ(Tab(), 2);
  EXPECT_EQ(VisiblePage(), 2);
  EXPECT_EQ(Text(ctl::toolField), "no such tool.exe");

  // Refresh meets the same failure and says so again.
  Click(ctl::refreshButton);
  EXPECT_EQ(boxes_.Seen().size(), 2u);
  form_.reset();
}

TEST_F(Form1Test, AboutShowsItsBoxAndChangesNothing) {
  dir_.Touch("a.qb");
  Open();
  ASSERT_TRUE(WaitDone());
  const std::string log = Log();
  SendMessageA(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::about, 0), 0);  // returns once the box is answered
  const std::vector<SeenBox> seen = boxes_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, "About");
  EXPECT_TRUE(seen[0].HasIcon);
  EXPECT_EQ(seen[0].Buttons, (std::vector<std::string>{"OK"}));
  // The credit names the program and its version.
  EXPECT_EQ(seen[0].Text.rfind("Tolvane " TOLVANE_VERSION ", ", 0), 0u) << seen[0].Text;
  EXPECT_EQ(seen[0].Text.find('\n'), std::string::npos);
  EXPECT_TRUE(seen[0].OwnerIsForm);
  EXPECT_TRUE(seen[0].OwnerDisabled);
  EXPECT_TRUE(IsWindowEnabled(form_->Hwnd()));
  EXPECT_EQ(Tab(), 2);
  EXPECT_EQ(List(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(Status(), " Done.");
}

TEST_F(Form1Test, ControlsSitAtTheirTableRectanglesWithTheirFontsAndColours) {
  Open();
  const int dpi = form_->Dpi();
  RECT client;
  GetClientRect(form_->Hwnd(), &client);
  EXPECT_EQ(client.right, TwipsToPixels(kFormClientWidth, dpi));
  EXPECT_EQ(client.bottom, TwipsToPixels(kFormClientHeight, dpi));

  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const ControlEntry& entry = kFormLayout[i];
    HWND hwnd = C(entry.Id);
    ASSERT_NE(hwnd, nullptr) << entry.Id;
    EXPECT_EQ(GetParent(hwnd), entry.ParentId == ctl::Form ? form_->Hwnd() : C(entry.ParentId)) << entry.Id;
    const PixelRect want = ToPixels(entry, dpi);
    const RECT got = RectInParent(hwnd);
    EXPECT_EQ(got.left, want.Left) << entry.Id;
    EXPECT_EQ(got.top, want.Top) << entry.Id;
    EXPECT_EQ(got.right - got.left, want.Width) << entry.Id;
    EXPECT_EQ(got.bottom - got.top, want.Height) << entry.Id;
  }

  // The log covers logLabel, and the page covers the tab strip below its tabs.
  auto topmostAt = [&](int id) {
    const RECT r = RectInParent(C(id));
    return ChildWindowFromPointEx(form_->Hwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                                  CWP_SKIPINVISIBLE);
  };
  EXPECT_EQ(topmostAt(ctl::logLabel), C(ctl::logBox));
  EXPECT_EQ(topmostAt(ctl::decompilePage), C(ctl::decompilePage));

  HFONT heading = reinterpret_cast<HFONT>(SendMessageA(C(ctl::listHeading), WM_GETFONT, 0, 0));
  LOGFONTA font{};
  ASSERT_TRUE(GetObjectA(heading, sizeof font, &font));
  // The face is MS Sans Serif's outline form or the nearest outline face (Form1DpiTest).
  EXPECT_EQ(Widen(font.lfFaceName), HeadingFace());
  EXPECT_EQ(font.lfHeight, -MulDiv(135, dpi, 720));
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  HFONT common = reinterpret_cast<HFONT>(SendMessageA(C(ctl::fileList), WM_GETFONT, 0, 0));
  ASSERT_NE(common, nullptr);
  EXPECT_NE(common, heading);
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const ControlEntry& entry = kFormLayout[i];
    if (entry.Id == ctl::listHeading || entry.Kind == ControlKind::Frame || entry.Id == ctl::logBox) continue;
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(C(entry.Id), WM_GETFONT, 0, 0)), common) << entry.Id;
  }

  // The log is console text: a fixed-pitch face, at the other text's size.
  EXPECT_EQ(LogFontProblem(C(ctl::logBox), common), "");

  EXPECT_EQ(GetClassLongPtrA(form_->Hwnd(), GCLP_HBRBACKGROUND), static_cast<LONG_PTR>(COLOR_3DLIGHT + 1));
  EXPECT_EQ(GetClassLongPtrA(C(ctl::decompilePage), GCLP_HBRBACKGROUND), static_cast<LONG_PTR>(COLOR_3DLIGHT + 1));
  HDC dc = GetDC(form_->Hwnd());
  for (int id : {ctl::qbOption, ctl::txtOption, ctl::txtNameLabel, ctl::logLabel, ctl::qbNameLabel}) {
    SetTextColor(dc, RGB(1, 2, 3));
    HWND parent = GetParent(C(id));
    const LRESULT brush =
        SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(C(id)));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_3DLIGHT)) << id;
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0)) << id;
  }
  ReleaseDC(form_->Hwnd(), dc);
  WaitDone();
}

TEST_F(Form1Test, TabMovesThroughTheInputControlsInLayoutOrder) {
  Open();
  ASSERT_TRUE(WaitDone());
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::fileList));
  ASSERT_EQ(GetFocus(), C(ctl::fileList));
  auto pressTab = [&] {
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    Settle(form_.get());
    return GetDlgCtrlID(GetFocus());
  };
  const int decompilePage[] = {ctl::qbOption,    ctl::refreshButton, ctl::jobTabs,         ctl::decompileOption,
                               ctl::qbNameField, ctl::txtNameField,  ctl::decompileButton, ctl::killButton,
                               ctl::logBox,      ctl::filterField,   ctl::fileList};
  for (int id : decompilePage) EXPECT_EQ(pressTab(), id);

  // On the "UnPack" page, with ".txt for Compile" chosen, the stops change with the page.
  SendMessageA(C(ctl::txtOption), BM_CLICK, 0, 0);
  ClickTab(C(ctl::jobTabs), 3);
  SetFocus(C(ctl::fileList));
  const int unpackPage[] = {ctl::txtOption,          ctl::refreshButton, ctl::jobTabs,        ctl::archiveField,
                            ctl::unpackBrowseButton, ctl::unpackButton,  ctl::contentsButton, ctl::logBox};
  for (int id : unpackPage) EXPECT_EQ(pressTab(), id);
  ClickTab(C(ctl::jobTabs), 4);
  SetFocus(C(ctl::fileList));
  const int packPage[] = {ctl::txtOption,        ctl::refreshButton, ctl::jobTabs, ctl::packArchiveField,
                          ctl::packBrowseButton, ctl::packButton,    ctl::logBox};
  for (int id : packPage) EXPECT_EQ(pressTab(), id);

  // Shift+Tab goes back.
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE shifted[256];
  std::copy(keys, keys + 256, shifted);
  shifted[VK_SHIFT] = 0x80;
  SetKeyboardState(shifted);
  EXPECT_EQ(pressTab(), ctl::packButton);
  EXPECT_EQ(pressTab(), ctl::packBrowseButton);
  SetKeyboardState(keys);
}

// A tick lets pending messages run in its middle: a Tab waiting there (while
// a large chunk of output goes into the log) moves the focus just as it does
// when the window is idle.
TEST_F(Form1Test, ATabWaitingWhenATickRunsMovesTheFocusAsWhenIdle) {
  const std::size_t bytes = 300 * 1024;  // fits the output pipe: the child ends before the tick
  StoreChildTool("spew " + std::to_string(bytes));
  Open();
  // No message is pumped until the tick below: all of the output waits in the pipe, unread.
  for (int i = 0; i < 1000 && Form1TestAccess::Pipe(*form_)->Active(); ++i) Sleep(10);
  ASSERT_FALSE(Form1TestAccess::Pipe(*form_)->Active());
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::fileList));
  ASSERT_EQ(Log(), "");

  PostMessageA(C(ctl::fileList), WM_KEYDOWN, VK_TAB, 1);
  ShellPipeTestAccess::Tick(*Form1TestAccess::Pipe(*form_));
  EXPECT_GE(Form1TestAccess::LoggedBytes(*form_), bytes);  // the tick took the chunk into the log
  EXPECT_EQ(GetFocus(), C(ctl::qbOption));

  // And idle, the next stop.
  ASSERT_TRUE(WaitDone());
  PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
  Settle(form_.get());
  EXPECT_EQ(GetFocus(), C(ctl::refreshButton));
}

TEST_F(Form1Test, MenuAccessKeysOpenTheMenus) {
  Open();
  ASSERT_TRUE(WaitDone());
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::fileList));
  // Alt+H opens "Help"; once its menu shows, A chooses "About".
  std::atomic<bool> menuSeen{false};
  std::thread keys([&] {
    for (int i = 0; i < 500 && !menuSeen; ++i) {
      Sleep(10);
      HWND popup = FindWindowA("#32768", nullptr);
      if (popup && IsWindowVisible(popup)) {
        menuSeen = true;
        WaitDialogReady(popup);  // the menu's loop runs
        PostMessageA(form_->Hwnd(), WM_KEYDOWN, 'A', 1);  // the menu loop reads the thread's keys
      }
    }
  });
  const LPARAM altDown = 1 | (1 << 29);
  PostMessageA(C(ctl::fileList), WM_SYSKEYDOWN, 'H', altDown);
  PumpUntil(
      form_.get(), [&] { return !boxes_.Seen().empty(); }, 5000);
  keys.join();
  EXPECT_TRUE(menuSeen);
  const std::vector<SeenBox> seen = boxes_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, "About");
}

TEST_F(Form1Test, ClosingTheWindowEndsARunningChild) {
  StoreChildTool("sleep 60000");
  Open();
  std::vector<DWORD> children;
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !(children = ChildProcesses(GetCurrentProcessId(), "form_test_child.exe")).empty(); },
      5000));
  HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, children[0]);
  ASSERT_NE(child, nullptr);
  SendMessageA(form_->Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form_->Hwnd(), nullptr);
  EXPECT_EQ(WaitForSingleObject(child, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child, &code);
  EXPECT_EQ(code, 666u);
  CloseHandle(child);
}

// The log (and LogTest.cpp).

// A prompt left without a line end stays whole above the red line.
TEST_F(Form1Test, AMessageLineStartsOnALineOfItsOwn) {
  StoreChildTool("print abc");
  Open();
  ASSERT_TRUE(WaitDone());
  const std::string log = Log();
  ASSERT_EQ(log.substr(0, 4), "abc\r");
  EXPECT_TRUE(IsTimeLine(log.substr(4, log.size() - 5))) << log;
  EXPECT_EQ(log.back(), '\r');
  HWND rtf = C(ctl::logBox);
  EXPECT_EQ(LogColourAt(rtf, 2), RGB(0, 0, 0));
  EXPECT_EQ(LogColourAt(rtf, 4), RGB(255, 0, 0));
}

TEST_F(Form1Test, PipeErrorsAreLoggedInRedAndFinishTheChild) {
  StoreChildTool("sleep 60000");
  Open();
  std::vector<DWORD> children;
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return !(children = ChildProcesses(GetCurrentProcessId(), "form_test_child.exe")).empty(); },
      5000));
  HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, children[0]);
  ASSERT_NE(child, nullptr);

  struct Case {
    int32_t Number;
    const char* Source;
    const char* Line;
  };
  // A tool that closed its input (232, the pipe is being closed; 109, broken)
  // only takes no more input: nothing is logged, and its job goes on.
  for (const int32_t closed : {232, 109}) {
    bool cancel = false;
    Form1TestAccess::PipeEvents(*form_).Error(closed, "ShellPipe.WriteData", cancel);
    EXPECT_TRUE(cancel);
  }
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(form_->JobRunning());
  EXPECT_EQ(WaitForSingleObject(child, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  const Case cases[] = {
      {5, "ShellPipe.WriteData", "ShellPipe error 5 in ShellPipe.WriteData"},
      {0, "ShellPipe.ReadData.ReadFile", "ShellPipe error 0 in ShellPipe.ReadData.ReadFile"},
      {static_cast<int32_t>(0x80042B00u), "ShellPipe.ReadData.PeekNamedPipe",
       "ShellPipe error 80042B00 in ShellPipe.ReadData.PeekNamedPipe"},
  };
  std::string expected;
  for (const Case& c : cases) {
    for (bool cancelOnEntry : {false, true}) {
      bool cancel = cancelOnEntry;
      Form1TestAccess::PipeEvents(*form_).Error(c.Number, c.Source, cancel);
      EXPECT_TRUE(cancel);
      expected += std::string(c.Line) + "\r";
    }
  }
  EXPECT_EQ(Log(), expected);  // each its own line
  HWND rtf = C(ctl::logBox);
  EXPECT_EQ(LogColourAt(rtf, 0), RGB(255, 0, 0));
  EXPECT_EQ(LogColourAt(rtf, static_cast<LONG>(expected.size()) - 2), RGB(255, 0, 0));

  // The first error finished the child (terminated after its grace time)
  // and the job, which failed.
  EXPECT_EQ(WaitForSingleObject(child, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child, &code);
  EXPECT_EQ(code, 666u);
  CloseHandle(child);
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(Status(), " Failed.");
  // Nothing more can come: the pipe's timer, which would tell it, is off.
  Settle(form_.get());
  EXPECT_FALSE(ShellPipeTestAccess::TimerEnabled(*Form1TestAccess::Pipe(*form_)));
  EXPECT_EQ(Status(), " Failed.");

  // Empty output adds nothing; a ChildFinished after the job's end tells
  // nothing more.
  Form1TestAccess::PipeEvents(*form_).DataArrival(0);
  EXPECT_EQ(Log(), expected);
  Form1TestAccess::PipeEvents(*form_).ChildFinished();
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(Status(), " Failed.");
}

// File > Exit and the close box, in the real program.

class ProgramTest : public ::testing::TestWithParam<bool> {};

// File > Exit ends the program as the close box does: the job's child is
// ended with the window, and the program exits with code 0.
TEST_P(ProgramTest, ExitAndTheCloseBoxBothEndTheChild) {
  const bool viaExit = GetParam();
  TempDir dir;
  const std::string app = "form1_program_" + std::to_string(GetCurrentProcessId());
  const std::string exe = dir.File(app + ".exe");
  ASSERT_TRUE(CopyFileA((ExeDir() + "\\Tolvane.exe").c_str(), exe.c_str(), FALSE));
  const std::string key = "Software\\" + app;
  // The tool is a program that just waits (a minute) when started alone.
  SettingsStore().SaveSetting(app, ToolSetting::Section, ToolSetting::Key, ExeDir() + "\\sleeper.exe");

  DWORD id = 0;
  const UniqueHandle process = StartProgram(exe, "", dir.Path(), &id);
  ASSERT_TRUE(process);
  // Nothing of the run may outlive a failed check: a process left running
  // keeps the test's output open.
  struct EndAll {
    DWORD Id;
    HANDLE Process;
    ~EndAll() {
      for (DWORD child : ChildProcesses(Id, "sleeper.exe"))
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, child)) TerminateProcess(h, 1), CloseHandle(h);
      TerminateProcess(Process, 1);
    }
  } endAll{id, process.get()};

  HWND window = WaitForForm(id, 10000);
  ASSERT_NE(window, nullptr);
  std::vector<DWORD> children = ChildProcesses(id, "sleeper.exe");
  for (int i = 0; i < 500 && children.empty(); ++i) {
    Sleep(20);
    children = ChildProcesses(id, "sleeper.exe");
  }
  ASSERT_FALSE(children.empty());
  HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, children[0]);
  ASSERT_NE(child, nullptr);

  // The log's store, in the temporary folder while the program runs, goes with it.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string store = std::string(temp) + "Tolvane-log-" + std::to_string(id) + "-*.tmp";
  WIN32_FIND_DATAA found;
  auto storeExists = [&] {
    HANDLE find = FindFirstFileA(store.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
  };
  EXPECT_TRUE(storeExists());

  PostMessageA(window, viaExit ? WM_COMMAND : WM_CLOSE, viaExit ? MAKEWPARAM(menu::exit, 0) : 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(storeExists());
  DWORD code = 99;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WaitForSingleObject(child, 0), WAIT_OBJECT_0);
  GetExitCodeProcess(child, &code);
  EXPECT_EQ(code, 666u);
  WaitForSingleObject(child, 5000);
  CloseHandle(child);
  RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
}

INSTANTIATE_TEST_SUITE_P(Form1, ProgramTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("FileExit") : std::string("CloseBox");
                         });

}  // namespace

}  // namespace tolvane
