// The input line part on its own, in a bare window (BareForm.h) wired to
// recorders in place of the runner: which job a line goes to, and when the
// line is switched on and off while jobs run beside each other.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tests/support/BareForm.h"
#include "ui/parts/FormParts.h"
#include "ui/tests/support/FormTestSupport.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

class InputLinePartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputLinePart::Wiring wires;
    wires.Send = [this](JobId Id, const std::string& Line) {
      sent_.push_back(std::to_string(Id) + ":" + Line);
      return true;
    };
    wires.End = [](JobId) { return true; };
    wires.TakesInput = [](JobId) { return true; };
    wires.Waiting = [](JobId) { return std::size_t{0}; };
    wires.NameOf = [](JobId Id) { return "job" + std::to_string(Id); };
    part_.Attach(form_.Hwnd(), Line(), form_.Control(ctl::inputLabel), std::move(wires));
    // Each switch of the line on or off, as the line itself is told it.
    SetWindowSubclass(
        Line(),
        [](HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR Data) -> LRESULT {
          if (Message == WM_ENABLE) reinterpret_cast<std::vector<bool>*>(Data)->push_back(WParam != FALSE);
          return DefSubclassProc(Hwnd, Message, WParam, LParam);
        },
        1, reinterpret_cast<DWORD_PTR>(&switched_));
  }
  void TearDown() override { RemoveWindowSubclass(Line(), nullptr, 1); }

  HWND Line() const { return form_.Control(ctl::inputLine); }
  bool ReadOnly() const { return (GetWindowLongW(Line(), GWL_STYLE) & ES_READONLY) != 0; }
  void Send(const std::string& Text) {
    SetWindowTextA(Line(), Text.c_str());
    part_.OnInputLineEnter();
  }

  formtest::BareForm form_;
  InputLinePart part_{1};
  std::vector<std::string> sent_;
  std::vector<bool> switched_;
};

// Jobs beside each other (a batch): the line stays on while any of them
// runs, answering the last started of those still running (read-only when
// that one's input has ended), and goes off once none runs.
TEST_F(InputLinePartTest, StaysOnWhileAnyJobRunsAndAnswersTheLastStarted) {
  part_.JobStarted(1);
  part_.JobStarted(2);
  part_.InputEnded(1);
  part_.JobEnded(2);
  EXPECT_TRUE(IsWindowEnabled(Line()));
  EXPECT_TRUE(ReadOnly());  // job 1's input has ended
  part_.JobStarted(3);
  EXPECT_FALSE(ReadOnly());
  Send("to three");
  part_.JobEnded(1);
  part_.JobStarted(4);
  part_.JobEnded(4);
  Send("three again");
  EXPECT_TRUE(IsWindowEnabled(Line()));
  part_.JobEnded(3);
  EXPECT_FALSE(IsWindowEnabled(Line()));
  EXPECT_EQ(sent_, (std::vector<std::string>{"3:to three", "3:three again"}));
  EXPECT_EQ(switched_, (std::vector<bool>{true, false}));

  // Alone, one after the other: on for each job, off between them.
  part_.JobStarted(5);
  part_.JobEnded(5);
  part_.JobStarted(6);
  part_.JobEnded(6);
  EXPECT_EQ(switched_, (std::vector<bool>{true, false, true, false, true, false}));
}

}  // namespace

}  // namespace tolvane
