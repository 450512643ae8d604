// The fixed layout of Form1 in twips, and its conversion to pixels.
// Portable: no Windows header.
#pragma once

#include <cstddef>

namespace tolvane {

enum class ControlKind {
  Label,
  ListBox,
  OptionButton,
  Button,
  TabStrip,
  Frame,
  TextBox,
  DropDownList,
  RichText,
  StatusBar,
};

struct ControlEntry {
  int Id;            // ctl::, by role
  const char* Name;  // the control's name in the original design ("Command4")
  ControlKind Kind;
  int ParentId;                  // ctl::Form, or the frame that holds the control
  int Left, Top, Width, Height;  // twips, from the parent's client area
  const char* Caption;
};

// Every control in layout order. The window creates them from this table, and
// Tab moves through the input controls in this order.
extern const ControlEntry kFormLayout[];
extern const std::size_t kFormLayoutCount;

const ControlEntry* FindControlEntry(int Id);

// Client area of the window, twips.
constexpr int kFormClientWidth = 8415;
constexpr int kFormClientHeight = 6480;

// Twips to pixels at the given dots per inch, rounded to nearest
// (15 twips a pixel at 96 DPI).
int TwipsToPixels(int Twips, int Dpi);

struct PixelRect {
  int Left, Top, Width, Height;
};

// The edges are converted, not the sizes, so controls that touch in twips
// still touch in pixels at every DPI.
PixelRect ToPixels(const ControlEntry& Entry, int Dpi);

// A caption before its field on one row (inputLabel before the input line, whose
// caption names the job it answers: "Input (level7):"), the caption as wide
// as its text, TextWidth pixels: never narrower than Caption (the design's,
// as the layout puts it), nor wider than half the row, so the field keeps
// room to type in. The field starts as far after the caption as the design
// has it (right after it) and keeps its right edge.
struct CaptionRow {
  PixelRect Caption, Field;
};
CaptionRow FitCaption(const PixelRect& Caption, const PixelRect& Field, int TextWidth);

}  // namespace tolvane
