// The log panel on its own, in a bare window (BareForm.h) wired to
// recorders: what it is given shows in its box, and Clear Log, in the menu
// and as a command, waits for the end of the job the window says runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "BareForm.h"
#include "ControlIds.h"
#include "FormTestSupport.h"
#include "LogPanel.h"
#include "UniqueHandle.h"

namespace {

class LogPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_.Open(LogView::Limits(), {[this] { return running_; },
                                    [this](const std::string& Text, UINT) { errors_ += Text; },
                                    [](const std::string&) {}, nullptr});
    panel_.Attach(form_.Hwnd(), form_.Control(ctl::rtfOut), static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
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

}  // namespace
