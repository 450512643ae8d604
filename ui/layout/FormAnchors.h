// How each control of the layout table follows the window when the user makes
// it larger than the design (the table's client area, which is also the
// window's minimum). The layout table stays the design; this table only says
// how each edge moves with the room the window gains. Portable: no Windows
// header.
#pragma once

#include <cstddef>

#include "ui/layout/FormLayout.h"

namespace tolvane {

// The share of the window's extra width (Left, Right) or height (Top,
// Bottom), in percent, by which an edge of a control moves: kStay keeps the
// edge where the design puts it, kFollow moves it with the window's right or
// bottom edge. Left kStay and Right kFollow make a control grow wider; both
// kFollow move it along with the right edge.
struct ControlAnchor {
  int Id;
  int Left, Top, Right, Bottom;
};

constexpr int kStay = 0;
constexpr int kFollow = 100;
// The list's band (the list, its options and Refresh) takes a third of the
// extra height, the log below it the rest: the log is what the window is
// made larger for.
constexpr int kListBand = 33;

extern const ControlAnchor kFormAnchors[];
extern const std::size_t kFormAnchorCount;

// Id's entry; a control without one keeps the place and size of the design
// (every edge kStay).
ControlAnchor AnchorOf(int Id);

// What the window's client area has beyond the design's, pixels (never less
// than nothing: the window is never smaller than the design).
struct FormGrowth {
  int Width = 0, Height = 0;
};

// The growth of a client area of Width x Height pixels at Dpi.
FormGrowth GrowthOf(int Width, int Height, int Dpi);

// Where Entry's control goes at Dpi in a client area grown by Grown: the
// design's pixel rectangle (ToPixels) with each edge moved by its share. A
// control inside a frame follows what its frame grows by.
PixelRect GrownRect(const ControlEntry& Entry, int Dpi, FormGrowth Grown);

}  // namespace tolvane
