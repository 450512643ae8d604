// The file list part on its own: in a bare window of the test's (BareForm.h),
// wired to nothing but recorders, it lists, picks and opens folders through
// its wiring alone (what Form1 gives it), so it needs nothing else of the
// window.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BareForm.h"
#include "ControlIds.h"
#include "FileListPart.h"
#include "FormTestSupport.h"
#include "OpenTarget.h"
#include "SystemPaths.h"

namespace {

using formtest::ListItems;
using formtest::Sorted;

// What the part told its window.
struct Told {
  std::vector<std::string> Messages;
  std::vector<std::string> Folders;
  std::vector<int> Pages;
  std::vector<std::string> Scripts;
  std::vector<std::string> Archives;
  int ListReads = 0;
  int PageJobs = 0;
};

class FileListPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<formtest::CurrentDir>(dir_.Path());
    ASSERT_TRUE(form_.Hwnd());
    FileListPart::Wiring wires;
    wires.FolderLocked = [this] { return locked_; };
    wires.ShowMessage = [this](const std::string& Text) { told_.Messages.push_back(Text); };
    wires.ShowFolder = [this](const std::string& Folder) { told_.Folders.push_back(Folder); };
    wires.ShowPage = [this](int Page) { told_.Pages.push_back(Page); };
    wires.ListRead = [this] { ++told_.ListReads; };
    wires.ScriptPicked = [this](const std::string& File) { told_.Scripts.push_back(File); };
    wires.ArchivePicked = [this](const std::string& File) { told_.Archives.push_back(File); };
    wires.RunPageJob = [this] { ++told_.PageJobs; };
    part_.Attach(form_.Hwnd(), std::move(wires));
  }

  HWND List() const { return form_.Control(ctl::List1); }
  void Drop(const std::vector<std::string>& Paths) {
    part_.OnFilesDropped(reinterpret_cast<HDROP>(formtest::DropBlock(Paths)));
  }

  formtest::TempDir dir_;
  formtest::TempDir other_;
  std::unique_ptr<formtest::CurrentDir> cwd_;
  formtest::BareForm form_;
  FileListPart part_;
  bool locked_ = false;
  Told told_;
};

// Each entry shows its name without the extension; a pick tells the file's
// own name ("a.qb" shown is a.qb.qb), and a double-click then the page's job.
TEST_F(FileListPartTest, PicksTellTheListedFilesOwnNames) {
  for (const char* name : {"a.qb.qb", "level1.qb", "notes.txt"}) dir_.Touch(name);
  part_.ReadFirst();
  EXPECT_EQ(Sorted(ListItems(List())), (std::vector<std::string>{"a.qb", "level1"}));
  EXPECT_EQ(told_.Pages, std::vector<int>{2});

  const LRESULT shown = SendMessageW(List(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(L"a.qb"));
  SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  part_.OnListDoubleClicked();
  EXPECT_EQ(told_.Scripts, std::vector<std::string>{"a.qb.qb"});
  EXPECT_EQ(told_.PageJobs, 1);

  // The other option lists its own files on its own page, and says the list
  // was read (the batch items follow it).
  part_.SelectOption(ctl::Option2);
  EXPECT_EQ(ListItems(List()), std::vector<std::string>{"notes"});
  EXPECT_EQ(told_.Pages, (std::vector<int>{2, 3}));
  EXPECT_GE(told_.ListReads, 1);
  EXPECT_EQ(formtest::WindowText(form_.Control(ctl::Label1)), "Choose File to Compile");
}

// A drop opens the folder of what was dropped, by the part alone: the folder
// is entered and told for the caption, an archive goes to its page; while a
// job locks the folder, the drop is refused with a message and nothing changes.
TEST_F(FileListPartTest, DropsOpenThroughTheWiringUnlessTheFolderIsLocked) {
  other_.Touch("pack.prx");
  locked_ = true;
  Drop({other_.File("pack.prx")});
  EXPECT_EQ(told_.Messages, std::vector<std::string>{BusyText()});
  EXPECT_EQ(CurrentDirectory(), dir_.Path());
  EXPECT_TRUE(told_.Folders.empty());

  locked_ = false;
  Drop({other_.File("pack.prx")});
  EXPECT_EQ(told_.Messages.size(), 1u);
  EXPECT_EQ(CurrentDirectory(), other_.Path());
  EXPECT_EQ(told_.Folders, std::vector<std::string>{other_.Path()});
  EXPECT_EQ(told_.Pages, std::vector<int>{4});
  EXPECT_EQ(told_.Archives, std::vector<std::string>{"pack.prx"});

  Drop({dir_.Path(), other_.Path()});
  EXPECT_EQ(told_.Messages.back(), SeveralDroppedText());
  EXPECT_EQ(CurrentDirectory(), other_.Path());
}

}  // namespace
