// The log panel on its own, in a bare window (BareForm.h) wired to
// recorders: what it is given shows in its box, and Clear Log, in the menu
// and as a command, waits for the end of the job the window says runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/tests/support/BareForm.h"
#include "base/Base.h"
#include "ui/parts/FormParts.h"
#include "ui/tests/support/FormTestSupport.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

class LogPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_.Open(LogView::Limits(),
                {[this] { return running_; }, [this](const std::string& Text, UINT) { errors_ += Text; },
                 [](const std::string&) {}, nullptr, nullptr});
    panel_.Attach(form_.Hwnd(), form_.Control(ctl::logBox), static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  }

  // The box once it has caught up (it does so from the window's timer).
  std::string Shown() {
    for (int i = 0; i < 100 && !panel_.Shown(); ++i) panel_.OnCatchUpTimer();
    return formtest::LogText(panel_.Box());
  }
  bool ClearLogEnabled(HMENU Menu) {
    panel_.UpdateMenu(Menu);
    return (GetMenuState(Menu, menu::clearLog, MF_BYCOMMAND) & MF_GRAYED) == 0;
  }

  formtest::BareForm form_;
  LogPanel panel_{1};
  bool running_ = false;
  std::string errors_;
};

TEST_F(LogPanelTest, ClearLogWaitsForTheEndOfTheRunningJob) {
  panel_.ToolOutput("tool text");
  panel_.Message("a line of ours");
  EXPECT_EQ(Shown(), "tool text\ra line of ours\r");
  const std::uint64_t logged = panel_.LoggedBytes();
  EXPECT_GT(logged, 0u);

  UniqueMenu menu(CreatePopupMenu());
  AppendMenuW(menu.get(), MF_STRING, menu::clearLog, L"Clear Log");
  AppendMenuW(menu.get(), MF_STRING, menu::copy, L"Copy");
  running_ = true;
  EXPECT_FALSE(ClearLogEnabled(menu.get()));
  panel_.OnClearLogClicked();
  EXPECT_EQ(panel_.LoggedBytes(), logged);

  running_ = false;
  EXPECT_TRUE(ClearLogEnabled(menu.get()));
  panel_.OnClearLogClicked();
  EXPECT_EQ(panel_.LoggedBytes(), 0u);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(errors_, "");
}

// Two jobs side by side and a line of ours between: each job's red lines
// and output come as one block when it ends, on the log's own temporary
// files meanwhile; a job not kept apart shows as it writes.
TEST_F(LogPanelTest, AJobKeptApartShowsAsOneBlockAtItsEnd) {
  panel_.KeepApart(1, "start one");
  panel_.KeepApart(2, "start two");
  panel_.ToolOutput(1, "one says");
  panel_.ToolOutput(2, "two says\n");
  panel_.ToolOutput(1, " more\n");
  panel_.Message("a line of ours");
  EXPECT_EQ(Shown(), "a line of ours\r");
  EXPECT_EQ(panel_.KeptApart(), std::string("one says more\ntwo says\n").size());
  panel_.JobEnded(2, "end two");
  panel_.JobEnded(1, "end one");
  panel_.JobEnded(3, "end three");  // never kept apart: its line alone
  EXPECT_EQ(Shown(), "a line of ours\rstart two\rtwo says\rend two\rstart one\rone says more\rend one\rend three\r");
  EXPECT_EQ(panel_.KeptApart(), 0u);
}

// A large block joins the log in steps, each a turn of the window's timer,
// so the window answers between them; what comes meanwhile waits behind it.
TEST_F(LogPanelTest, ALargeBlockJoinsInStepsAndWhatComesMeanwhileWaits) {
  panel_.KeepApart(1, "start one");
  const std::string line(79, 'x');
  std::string piece;
  while (piece.size() < (1u << 20)) piece += line + "\n";
  constexpr int kPieces = 16;
  for (int i = 0; i < kPieces; ++i) panel_.ToolOutput(1, piece);
  const std::uint64_t block = static_cast<std::uint64_t>(kPieces) * piece.size();
  panel_.JobEnded(1, "end one");
  EXPECT_LT(panel_.LoggedBytes(), block);  // not whole at once
  EXPECT_FALSE(panel_.Shown());
  panel_.Message("a line of ours");
  int steps = 0;
  for (std::uint64_t before = panel_.LoggedBytes(); !panel_.Shown() && steps < 10000; ++steps) {
    panel_.OnCatchUpTimer();
    EXPECT_GE(panel_.LoggedBytes(), before);
    before = panel_.LoggedBytes();
  }
  EXPECT_GT(steps, 1);
  EXPECT_GT(panel_.LoggedBytes(), block);
  const std::string shown = formtest::LogText(panel_.Box());
  EXPECT_EQ(shown.substr(shown.size() - std::string("end one\ra line of ours\r").size()), "end one\ra line of ours\r");
}

}  // namespace

}  // namespace tolvane
