// Edit > Find... in the real window under Wine: the system's find box, F3
// and Shift+F3, over a log whose box has been trimmed, so that the search
// runs through the part the box no longer shows (the saved log) and the box.
#include <windows.h>
#include <dlgs.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/parts/FormParts.h"
#include "ui/tests/support/LogFixture.h"

namespace tolvane {

using namespace formtest;

namespace {

// The find box the window opened (owned by it), or null.
HWND FindBox(HWND Form) {
  return FindShown(GetCurrentProcessId(), [Form](HWND Hwnd) {
    wchar_t kind[16] = L"";
    GetClassNameW(Hwnd, kind, 16);
    return std::wstring(kind) == L"#32770" && GetWindow(Hwnd, GW_OWNER) == Form;
  });
}

class LogFindTest : public LogFixture {
 protected:
  enum class How { Box, F3, ShiftF3 };
  // What a search is to show: a match in the box (the text from the
  // selection's start on begins with Box), one in the part not shown (its
  // spew line), or nothing.
  struct Step {
    How Press;
    const char* Wanted;  // typed into the find box (How::Box)
    bool MatchCase, WholeWord, Down;
    const char* Box;
    int HiddenSpewLine;  // -1: not in the part not shown
  };

  // Types Wanted into the find box with the options and presses Find Next.
  void FindWithBox(const Step& S) {
    SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::find, 0), 0);
    HWND box = FindBox(form_->Hwnd());
    ASSERT_NE(box, nullptr);
    SetDlgItemTextW(box, edt1, Widen(S.Wanted).c_str());
    CheckDlgButton(box, chx1, S.WholeWord ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(box, chx2, S.MatchCase ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(box, rad1, rad2, S.Down ? rad2 : rad1);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(box, IDOK)));
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  }
  // F3 or Shift+F3 as pressed in the log's box.
  void PressF3(bool Shift) { PressKey(form_.get(), C(ctl::logBox), VK_F3, Shift ? VK_SHIFT : 0); }
  std::string Selected() const {
    HWND box = C(ctl::logBox);
    CHARRANGE range{};
    SendMessageW(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    std::wstring text(static_cast<std::size_t>(range.cpMax - range.cpMin) + 40, L'\0');
    TEXTRANGEW part{{range.cpMin, range.cpMin + static_cast<LONG>(text.size()) - 1}, text.data()};
    SendMessageW(box, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&part));
    return Narrow(text.c_str());
  }
  // Whether the selection's start lies in the box's client area.
  bool SelectionInView() const {
    HWND box = C(ctl::logBox);
    CHARRANGE range{};
    SendMessageW(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    POINTL at{};
    SendMessageW(box, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), range.cpMin);
    RECT client;
    GetClientRect(box, &client);
    return at.y >= client.top && at.y < client.bottom;
  }
};

// 1,000 numbered lines through a box that keeps at most 200: the oldest are
// found in the saved log and told by their line there, the newest selected
// in the box; F3 and Shift+F3 go on from the last match, round the whole log.
TEST_F(LogFindTest, FindRunsThroughThePartNotShownAndTheBox) {
  LogView::Limits bounds;
  bounds.MaxLines = 200;
  bounds.KeepLines = 50;
  Open(bounds);
  const std::string before = Log();
  // The saved log's lines before the spew: the start-up's, and the job's red line.
  const int linesBefore = static_cast<int>(std::count(before.begin(), before.end(), '\r')) + 1;
  RunChild("spew 64000");  // lines 00000000 to 00000999
  ASSERT_NE(TrimNoteIn(Log()), "") << "the box was not trimmed";
  ASSERT_EQ(Log().find("line 00000009 "), std::string::npos);
  SendMessageW(C(ctl::logBox), EM_SETSEL, static_cast<WPARAM>(-1), -1);  // the caret at the end

  const Step steps[] = {
      // From the end, down: round to the log's start, which the box no longer shows.
      {How::Box, "LINE 0000000", false, false, true, nullptr, 0},
      {How::F3, nullptr, false, false, true, nullptr, 1},
      {How::ShiftF3, nullptr, false, false, false, nullptr, 0},
      // Up from the log's start: round through the box (no match) to the last.
      {How::ShiftF3, nullptr, false, false, false, nullptr, 9},
      {How::Box, "line 00000999", false, false, true, "line 00000999", -1},
      {How::ShiftF3, nullptr, false, false, false, "line 00000999", -1},
      {How::Box, "LINE 00000999", true, false, true, nullptr, -1},
      {How::Box, "line 0000099", false, true, true, nullptr, -1},
      {How::Box, "line 0000099", false, false, true, "line 00000990", -1},
      {How::F3, nullptr, false, false, true, "line 00000991", -1},
      {How::Box, "line 0000099", true, false, false, "line 00000990", -1},
  };
  std::string wanted;
  for (const Step& s : steps) {
    if (s.Wanted) wanted = s.Wanted;
    SCOPED_TRACE(wanted + (s.Press == How::Box ? " in the find box" : s.Press == How::F3 ? " F3" : " Shift+F3"));
    if (s.Press == How::Box)
      FindWithBox(s);
    else
      PressF3(s.Press == How::ShiftF3);
    if (s.HiddenSpewLine >= 0) {
      EXPECT_EQ(Status(),
                LogFind::FoundHiddenText(wanted, static_cast<std::uint64_t>(linesBefore + 1 + s.HiddenSpewLine)));
    } else if (s.Box) {
      EXPECT_EQ(Selected().substr(0, std::string(s.Box).size()), s.Box);
      EXPECT_TRUE(SelectionInView());
      EXPECT_EQ(Status(), "");
    } else {
      EXPECT_EQ(Status(), LogFind::NotFoundText(wanted));
    }
  }
  // The find box closes with Esc through the window's loop.
  HWND box = FindBox(form_->Hwnd());
  ASSERT_NE(box, nullptr);
  PostMessageW(GetDlgItem(box, edt1), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(PumpUntil(
      form_.get(), [&] { return FindBox(form_->Hwnd()) == nullptr; }, 10000));
}

}  // namespace

}  // namespace tolvane
