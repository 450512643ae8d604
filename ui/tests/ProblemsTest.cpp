// Job > Problems in the real window under Wine: the error lines of a Compile
// All of broken scripts (the real qarn.exe, four at once) in file and line
// order, Enter, F4 and Shift+F4 in the list opening a stand-in editor
// (editor_stub, which records what it was given) at the row's line, the
// batch's status counting them, and the next job emptying the list.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/parts/FormParts.h"
#include "ui/tests/support/EditorStubFixture.h"

namespace tolvane {

namespace {

using namespace jobstest;

class ProblemsTest : public EditorStubFixture {
 protected:
  // A script that qarn refuses at Line: an unknown directive there.
  void BrokenScript(const std::string& Name, int Line) {
    std::string text;
    for (int i = 1; i < Line; ++i) text += "line " + std::to_string(i) + "\n";
    dir_.Write(Name, text + "#qarnx\nlast\n");
  }
  // The list's rows: file, line, message and job.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    HWND list = List();
    const int count = list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
      std::string row;
      for (int column = 0; column < 4; ++column) {
        wchar_t text[256] = L"";
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        row += (column ? " | " : "") + Narrow(text);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The Problems window once it shows, and its list.
  HWND Window() const { return FindShownWindow(GetCurrentProcessId(), "TolvaneProblems"); }
  HWND List() const { return Window() ? GetDlgItem(Window(), ProblemsPart::kList) : nullptr; }
  void Command(int Id) { SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(Id, 0), 0); }
  void SelectRow(int Index) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
  }
};

TEST_F(ProblemsTest, ACompileAllsErrorsInFileOrderOpenTheEditorAtTheirLines) {
  CopyDemo("qarn.exe");
  const struct {
    const char* Name;
    int Line;
  } scripts[] = {{"e.txt", 2}, {"a.txt", 5}, {"C.txt", 1}, {"b.txt", 3}, {"d.txt", 4}};
  for (const auto& script : scripts) BrokenScript(script.Name, script.Line);
  SetJobsAtOnce(4);
  Open();
  Click(ctl::txtOption);  // .txt for Compile
  Click(ctl::refreshButton);
  Command(menu::compileAll);
  ASSERT_TRUE(WaitStatus(" Failed: 5 errors in 5 files.")) << Status();

  Command(menu::problems);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(WindowText(Window()), ProblemsPart::kTitle);
  const std::string message = " | unknown directive";
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  const char* const order[] = {"a.txt | 5", "b.txt | 3", "C.txt | 1", "d.txt | 4", "e.txt | 2"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string name(order[i], 5);
    EXPECT_EQ(rows[i].rfind(order[i], 0), 0u) << rows[i];
    EXPECT_NE(rows[i].find(message), std::string::npos) << rows[i];
    EXPECT_EQ(rows[i].substr(rows[i].rfind(" | ") + 3), "Compile " + name.substr(0, 1)) << rows[i];
  }

  // Enter on a row; F4 the next, Shift+F4 back; F4 past the last changes nothing.
  HWND list = List();
  EXPECT_EQ(GetFocus(), list);
  SelectRow(2);
  PressKey(form_.get(), list, VK_RETURN);
  ASSERT_TRUE(WaitRecords(1));
  PressKey(form_.get(), list, VK_F4);
  ASSERT_TRUE(WaitRecords(2));
  PressKey(form_.get(), list, VK_F4, VK_SHIFT);
  ASSERT_TRUE(WaitRecords(3));
  SelectRow(4);
  PressKey(form_.get(), list, VK_F4);
  SettleChildren(form_.get());
  EXPECT_EQ(Records(), (std::vector<std::string>{Opened(1, "C.txt"), Opened(4, "d.txt"), Opened(1, "C.txt")}));

  // The next job empties the list, and fills it with its own.
  Click(ctl::refreshButton);
  ClickListItem(C(ctl::fileList), 0);  // a
  ShowTab(2);
  Click(ctl::compileButton);
  ASSERT_TRUE(WaitStatus(" Failed: 1 error (a.txt:5)."));
  const std::vector<std::string> after = Rows();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].rfind("a.txt | 5", 0), 0u) << after[0];
  PressKey(form_.get(), list, VK_ESCAPE);
  EXPECT_EQ(Window(), nullptr);  // hidden
}

}  // namespace

}  // namespace tolvane
