#include "ui/parts/log/LogBox.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <utility>

#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {
// Characters added between two looks at the clock and the input queue: at
// most 2 us each (long lines), so about 16 ms.
constexpr std::size_t kStep = 8192;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);  // what was sent to the tool
constexpr COLORREF kBlack = RGB(0, 0, 0);

void SetSelectionColour(HWND Box, COLORREF Colour) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  // New text is never underlined, as a link before it is (ErrorLinks.h).
  format.dwMask = CFM_COLOR | CFM_UNDERLINE;
  format.crTextColor = Colour;  // dwEffects without CFE_AUTOCOLOR or CFE_UNDERLINE
  SendMessageW(Box, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void Select(HWND Box, LONG From, LONG To) {
  CHARRANGE range{From, To};
  SendMessageW(Box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

// Replaces the selection by Text, as UTF-16 whatever the box's kind.
void ReplaceSelection(HWND Box, const wchar_t* Text) {
  SETTEXTEX how{ST_SELECTION, 1200};
  SendMessageW(Box, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(Text));
}
}  // namespace

void LogBox::Attach(HWND Box, HFONT Font, std::function<void()> Wake) {
  box_ = Box;
  length_ = 0;
  held_ = false;
  // The log scrolls: the layout makes its box with a vertical bar, which
  // the box drops from its style while its text fits (so already when new).
  style_ = box_ ? (static_cast<DWORD>(GetWindowLongPtrW(box_, GWL_STYLE)) | WS_VSCROLL) & ~WS_VISIBLE : 0;
  wake_ = std::move(Wake);
  // Setup gives the box the new font before any old one is deleted.
  const UniqueFont old(font_.release());
  font_.reset(CreateLogFont(Font));
  if (box_) Setup(box_);
}

void LogBox::UseFontLike(HFONT Font) {
  // The box takes the new font before the old one is deleted.
  UniqueFont made(CreateLogFont(Font));
  if (box_ && made) SendMessageW(box_, WM_SETFONT, reinterpret_cast<WPARAM>(made.get()), TRUE);
  font_ = std::move(made);
}

void LogBox::Setup(HWND Box) {
  SendMessageW(Box, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
  // Nobody edits the log, so it keeps no undo copy of everything added.
  SendMessageW(Box, EM_SETUNDOLIMIT, 0, 0);
  SendMessageW(Box, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
  if (font_) SendMessageW(Box, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  SetWindowSubclass(Box, KeyProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// End and Ctrl+End take a held reader to the end (rather than to the end of
// the line the caret is on), where the box catches up.
LRESULT CALLBACK LogBox::KeyProc(HWND Box, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR /*Id*/,
                                 DWORD_PTR Self) {
  auto* self = reinterpret_cast<LogBox*>(Self);
  if (Message == WM_KEYDOWN && WParam == VK_END && self->held_ && GetKeyState(VK_SHIFT) >= 0) {
    Select(Box, -1, -1);
    SendMessageW(Box, WM_VSCROLL, SB_BOTTOM, 0);
    if (self->wake_) self->wake_();
    return 0;
  }
  if (Message == WM_LBUTTONDBLCLK && self->doubleClicked_) {
    const LRESULT result = DefSubclassProc(Box, Message, WParam, LParam);
    self->doubleClicked_();
    return result;
  }
  if (Message == WM_LBUTTONUP && self->clicked_) {
    const LRESULT result = DefSubclassProc(Box, Message, WParam, LParam);
    self->clicked_();
    return result;
  }
  if (Message == WM_NCDESTROY) RemoveWindowSubclass(Box, KeyProc, 0);
  return DefSubclassProc(Box, Message, WParam, LParam);
}

LogBox::Reader LogBox::Look() const {
  Reader r;
  SendMessageW(box_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r.Selection));
  r.CaretAtEnd = r.Selection.cpMin == r.Selection.cpMax && r.Selection.cpMax >= length_;
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_ALL;
  // No scroll bar (the box hides it while everything fits): in view.
  // Otherwise at the end when the page reaches the range's end (give or
  // take a pixel).
  const bool barShown = (GetWindowLongPtrW(box_, GWL_STYLE) & WS_VSCROLL) != 0;
  r.AtEnd = !barShown || !GetScrollInfo(box_, SB_VERT, &bar) || bar.nPage == 0 || bar.nMax <= bar.nMin ||
            bar.nPos + static_cast<int>(bar.nPage) >= bar.nMax - 1;
  SendMessageW(box_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&r.Scroll));
  return r;
}

LogBox::Progress LogBox::CatchUp(LogView& View, double Seconds) {
  held_ = false;
  endInk_.reset();
  if (!box_ || View.BoxCurrent()) return Progress::Current;
  const Reader before = Look();
  if (View.TrimDue() && before.Away()) {
    held_ = true;
    return Progress::Held;
  }
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const LONGLONG limit = static_cast<LONGLONG>(Seconds * static_cast<double>(frequency.QuadPart));

  LogEdit first = View.Next(kStep);
  const bool refocus = first.Rebuild && GetFocus() == box_;
  const bool fresh = first.Rebuild && Renew();
  if (!fresh) SendMessageW(box_, WM_SETREDRAW, FALSE, 0);
  if (first.Rebuild && !fresh) {
    // No new box could be made: empty this one the slow way.
    Select(box_, 0, -1);
    ReplaceSelection(box_, L"");
    length_ = 0;
  }
  Apply(first);
  for (;;) {
    QueryPerformanceCounter(&now);
    if (View.BoxCurrent() || now.QuadPart - start.QuadPart >= limit ||
        HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) != 0)
      break;
    Apply(View.Next(kStep));
  }
  if (edited_) edited_(box_, length_, first.Rebuild);
  Reselect(before, first);
  // Wine's RichEdit updates its scroll range only while it is drawn, so
  // the view is put back after that.
  if (fresh) {
    ShowWindow(box_, SW_SHOWNA);
    if (refocus) SetFocus(box_);
  } else {
    SendMessageW(box_, WM_SETREDRAW, TRUE, 0);
  }
  Rescroll(before, first);
  InvalidateRect(box_, nullptr, TRUE);
  return View.BoxCurrent() ? Progress::Current : Progress::Behind;
}

void LogBox::Apply(const LogEdit& Edit) {
  if (!Edit.Rebuild && static_cast<LONG>(Edit.From) < length_) {
    // The unfinished last line changed from From on (no line end lies in
    // between, so this deletion joins no paragraphs).
    Select(box_, static_cast<LONG>(Edit.From), length_);
    ReplaceSelection(box_, L"");
    endInk_.reset();
  }
  Insert(Edit.Insert);
  length_ = static_cast<LONG>(Edit.Length);
}

void LogBox::Insert(const std::vector<LogRun>& Runs) {
  for (const LogRun& run : Runs) {
    if (!endInk_) Select(box_, -1, -1);  // the end
    if (endInk_ != run.Ink)
      SetSelectionColour(box_, run.Ink == LogInk::Message ? kRed : run.Ink == LogInk::Input ? kBlue : kBlack);
    // Windows' wchar_t is UTF-16, as the run is.
    ReplaceSelection(box_, reinterpret_cast<const wchar_t*>(run.Text.c_str()));
    endInk_ = run.Ink;
  }
}

// Where a position of the box before Edit is now; -1: gone.
LONG LogBox::Moved(LONG Old, const LogEdit& Edit) const {
  if (!Edit.Rebuild) return std::min(Old, length_);
  if (Old < 0 || static_cast<std::size_t>(Old) < Edit.Dropped) return -1;
  return std::min(static_cast<LONG>(static_cast<std::size_t>(Old) - Edit.Dropped + Edit.Added), length_);
}

void LogBox::Reselect(const Reader& Before, const LogEdit& Edit) {
  const LONG from = Moved(Before.Selection.cpMin, Edit);
  const LONG to = Moved(Before.Selection.cpMax, Edit);
  if (Before.CaretAtEnd || to < 0)
    Select(box_, -1, -1);
  else
    Select(box_, from < 0 ? static_cast<LONG>(Edit.Added) : from, to);
}

void LogBox::Rescroll(const Reader& Before, const LogEdit& Edit) {
  if (Before.AtEnd) {
    SendMessageW(box_, WM_VSCROLL, SB_BOTTOM, 0);
    return;
  }
  // A box rebuilt under a reader away from its end is one emptied by Clear
  // (a trim waits for them): its start.
  POINT scroll = Edit.Rebuild ? POINT{} : Before.Scroll;
  SendMessageW(box_, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
}

bool LogBox::Renew() {
  HWND old = box_;
  HWND parent = GetParent(old);
  wchar_t kind[64] = L"";
  GetClassNameW(old, kind, 64);
  RECT place;
  GetWindowRect(old, &place);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  // Not the old box's style now: without WS_VSCROLL (its text fitted) the
  // fresh box would never show a scroll bar.
  const DWORD style = style_;
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(old, GWL_EXSTYLE));
  HWND fresh = CreateWindowExW(exStyle, kind, L"", style, place.left, place.top, place.right - place.left,
                               place.bottom - place.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(old))),
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(old, GWLP_HINSTANCE)), nullptr);
  if (!fresh) return false;
  Setup(fresh);
  SetWindowPos(fresh, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(old);
  box_ = fresh;
  length_ = 0;
  return true;
}

}  // namespace tolvane
