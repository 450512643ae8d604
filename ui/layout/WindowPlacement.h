// Where the window was and how large, as the settings keep it between runs,
// and the rules of where it may go and which sizes it takes. Portable: no
// Windows header (the window's side is FormSizing.h).
#pragma once

#include <optional>
#include <string>

namespace tolvane {

// Screen pixels: Right and Bottom lie just outside, as in a RECT.
struct ScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const ScreenRect& Other) const {
    return Left == Other.Left && Top == Other.Top && Right == Other.Right && Bottom == Other.Bottom;
  }
};

struct PixelSize {
  int Width = 0, Height = 0;
  bool operator==(const PixelSize& Other) const { return Width == Other.Width && Height == Other.Height; }
};

// The window's normal (not maximised) rectangle and whether it was maximised.
struct WindowPlacement {
  ScreenRect Normal;
  bool Maximised = false;
};

// As the settings keep it: "LEFT TOP WIDTH HEIGHT normal" or "... maximised",
// e.g. "120 80 700 560 maximised".
std::string FormatPlacement(const WindowPlacement& Placement);
// Nothing for a text FormatPlacement did not give (a value edited by hand
// into something else, a size of nothing, figures beyond any screen).
std::optional<WindowPlacement> ParsePlacement(const std::string& Text);

// Window moved to lie wholly within Area (the work area of the monitor it is
// nearest to), taken as it is when it already does: a place on a monitor
// since removed, or beyond the edge of a smaller one, comes back on screen.
// Larger than Area it shrinks to Area, never below Minimum (then it sits at
// Area's top left corner and runs over its right and bottom edges).
ScreenRect FitOnto(const ScreenRect& Window, const ScreenRect& Area, PixelSize Minimum);

// The size the window takes of a Proposed one that it did not give itself:
// each side that is at least the minimum as proposed (the user's sizes); a
// side below it keeps the Last size's (a stale size Wine's X11 driver
// applies now and then under load was smaller than the minimum), or the
// minimum when the last was below it too.
PixelSize KeptSize(PixelSize Proposed, PixelSize Last, PixelSize Minimum);

// Whether a maximised window takes a Proposed size that it did not give
// itself and that comes with no change of state: one that covers WorkArea,
// its monitor's work area (the system fitting it to a work area that
// changed). A smaller one is stale: Wine's X11 driver, without a window
// manager, applied the normal rectangle set just before the window was
// maximised at start-up to the maximised window (every time, 719 x 598 of
// 1280 x 1024).
bool MaximisedTakes(PixelSize Proposed, PixelSize WorkArea);

}  // namespace tolvane
