// From a real folder through the file list and the name fields to the tool's
// command line, in the real window under Wine: names that repeat their
// extension ("a.qb.qb" beside "a.qb", "notes.txt.txt" beside "notes.txt")
// are listed without it, and each pick, double-click, Enter, batch and
// start-up argument still gives the tool exactly the file it names.
// arg_echo stands in for the tool: its report (in NAME.txt for a Decompile,
// in the log for a Compile) says which argument it got and which file that
// argument opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ui/tests/support/UnicodeFixture.h"

namespace tolvane {

using namespace unicodetest;

namespace {

// The folder: every file holds "file NAME" as its first line.
const char* const kFiles[] = {"a.qb.qb", "a.qb", "notes.txt.txt", "notes.txt", "a.txt.qb"};

// Key's value in every report in Text, in order.
std::vector<std::string> AllReported(const std::string& Text, const std::string& Key) {
  std::vector<std::string> values;
  for (std::size_t at = 0; at < Text.size();) {
    std::size_t end = Text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = Text.size();
    const std::string line = Text.substr(at, end - at);
    if (line.rfind(Key + "=[", 0) == 0 && line.back() == ']')
      values.push_back(line.substr(Key.size() + 2, line.size() - Key.size() - 3));
    at = end + 1;
  }
  return values;
}

class ListChainTest : public UnicodeFixture {
 protected:
  void SetUp() override {
    UnicodeFixture::SetUp();
    for (const char* file : kFiles) dir_.Write(file, std::string("file ") + file + "\r\n");
  }

  // Opens the window with arg_echo as the tool.
  void OpenWithEcho(Form1Options Options = Form1Options()) {
    OpenWithoutWaiting(Options);
    ASSERT_TRUE(WaitDone());
    SetField(ctl::toolField, Tool("arg_echo.exe"));
  }

  // The first line of the folder's File as arg_echo reports it.
  std::string FirstLineOf(const std::string& File) const {
    const std::string bytes = ReadFileBytes(dir_.File(File));
    return Escaped(bytes.substr(0, bytes.find_first_of("\r\n")));
  }

  int ListIndexOf(const std::string& Shown) const {
    const std::vector<std::string> items = ListItems(C(ctl::fileList));
    const auto at = std::find(items.begin(), items.end(), Shown);
    EXPECT_NE(at, items.end()) << Shown;
    return static_cast<int>(at - items.begin());
  }

  // Picks the entry Shown and runs the page's job: a click and the job's
  // Button, a double-click, or a click and Enter on the entry.
  enum class How { ClickAndButton, DoubleClick, Enter };
  void PickAndRun(const std::string& Shown, How Picked, int Button) {
    Mark();
    const int index = ListIndexOf(Shown);
    if (Picked == How::DoubleClick) return DoubleClickListItem(C(ctl::fileList), index);
    ClickListItem(C(ctl::fileList), index);
    if (Picked == How::ClickAndButton) return Click(Button);
    SetFocus(C(ctl::fileList));
    PostMessageW(C(ctl::fileList), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntil(
        form_.get(), [&] { return form_->JobRunning(); }, 2000));
  }

  // What the tool reported in a Decompile's NAME.txt: the file it was given and its first line.
  void ExpectDecompiled(const std::string& Written, const std::string& File) {
    const std::string report = ReadFileBytes(dir_.File(Written));
    EXPECT_EQ(Reported(report, "argv[1]"), "-d") << report;
    EXPECT_EQ(Reported(report, "argv[2]"), File) << report;
    EXPECT_EQ(Reported(report, "opens[2]"), FirstLineOf(File)) << report;
  }
};

// How a pick shows each file, and what the job then reads and writes, for
// each way of picking.
TEST_F(ListChainTest, EachPickGivesTheToolItsOwnFile) {
  OpenWithEcho();
  EXPECT_EQ(Sorted(ListItems(C(ctl::fileList))), (std::vector<std::string>{"a", "a.qb", "a.txt"}));
  struct Case {
    const char* File;
    const char* Shown;
    const char* qbNameField;
    const char* txtNameField;
    const char* Written;
    How Picked;
  };
  const Case decompiles[] = {
      {"a.qb.qb", "a.qb", "a.qb.qb", "a.qb", "a.qb.txt", How::ClickAndButton},
      {"a.qb", "a", "a", "a", "a.txt", How::DoubleClick},
      {"a.txt.qb", "a.txt", "a.txt", "a.txt.txt", "a.txt.txt", How::Enter},
  };
  for (const Case& c : decompiles) {
    SCOPED_TRACE(c.File);
    ShowTab(1);
    PickAndRun(c.Shown, c.Picked, ctl::decompileButton);
    EXPECT_EQ(Text(ctl::qbNameField), c.qbNameField);
    EXPECT_EQ(Text(ctl::txtNameField), c.txtNameField);
    ASSERT_TRUE(WaitDone());
    ExpectDecompiled(c.Written, c.File);
  }

  // The Compile page lists the text scripts, the decompiled ones among them.
  ShowTab(2);
  EXPECT_EQ(Sorted(ListItems(C(ctl::fileList))),
            (std::vector<std::string>{"a", "a.qb", "a.txt", "notes", "notes.txt"}));
  const Case compiles[] = {
      {"notes.txt.txt", "notes.txt", "notes.txt.txt", "", "", How::ClickAndButton},
      {"notes.txt", "notes", "notes", "", "", How::DoubleClick},
      {"a.txt.txt", "a.txt", "a.txt.txt", "", "", How::Enter},
  };
  for (const Case& c : compiles) {
    SCOPED_TRACE(c.File);
    PickAndRun(c.Shown, c.Picked, ctl::compileButton);
    EXPECT_EQ(Text(ctl::compileNameField), c.qbNameField);
    ASSERT_TRUE(WaitDone());
    const std::string log = NewLog();
    EXPECT_EQ(Reported(log, "argv[1]"), "-c") << log;
    EXPECT_EQ(Reported(log, "argv[2]"), c.File) << log;
    EXPECT_EQ(Reported(log, "opens[2]"), FirstLineOf(c.File)) << log;
  }
  EXPECT_TRUE(boxes_.Seen().empty());
}

// Decompile All and Compile All take every listed file once, by its own
// name: "notes.txt.txt" is compiled, and "notes.txt" only once.
TEST_F(ListChainTest, EachBatchGivesTheToolEveryListedFileOnce) {
  OpenWithEcho();
  boxes_.AnswerWith(IDYES);
  Mark();
  PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::decompileAll, 0), 0);
  ASSERT_TRUE(WaitDone(60000));
  EXPECT_TRUE(boxes_.Seen().empty());  // nothing it writes is there yet
  EXPECT_TRUE(IsTimeLine(LastLine(NewLog()), " Decompile All: 3 of 3 succeeded.")) << NewLog();
  ExpectDecompiled("a.qb.txt", "a.qb.qb");
  ExpectDecompiled("a.txt", "a.qb");
  ExpectDecompiled("a.txt.txt", "a.txt.qb");

  ShowTab(2);
  const std::set<std::string> texts = {"notes.txt.txt", "notes.txt", "a.qb.txt", "a.txt", "a.txt.txt"};
  Mark();
  PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::compileAll, 0), 0);
  ASSERT_TRUE(WaitDone(60000));
  // a.qb.txt, a.txt and a.txt.txt make a.qb.qb, a.qb and a.txt.qb, which are there.
  ASSERT_EQ(boxes_.Seen().size(), 1u);
  EXPECT_EQ(boxes_.Seen()[0].Text, "Compile All Listed replaces 3 existing .qb files. Replace them?");
  const std::string log = NewLog();
  const std::vector<std::string> given = AllReported(log, "argv[2]");
  EXPECT_EQ(std::multiset<std::string>(given.begin(), given.end()),
            std::multiset<std::string>(texts.begin(), texts.end()))
      << log;
  // Each opened as itself (the decompiled ones hold reports).
  const std::vector<std::string> opened = AllReported(log, "opens[2]");
  ASSERT_EQ(opened.size(), given.size());
  for (std::size_t i = 0; i < given.size(); ++i) EXPECT_EQ(opened[i], FirstLineOf(given[i])) << given[i];
  EXPECT_TRUE(IsTimeLine(LastLine(log), " Compile All: 5 of 5 succeeded.")) << log;
}

// The program's argument names a file: it is picked as a click would pick it.
TEST_F(ListChainTest, TheStartUpArgumentPicksTheFileItNames) {
  struct Case {
    const char* File;
    const char* Picked;
    const char* qbNameField;
    const char* txtNameField;
    const char* compileNameField;
    const char* Written;  // a Decompile's report; "": a Compile's, in the log
  };
  const Case cases[] = {
      {"a.qb.qb", "a.qb", "a.qb.qb", "a.qb", "", "a.qb.txt"},
      {"a.txt.qb", "a.txt", "a.txt", "a.txt.txt", "", "a.txt.txt"},
      {"notes.txt.txt", "notes.txt", "", "", "notes.txt.txt", ""},
      {"notes.txt", "notes", "", "", "notes", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    Form1Options options;
    options.OpenPath = dir_.File(c.File);
    OpenWithEcho(options);
    const LRESULT picked = SendMessageW(C(ctl::fileList), LB_GETCURSEL, 0, 0);
    ASSERT_NE(picked, LB_ERR);
    EXPECT_EQ(ListItems(C(ctl::fileList))[static_cast<std::size_t>(picked)], c.Picked);
    EXPECT_EQ(Text(ctl::qbNameField), c.qbNameField);
    EXPECT_EQ(Text(ctl::txtNameField), c.txtNameField);
    EXPECT_EQ(Text(ctl::compileNameField), c.compileNameField);
    const bool decompile = *c.Written != '\0';
    Mark();
    Click(decompile ? ctl::decompileButton : ctl::compileButton);
    ASSERT_TRUE(WaitDone());
    const std::string report = decompile ? ReadFileBytes(dir_.File(c.Written)) : NewLog();
    EXPECT_EQ(Reported(report, "argv[2]"), c.File) << report;
    form_.reset();
  }
}

// After a pick, what is typed into "qb file name" names the text file too,
// until the user types into "txt file name" itself.
TEST_F(ListChainTest, TheTxtFileNameFollowsWhatIsTyped) {
  dir_.Write("level1.qb", "file level1.qb\r\n");
  dir_.Write("level2.qb", "file level2.qb\r\n");
  OpenWithEcho();
  SetForegroundWindow(form_->Hwnd());
  auto type = [&](int Id, const std::string& Typed) {
    SetFocus(C(Id));
    SendMessageW(C(Id), EM_SETSEL, 0, -1);
    for (const char ch : Typed) PostMessageW(C(Id), WM_CHAR, static_cast<WPARAM>(ch), 1);
    Settle(form_.get());
    EXPECT_EQ(Text(Id), Typed);
  };
  ClickListItem(C(ctl::fileList), ListIndexOf("level1"));
  type(ctl::qbNameField, "level2");
  EXPECT_EQ(Text(ctl::txtNameField), "level2");
  Mark();
  PostMessageW(C(ctl::qbNameField), WM_KEYDOWN, VK_RETURN, 1);
  PumpUntil(
      form_.get(), [&] { return form_->JobRunning(); }, 2000);
  ASSERT_TRUE(WaitDone());
  ExpectDecompiled("level2.txt", "level2.qb");
  EXPECT_FALSE(dir_.Exists("level1.txt"));

  // Typed with its extension, or a name that repeats it.
  const std::pair<const char*, const char*> typed[] = {
      {"level1.qb", "level1"}, {"a.qb.qb", "a.qb"}, {"a.txt", "a.txt.txt"}};
  for (const auto& [text1, text2] : typed) {
    type(ctl::qbNameField, text1);
    EXPECT_EQ(Text(ctl::txtNameField), text2) << text1;
  }

  // txtNameField typed into is the user's: qbNameField no longer changes it, as set by
  // SetWindowText either (whose change notification the window gets too).
  type(ctl::txtNameField, "mine");
  type(ctl::qbNameField, "level1");
  EXPECT_EQ(Text(ctl::txtNameField), "mine");
  SetField(ctl::qbNameField, "level2");
  EXPECT_EQ(Text(ctl::txtNameField), "mine");
  // Until the next pick.
  ClickListItem(C(ctl::fileList), ListIndexOf("level1"));
  EXPECT_EQ(Text(ctl::txtNameField), "level1");
  SetField(ctl::qbNameField, "level2");
  EXPECT_EQ(Text(ctl::txtNameField), "level2");
  EXPECT_TRUE(boxes_.Seen().empty());
}

}  // namespace

}  // namespace tolvane
