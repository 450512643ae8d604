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

#include "ui/tests/support/BareForm.h"
#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/parts/FormParts.h"
#include "ui/tests/support/FormTestSupport.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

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

  HWND List() const { return form_.Control(ctl::fileList); }
  // Runs Commands with the system's cmd.exe in the test's folder: another
  // program changes the folder.
  void InCmd(const std::string& Commands) {
    DWORD code = 1;
    formtest::RunAndCapture("cmd.exe /d /c " + Commands, dir_.Path(), &code);
    ASSERT_EQ(code, 0u) << Commands;
  }
  // Pumps until the list shows Wanted (in any order); false after 5 s.
  bool ListShows(const std::vector<std::string>& Wanted) {
    return formtest::PumpUntil(
        nullptr, [&] { return Sorted(ListItems(List())) == Sorted(Wanted); }, 5000);
  }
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

  const LRESULT shown =
      SendMessageW(List(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"a.qb"));
  SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  part_.OnListDoubleClicked();
  EXPECT_EQ(told_.Scripts, std::vector<std::string>{"a.qb.qb"});
  EXPECT_EQ(told_.PageJobs, 1);

  // The other option lists its own files on its own page, and says the list
  // was read (the batch items follow it).
  part_.SelectOption(ctl::txtOption);
  EXPECT_EQ(ListItems(List()), std::vector<std::string>{"notes"});
  EXPECT_EQ(told_.Pages, (std::vector<int>{2, 3}));
  EXPECT_GE(told_.ListReads, 1);
  EXPECT_EQ(formtest::WindowText(form_.Control(ctl::listHeading)), "Choose File to Compile");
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

// The list follows the folder without Refresh: what another program makes,
// deletes or renames shows or goes; only the option's own files are listed.
TEST_F(FileListPartTest, FollowsFilesOtherProgramsMakeDeleteAndRename) {
  struct Step {
    const char* Commands;
    std::vector<std::string> Listed;
  };
  const Step steps[] = {
      {"echo x> level1.qb", {"level1"}},
      {"echo x> b.qb && echo x> notes.txt && echo x> c.qbx", {"b", "level1"}},
      {"ren b.qb d.qb", {"d", "level1"}},
      {"ren d.qb d.txt", {"level1"}},
      {"ren notes.txt notes.qb", {"level1", "notes"}},
      {"del level1.qb", {"notes"}},
      {"mkdir sub.qb && echo x> e.qb && attrib +h e.qb", {"notes"}},
      {"attrib -h e.qb", {"e", "notes"}},
  };
  part_.ReadFirst();
  ASSERT_TRUE(part_.Watching());
  for (const Step& step : steps) {
    InCmd(step.Commands);
    EXPECT_TRUE(ListShows(step.Listed)) << step.Commands << ": " << ::testing::PrintToString(ListItems(List()));
  }
  // In the order a fresh reading gives.
  const std::vector<std::string> followed = ListItems(List());
  part_.Refresh();
  EXPECT_EQ(ListItems(List()), followed);
}

// While the filter line holds a text the list still follows the folder,
// showing what the filter keeps, with its count and the pick.
TEST_F(FileListPartTest, FollowsTheFolderWhileFiltered) {
  dir_.Touch("level1.qb");
  dir_.Touch("menu.qb");
  part_.ReadFirst();
  SetWindowTextW(form_.Control(ctl::filterField), L"LEV");
  part_.OnFilterChanged();
  ASSERT_TRUE(ListShows({"level1"}));
  const struct {
    const char* Commands;
    std::vector<std::string> Listed;
    const char* Count;
  } steps[] = {
      {"echo x> level2.qb", {"level1", "level2"}, "2 of 3"},
      {"echo x> other.qb", {"level1", "level2"}, "2 of 4"},
      {"del level1.qb && ren menu.qb level0.qb", {"level0", "level2"}, "2 of 3"},
  };
  for (const auto& step : steps) {
    const int picked = static_cast<int>(
        SendMessageW(List(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"level2")));
    SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(picked), 0);
    InCmd(step.Commands);
    EXPECT_TRUE(ListShows(step.Listed)) << step.Commands << ": " << ::testing::PrintToString(ListItems(List()));
    // The count follows the last gather.
    EXPECT_TRUE(formtest::PumpUntil(
        nullptr, [&] { return ControlText(form_.Control(ctl::filterCount)) == step.Count; }, 5000));
    EXPECT_EQ(ControlText(form_.Control(ctl::filterCount)), step.Count) << step.Commands;
    if (picked >= 0) {
      EXPECT_EQ(part_.FileAt(static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0))), "level2.qb") << step.Commands;
    }
  }
  SetWindowTextW(form_.Control(ctl::filterField), L"");
  part_.OnFilterChanged();
  EXPECT_TRUE(ListShows({"level0", "level2", "other"}));
}

// A Refresh that finds the names the list shows leaves the list box as it
// is (an entry's own data stays: nothing was emptied and filled again), its
// pick and scroll too, and tells nothing; one that finds a new name lists
// it, the pick kept. Filtered or not.
TEST_F(FileListPartTest, ARefreshOfTheFolderAsListedLeavesTheListBoxAlone) {
  dir_.Fill("s", ".qb", 200);
  dir_.Touch("notes.txt");
  part_.ReadFirst();
  SetWindowPos(List(), nullptr, 0, 0, 150, 200, SWP_NOMOVE | SWP_NOZORDER);  // room for a few entries
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered);
    SetWindowTextW(form_.Control(ctl::filterField), filtered ? L"s001" : L"");
    part_.OnFilterChanged();
    const int count = static_cast<int>(SendMessageW(List(), LB_GETCOUNT, 0, 0));
    ASSERT_EQ(count, filtered ? 100 : 200);
    SendMessageW(List(), LB_SETCURSEL, 52, 0);
    SendMessageW(List(), LB_SETTOPINDEX, 50, 0);
    const std::string picked = part_.PickedFile();
    for (int i = 0; i < count; ++i) SendMessageW(List(), LB_SETITEMDATA, static_cast<WPARAM>(i), 7);
    const int reads = told_.ListReads;

    part_.Refresh();
    EXPECT_EQ(told_.ListReads, reads);
    EXPECT_EQ(SendMessageW(List(), LB_GETCOUNT, 0, 0), count);
    EXPECT_EQ(SendMessageW(List(), LB_GETITEMDATA, 0, 0), 7);
    EXPECT_EQ(SendMessageW(List(), LB_GETITEMDATA, static_cast<WPARAM>(count - 1), 0), 7);
    EXPECT_EQ(SendMessageW(List(), LB_GETCURSEL, 0, 0), 52);
    EXPECT_EQ(SendMessageW(List(), LB_GETTOPINDEX, 0, 0), 50);

    // Read before the watch has told it.
    const std::string made = filtered ? "s001x.qb" : "a.qb";
    dir_.Touch(made);
    part_.Refresh();
    EXPECT_EQ(told_.ListReads, reads + 1);
    EXPECT_EQ(SendMessageW(List(), LB_GETCOUNT, 0, 0), count + 1);
    EXPECT_EQ(SendMessageW(List(), LB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(part_.PickedFile(), picked);
    formtest::PumpFor(nullptr, 3 * FolderWatch::kGatherMs);  // the watch's gather finds it listed
    EXPECT_EQ(SendMessageW(List(), LB_GETCOUNT, 0, 0), count + 1);
  }
}

// While files are made one after another the watch wakes the window once
// for each gather, not for each change, and the list still follows them
// within a gather's longest time (FolderWatch::kMaxGatherMs).
TEST_F(FileListPartTest, AStreamOfChangesWakesTheWindowOncePerGather) {
  part_.ReadFirst();
  static int wakes = 0;
  wakes = 0;
  HHOOK hook = SetWindowsHookExW(
      WH_GETMESSAGE,
      [](int Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
        const MSG& msg = *reinterpret_cast<const MSG*>(LParam);
        wchar_t kind[32] = L"";
        if (Code == HC_ACTION && WParam == PM_REMOVE && msg.message == WM_APP + 1 && msg.hwnd &&
            GetClassNameW(msg.hwnd, kind, 32) && lstrcmpW(kind, L"TolvaneFolderWatch") == 0)
          ++wakes;
        return CallNextHookEx(nullptr, Code, WParam, LParam);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // 150 files, one every 10 ms, as a batch writes them.
  const ULONGLONG start = GetTickCount64();
  bool shownWhileMaking = false;
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%03d.qb", i);
    dir_.Touch(name);
    formtest::PumpFor(nullptr, 10);
    shownWhileMaking = shownWhileMaking || SendMessageW(List(), LB_GETCOUNT, 0, 0) > 0;
  }
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_TRUE(formtest::PumpUntil(
      nullptr, [&] { return SendMessageW(List(), LB_GETCOUNT, 0, 0) == 150; }, 5000));
  UnhookWindowsHookEx(hook);
  if (took > 2 * FolderWatch::kMaxGatherMs) {
    EXPECT_TRUE(shownWhileMaking);
  }
  // One wake a gather, and a gather each kGatherMs at the most.
  EXPECT_LE(wakes, static_cast<int>(took / FolderWatch::kGatherMs) + 3) << took << " ms";
}

// A change keeps the pick on its file and the first entry in view at the top.
TEST_F(FileListPartTest, AChangeKeepsThePickAndTheScrollPosition) {
  dir_.Fill("s", ".qb", 200);
  part_.ReadFirst();
  ASSERT_EQ(SendMessageW(List(), LB_GETCOUNT, 0, 0), 200);
  SetWindowPos(List(), nullptr, 0, 0, 150, 200, SWP_NOMOVE | SWP_NOZORDER);  // room for a few entries
  SendMessageW(List(), LB_SETCURSEL, 102, 0);
  SendMessageW(List(), LB_SETTOPINDEX, 100, 0);
  const LRESULT top = SendMessageW(List(), LB_GETTOPINDEX, 0, 0);
  ASSERT_EQ(top, 100);
  const std::string picked = part_.FileAt(static_cast<int>(top + 2)), first = part_.FileAt(static_cast<int>(top));
  InCmd("echo x> a.qb && del s00001.qb && del " + part_.FileAt(static_cast<int>(top + 1)));
  ASSERT_TRUE(formtest::PumpUntil(
      nullptr, [&] { return SendMessageW(List(), LB_GETCOUNT, 0, 0) == 199; }, 5000));
  EXPECT_EQ(part_.FileAt(static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0))), picked);
  EXPECT_EQ(part_.FileAt(static_cast<int>(SendMessageW(List(), LB_GETTOPINDEX, 0, 0))), first);
}

// A burst of changes (an Unpack of 500 scripts) is one update of the list,
// told once (the batch items follow it).
TEST_F(FileListPartTest, ABurstOfChangesIsOneUpdate) {
  part_.ReadFirst();
  const int readsBefore = told_.ListReads;
  dir_.Fill("u", ".qb", 500);
  ASSERT_TRUE(formtest::PumpUntil(
      nullptr, [&] { return SendMessageW(List(), LB_GETCOUNT, 0, 0) == 500; }, 5000));
  // A second update would come from the watch's gather timer: three of its
  // periods (300 ms), for changes the worker had not yet handed over.
  formtest::PumpFor(nullptr, 3 * FolderWatch::kGatherMs);
  EXPECT_EQ(told_.ListReads - readsBefore, 1);
}

}  // namespace

}  // namespace tolvane
