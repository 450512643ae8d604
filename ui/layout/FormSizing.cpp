#include "ui/layout/FormSizing.h"

#include "ui/layout/FormLayout.h"
#include "ui/layout/WinDpi.h"

namespace tolvane {

namespace {

// Minimising, maximising and restoring change the size with this flag
// (winuser.h leaves SWP_STATECHANGED out; Windows and Wine set 0x8000).
constexpr UINT kStateChanged = 0x8000;

PixelSize DesignClient(int Dpi) {
  return {TwipsToPixels(kFormClientWidth, Dpi), TwipsToPixels(kFormClientHeight, Dpi)};
}

SIZE SizeOf(const RECT& R) { return {R.right - R.left, R.bottom - R.top}; }

}  // namespace

void FormSizing::Attach(HWND Window, int Dpi) {
  hwnd_ = Window;
  dpi_ = Dpi;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectForDpi(frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), GetMenu(hwnd_) != nullptr,
                         static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), dpi_);
  frame_ = SizeOf(frame);
}

FormGrowth FormSizing::Growth() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  return GrowthOf(client.right, client.bottom, dpi_);
}

void FormSizing::SetWindowSize(UINT Flags, int Left, int Top, int Width, int Height) {
  sizingItself_ = true;
  SetWindowPos(hwnd_, nullptr, Left, Top, Width, Height, Flags | SWP_NOZORDER | SWP_NOACTIVATE);
  sizingItself_ = false;
}

void FormSizing::Fit(FormGrowth Grown) {
  const PixelSize design = DesignClient(dpi_);
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT client, window;
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &window);
    const int wider = design.Width + Grown.Width - client.right;
    const int higher = design.Height + Grown.Height - client.bottom;
    if (wider == 0 && higher == 0) break;
    const SIZE size = SizeOf(window);
    SetWindowSize(SWP_NOMOVE, 0, 0, size.cx + wider, size.cy + higher);
  }
}

SIZE FormSizing::ScaledSize(int Dpi) const {
  const FormGrowth grown = Growth();
  const PixelSize design = DesignClient(Dpi);
  RECT frame{0, 0, design.Width + MulDiv(grown.Width, Dpi, dpi_), design.Height + MulDiv(grown.Height, Dpi, dpi_)};
  AdjustWindowRectForDpi(frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), GetMenu(hwnd_) != nullptr,
                         static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), Dpi);
  return SizeOf(frame);
}

void FormSizing::ChangeDpi(int Dpi, const RECT& Suggested) {
  const FormGrowth grown = Growth();
  const int old = dpi_;
  dpi_ = Dpi;
  SetWindowSize(0, Suggested.left, Suggested.top, Suggested.right - Suggested.left, Suggested.bottom - Suggested.top);
  // A maximised window fills its monitor whatever the DPI.
  if (!IsZoomed(hwnd_)) Fit({MulDiv(grown.Width, Dpi, old), MulDiv(grown.Height, Dpi, old)});
}

PixelSize FormSizing::MinimumSize() const {
  const PixelSize design = DesignClient(dpi_);
  return {design.Width + frame_.cx, design.Height + frame_.cy};
}

void FormSizing::OnGetMinMaxInfo(MINMAXINFO& Info) const {
  if (!hwnd_) return;
  const PixelSize minimum = MinimumSize();
  Info.ptMinTrackSize = {minimum.Width, minimum.Height};
}

// The window was of a fixed size, and took no size it did not give itself:
// Wine's X11 driver, without a window manager and under load, now and then
// applied a stale size from the X server after the window had fitted itself
// (the window came up at its minimum, 112 x 27 pixels, in about one run of
// form1_tests in three on a loaded machine). Now the user's sizes are
// taken, and a size below the minimum keeps the last one (KeptSize); a
// maximised window keeps its size and place against a stale one
// (MaximisedTakes).
void FormSizing::OnWindowPosChanging(WINDOWPOS& Pos) const {
  if (!hwnd_ || sizingItself_ || (Pos.flags & (SWP_NOSIZE | kStateChanged)) || IsIconic(hwnd_)) return;
  if (IsZoomed(hwnd_)) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const SIZE work = SizeOf(monitor.rcWork);
    if (!MaximisedTakes({Pos.cx, Pos.cy}, {work.cx, work.cy})) Pos.flags |= SWP_NOSIZE | SWP_NOMOVE;
    return;
  }
  const PixelSize kept = KeptSize({Pos.cx, Pos.cy}, last_, MinimumSize());
  Pos.cx = kept.Width;
  Pos.cy = kept.Height;
}

void FormSizing::OnWindowPosChanged() {
  if (!hwnd_ || IsIconic(hwnd_)) return;
  RECT window, client;
  GetWindowRect(hwnd_, &window);
  GetClientRect(hwnd_, &client);
  const SIZE size = SizeOf(window);
  if (client.right > 0 && client.bottom > 0) frame_ = {size.cx - client.right, size.cy - client.bottom};
  if (IsZoomed(hwnd_)) return;
  last_ = {size.cx, size.cy};
  normal_ = {window.left, window.top, window.right, window.bottom};
}

std::string FormSizing::Placement() const {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(hwnd_, &placement);
  const bool maximised = IsZoomed(hwnd_) || (IsIconic(hwnd_) && (placement.flags & WPF_RESTORETOMAXIMIZED));
  return FormatPlacement({normal_, maximised});
}

bool FormSizing::Restore(const std::string& Saved) {
  const std::optional<WindowPlacement> placement = ParsePlacement(Saved);
  if (!placement) return false;
  const ScreenRect& saved = placement->Normal;
  const RECT rect{saved.Left, saved.Top, saved.Right, saved.Bottom};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
  const RECT& work = monitor.rcWork;
  const ScreenRect fitted = FitOnto(saved, {work.left, work.top, work.right, work.bottom}, MinimumSize());
  // The place first: on a monitor of another scale the window lays itself
  // out for that DPI (WM_DPICHANGED), and only then takes the kept size.
  SetWindowSize(SWP_NOSIZE, fitted.Left, fitted.Top, 0, 0);
  const PixelSize minimum = MinimumSize();
  SetWindowSize(SWP_NOMOVE, 0, 0, fitted.Width() > minimum.Width ? fitted.Width() : minimum.Width,
                fitted.Height() > minimum.Height ? fitted.Height() : minimum.Height);
  return placement->Maximised;
}

}  // namespace tolvane
