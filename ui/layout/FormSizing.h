// The window's side of a window that grows: its minimum (the design's client
// area at the window's DPI), the sizes it takes, its size at another DPI,
// and where it was between runs (WindowPlacement.h holds the rules, portable
// and tested natively; FormAnchors.h how the controls follow).
#pragma once

#include <windows.h>

#include <string>

#include "ui/layout/FormAnchors.h"
#include "ui/layout/WindowPlacement.h"

namespace tolvane {

class FormSizing {
 public:
  // Window: the main window, just created; Dpi: the DPI it shows at.
  void Attach(HWND Window, int Dpi);
  int Dpi() const { return dpi_; }

  // What the client area has beyond the design at the window's DPI.
  FormGrowth Growth() const;
  // Sizes the window so that its client area is the design grown by Grown,
  // exactly: a menu bar that wraps takes more height than the frame metrics
  // say, and a rectangle suggested for another DPI may be a little off.
  void Fit(FormGrowth Grown);

  // WM_GETDPISCALEDSIZE: the window's size at Dpi for the growth it has now,
  // scaled to Dpi.
  SIZE ScaledSize(int Dpi) const;
  // WM_DPICHANGED: the suggested rectangle, then the client area fitted to
  // the design at Dpi grown by the growth it had, scaled.
  void ChangeDpi(int Dpi, const RECT& Suggested);

  // WM_GETMINMAXINFO: never smaller than the design.
  void OnGetMinMaxInfo(MINMAXINFO& Info) const;
  // WM_WINDOWPOSCHANGING: a size the window did not give itself by KeptSize.
  void OnWindowPosChanging(WINDOWPOS& Pos) const;
  // WM_WINDOWPOSCHANGED: the size and normal place it now has.
  void OnWindowPosChanged();

  // The place to keep (FormatPlacement): the normal rectangle, and whether
  // the window is maximised (or would be when restored from the taskbar).
  std::string Placement() const;
  // Before the window shows: puts it where Saved (a Placement()) says, on
  // the work area of the nearest monitor (FitOnto); nothing for a text
  // Placement() did not give. True when it was maximised.
  bool Restore(const std::string& Saved);

 private:
  PixelSize MinimumSize() const;  // the window's, for the design's client area
  void SetWindowSize(UINT Flags, int Left, int Top, int Width, int Height);

  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  bool sizingItself_ = false;
  SIZE frame_{0, 0};   // the window's size less its client area's, as last measured
  PixelSize last_;     // the last normal size
  ScreenRect normal_;  // the last normal rectangle
};

}  // namespace tolvane
