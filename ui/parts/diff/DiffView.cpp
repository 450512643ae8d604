#include "ui/parts/diff/DiffView.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ui/parts/OwnedWindow.h"

namespace tolvane {

namespace {

const wchar_t kClass[] = L"TolvaneDiffView";
constexpr std::size_t kTab = 4;           // columns to a tab stop
constexpr std::ptrdiff_t kContext = 3;    // rows shown above a change gone to
constexpr int kGap = 4;                   // pixels between the two sides
constexpr int kBar = 3;                   // the current change's bar

// The colours of a side's row, by its mark: the row's and the marked characters'.
constexpr COLORREF kPlain = RGB(255, 255, 255), kGutter = RGB(240, 240, 240), kNumber = RGB(120, 120, 120),
                   kMissing = RGB(228, 228, 228), kRemoved = RGB(255, 215, 215), kAdded = RGB(210, 245, 210),
                   kChanged = RGB(255, 248, 200), kChangedCharacters = RGB(255, 196, 110),
                   kCurrentBar = RGB(0, 90, 200), kText = RGB(0, 0, 0);

// Bytes of a line as UTF-16: UTF-8 when they are, else the code page's.
std::wstring Decoded(std::string_view Bytes) {
  if (Bytes.empty()) return std::wstring();
  const int size = static_cast<int>(Bytes.size());
  UINT codePage = CP_UTF8;
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, Bytes.data(), size, nullptr, 0);
  if (length <= 0) {
    codePage = CP_ACP;
    length = MultiByteToWideChar(codePage, 0, Bytes.data(), size, nullptr, 0);
  }
  std::wstring out(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, Bytes.data(), size, out.data(), length);
  return out;
}

// A line as it shows, tabs expanded, and which of its columns are marked.
struct ShownLine {
  std::wstring Text;
  std::vector<bool> Marked;
};
ShownLine Shown(std::string_view Line, const std::vector<MarkedSpan>& Spans) {
  ShownLine out;
  auto add = [&out](std::string_view Bytes, bool Marked) {
    for (wchar_t c : Decoded(Bytes)) {
      const std::size_t count = c == L'\t' ? kTab - out.Text.size() % kTab : 1;
      out.Text.append(count, c == L'\t' ? L' ' : c);
      out.Marked.insert(out.Marked.end(), count, Marked);
    }
  };
  std::size_t at = 0;
  for (const MarkedSpan& span : Spans) {
    add(Line.substr(at, span.Begin - at), false);
    add(Line.substr(span.Begin, span.End - span.Begin), true);
    at = span.End;
  }
  add(Line.substr(at), false);
  return out;
}

void Fill(HDC Dc, int Left, int Top, int Right, int Bottom, COLORREF Colour) {
  const RECT area{Left, Top, Right, Bottom};
  SetBkColor(Dc, Colour);
  ExtTextOutW(Dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

std::size_t Digits(std::size_t Number) {
  std::size_t digits = 1;
  for (; Number >= 10; Number /= 10) ++digits;
  return digits;
}

}  // namespace

DiffView::DiffView(HWND Parent, int Id, HFONT Font) : font_(Font) {
  RegisterOwnedClass(kClass, OwnedWindowProc<DiffView>);
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, kClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL,
                          0, 0, 0, 0, Parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                          GetModuleHandleW(nullptr), this);
  if (HDC dc = GetDC(hwnd_)) {
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    rowHeight_ = std::max<int>(metrics.tmHeight + 2, 4);
    charWidth_ = std::max<int>(metrics.tmAveCharWidth, 1);
  }
}

void DiffView::Show(const TextDiff* Diff) {
  diff_ = Diff;
  top_ = column_ = widest_ = 0;
  current_.reset();
  if (diff_) {
    for (std::size_t i = 0; i < diff_->LeftCount(); ++i) widest_ = std::max(widest_, diff_->LeftLine(i).size());
    for (std::size_t i = 0; i < diff_->RightCount(); ++i) widest_ = std::max(widest_, diff_->RightLine(i).size());
  }
  UpdateBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void DiffView::GoToChange(std::size_t Index) {
  if (!diff_ || Index >= diff_->Changes().size()) return;
  current_ = Index;
  currentEnd_ = diff_->Changes()[Index];
  while (currentEnd_ < diff_->Rows().size() && diff_->Rows()[currentEnd_].Mark != RowMark::Same) ++currentEnd_;
  ShowRow(diff_->Changes()[Index]);
}

void DiffView::ShowRow(std::size_t Row) { ScrollTo(static_cast<std::ptrdiff_t>(Row) - kContext, 0); }

std::size_t DiffView::RowsShown() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return static_cast<std::size_t>(std::max<LONG>(client.bottom / rowHeight_, 1));
}

bool DiffView::RowIsCurrent(std::size_t Row) const {
  return current_ && Row >= diff_->Changes()[*current_] && Row < currentEnd_;
}

void DiffView::ScrollTo(std::ptrdiff_t Row, std::ptrdiff_t Column) {
  const std::ptrdiff_t rows = diff_ ? static_cast<std::ptrdiff_t>(diff_->Rows().size()) : 0;
  const std::ptrdiff_t lastTop = std::max<std::ptrdiff_t>(rows - static_cast<std::ptrdiff_t>(RowsShown()), 0);
  RECT client{};
  GetClientRect(hwnd_, &client);
  const std::ptrdiff_t columnsShown = std::max<std::ptrdiff_t>(client.right / 2 / charWidth_ - 8, 1);
  const std::ptrdiff_t lastColumn = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(widest_) - columnsShown, 0);
  top_ = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(Row, 0, lastTop));
  column_ = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(Column, 0, lastColumn));
  UpdateBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void DiffView::UpdateBars() {
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  bar.nMax = diff_ && !diff_->Rows().empty() ? static_cast<int>(diff_->Rows().size()) - 1 : 0;
  bar.nPage = static_cast<UINT>(RowsShown());
  bar.nPos = static_cast<int>(top_);
  SetScrollInfo(hwnd_, SB_VERT, &bar, TRUE);
  RECT client{};
  GetClientRect(hwnd_, &client);
  bar.nMax = static_cast<int>(widest_);
  bar.nPage = static_cast<UINT>(std::max<LONG>(client.right / 2 / charWidth_ - 8, 1));
  bar.nPos = static_cast<int>(column_);
  SetScrollInfo(hwnd_, SB_HORZ, &bar, TRUE);
}

void DiffView::PaintSide(HDC Dc, const RECT& Area, bool Left) const {
  const std::size_t lines = diff_ ? std::max(diff_->LeftCount(), diff_->RightCount()) : 0;
  const int gutter = static_cast<int>(Digits(lines) + 1) * charWidth_ + kBar + 2;
  const int textLeft = Area.left + gutter + 2;
  Fill(Dc, Area.left, Area.top, Area.left + gutter, Area.bottom, kGutter);
  Fill(Dc, Area.left + gutter, Area.top, Area.right, Area.bottom, kPlain);
  if (!diff_) return;
  const std::size_t end = std::min(diff_->Rows().size(), top_ + RowsShown() + 1);
  for (std::size_t r = top_; r < end; ++r) {
    const DiffRow& row = diff_->Rows()[r];
    const int y = Area.top + static_cast<int>(r - top_) * rowHeight_;
    const std::size_t line = Left ? row.Left : row.Right;
    const bool missing = line == DiffRow::kNoLine;
    const COLORREF back = missing                         ? kMissing
                          : row.Mark == RowMark::Removed  ? kRemoved
                          : row.Mark == RowMark::Added    ? kAdded
                          : row.Mark == RowMark::Changed  ? kChanged
                                                          : kPlain;
    Fill(Dc, Area.left + gutter, y, Area.right, y + rowHeight_, back);
    if (RowIsCurrent(r)) Fill(Dc, Area.left, y, Area.left + kBar, y + rowHeight_, kCurrentBar);
    if (missing) continue;
    const std::wstring number = std::to_wstring(line + 1);
    SetTextColor(Dc, kNumber);
    SetBkColor(Dc, kGutter);
    const RECT numberArea{Area.left + kBar, y, Area.left + gutter - charWidth_ / 2, y + rowHeight_};
    DrawTextW(Dc, number.c_str(), static_cast<int>(number.size()), const_cast<RECT*>(&numberArea),
              DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);

    const ShownLine shown = Shown(Left ? diff_->LeftLine(line) : diff_->RightLine(line),
                                  Left ? row.LeftSpans : row.RightSpans);
    if (column_ >= shown.Text.size()) continue;
    const RECT textArea{textLeft, y, Area.right, y + rowHeight_};
    for (std::size_t c = column_; c < shown.Text.size(); ++c) {
      if (!shown.Marked[c]) continue;
      std::size_t stop = c;
      while (stop < shown.Text.size() && shown.Marked[stop]) ++stop;
      const int x = textLeft + static_cast<int>(c - column_) * charWidth_;
      Fill(Dc, x, y, std::min<int>(textLeft + static_cast<int>(stop - column_) * charWidth_, Area.right),
           y + rowHeight_, kChangedCharacters);
      c = stop;
    }
    SetTextColor(Dc, kText);
    SetBkMode(Dc, TRANSPARENT);
    const std::size_t columns = std::min<std::size_t>(shown.Text.size() - column_,
                                                      static_cast<std::size_t>((Area.right - textLeft) / charWidth_ + 1));
    // Each character in its column, whatever width the font gives it.
    std::vector<INT> advances(columns, charWidth_);
    ExtTextOutW(Dc, textLeft, y + 1, ETO_CLIPPED, &textArea, shown.Text.data() + column_, static_cast<UINT>(columns),
                advances.data());
    SetBkMode(Dc, OPAQUE);
  }
}

void DiffView::OnPaint() {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Drawn off screen, then shown at once: no flicker as it scrolls.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const HGDIOBJ oldFont = SelectObject(dc, font_);
  const int middle = client.right / 2;
  Fill(dc, middle - kGap / 2, 0, middle + kGap / 2, client.bottom, kGutter);
  PaintSide(dc, RECT{0, 0, middle - kGap / 2, client.bottom}, true);
  PaintSide(dc, RECT{middle + kGap / 2, 0, client.right, client.bottom}, false);
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(hwnd_, &paint);
}

LRESULT DiffView::OnMessage(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) hwnd_ = Hwnd;
  const auto top = static_cast<std::ptrdiff_t>(top_);
  const auto column = static_cast<std::ptrdiff_t>(column_);
  const auto page = static_cast<std::ptrdiff_t>(RowsShown());
  switch (Message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      ScrollTo(top, column);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      return 0;
    case WM_MOUSEWHEEL:
      ScrollTo(top - GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA * 3, column);
      return 0;
    case WM_KEYDOWN:
      switch (WParam) {
        case VK_UP: ScrollTo(top - 1, column); return 0;
        case VK_DOWN: ScrollTo(top + 1, column); return 0;
        case VK_PRIOR: ScrollTo(top - page, column); return 0;
        case VK_NEXT: ScrollTo(top + page, column); return 0;
        case VK_HOME: ScrollTo(0, 0); return 0;
        case VK_END: ScrollTo(PTRDIFF_MAX / 2, column); return 0;
        case VK_LEFT: ScrollTo(top, column - 4); return 0;
        case VK_RIGHT: ScrollTo(top, column + 4); return 0;
        default: break;
      }
      break;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vertical = Message == WM_VSCROLL;
      SCROLLINFO bar{};
      bar.cbSize = sizeof bar;
      bar.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, vertical ? SB_VERT : SB_HORZ, &bar);
      std::ptrdiff_t at = vertical ? top : column;
      const std::ptrdiff_t step = vertical ? 1 : 4, big = static_cast<std::ptrdiff_t>(bar.nPage);
      switch (LOWORD(WParam)) {
        case SB_LINEUP: at -= step; break;
        case SB_LINEDOWN: at += step; break;
        case SB_PAGEUP: at -= big; break;
        case SB_PAGEDOWN: at += big; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: at = bar.nTrackPos; break;
        case SB_TOP: at = 0; break;
        case SB_BOTTOM: at = PTRDIFF_MAX / 2; break;
        default: break;
      }
      if (vertical)
        ScrollTo(at, column);
      else
        ScrollTo(top, at);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(Hwnd, Message, WParam, LParam);
}

}  // namespace tolvane
