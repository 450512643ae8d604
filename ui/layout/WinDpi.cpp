#include "ui/layout/WinDpi.h"

#include "base/Base.h"

namespace tolvane {

namespace {

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

int WindowDpi(HWND Hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  // A DPI of 0 means the call failed, for instance on an invalid window, and the screen's DPI is
  // used instead.
  if (get)
    if (const UINT dpi = get(Hwnd)) return static_cast<int>(dpi);
  return ScreenDpi();
}

bool MessageFontForDpi(int Dpi, LOGFONTW& Font) {
  using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto get = SystemFunction<SystemParametersInfoForDpiFn>(L"user32.dll", "SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (get && get(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(Dpi))) {
    Font = metrics.lfMessageFont;
    return true;
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  Font = metrics.lfMessageFont;
  // The older call gives metrics for the screen's DPI, so the height is rescaled: -12 on a 96 DPI
  // screen becomes -18 for 144. MulDiv keeps the sign.
  Font.lfHeight = MulDiv(Font.lfHeight, Dpi, ScreenDpi());
  return true;
}

void AdjustWindowRectForDpi(RECT& Rect, DWORD Style, bool Menu, DWORD ExStyle, int Dpi) {
  using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = SystemFunction<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (adjust && adjust(&Rect, Style, Menu, ExStyle, static_cast<UINT>(Dpi))) return;
  // This fallback ignores Dpi and uses the system's own frame metrics, so the rectangle can be
  // slightly off for another DPI.
  AdjustWindowRectEx(&Rect, Style, Menu, ExStyle);
}

}  // namespace tolvane
