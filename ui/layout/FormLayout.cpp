#include "ui/layout/FormLayout.h"

#include <algorithm>
#include <cstdint>

#include "ui/layout/ControlIds.h"

namespace tolvane {

using K = ControlKind;

// Two rows are wider than the original design, whose captions did not fit at
// every DPI (measured in the dialog font, 11 pixels at 96 DPI): the option
// buttons needed up to 1608 and 1416 twips (at 120 DPI) where they had 1575
// and 1335, and the one overlapped the other, so they share the row with a
// narrower Refresh (which needs 625); the two name labels needed 984 where
// they had 975 and take the width of their text boxes. The filter line and
// its count sit above the list, which lost their height at its top; the input
// line takes a row of the log's box, between it and the status bar. A fifth
// page, "Pack", and the UnPack page's Browse... and Contents keep the rows
// and sizes of the pages' own fields and buttons.
const ControlEntry kFormLayout[] = {
    {ctl::Label1, K::Label, ctl::Form, 120, 0, 3855, 375, "Choose File to DeCompile"},
    {ctl::FilterText, K::TextBox, ctl::Form, 0, 360, 2775, 285, ""},
    {ctl::FilterCount, K::Label, ctl::Form, 2835, 375, 1260, 255, ""},
    {ctl::List1, K::ListBox, ctl::Form, 0, 660, 4095, 2685, ""},
    {ctl::Option1, K::OptionButton, ctl::Form, 0, 3360, 1740, 375, ".qb for Decompile"},
    {ctl::Option2, K::OptionButton, ctl::Form, 1740, 3360, 1530, 375, ".txt for Compile"},
    {ctl::Command3, K::Button, ctl::Form, 3270, 3360, 825, 375, "Refresh"},
    {ctl::TabStrip1, K::TabStrip, ctl::Form, 4080, 0, 4335, 3855, ""},
    {ctl::Frame3, K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::Text4, K::TextBox, ctl::Frame3, 240, 480, 1695, 285, "qarn.exe"},
    {ctl::Command7, K::Button, ctl::Frame3, 2040, 450, 1095, 345, "Browse..."},
    {ctl::Frame1, K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::Combo1, K::DropDownList, ctl::Frame1, 120, 240, 1815, 315, ""},
    {ctl::Label8, K::Label, ctl::Frame1, 120, 600, 1815, 255, "qb file name:"},
    {ctl::Label6, K::Label, ctl::Frame1, 2040, 600, 1815, 255, "txt file name:"},
    {ctl::Text1, K::TextBox, ctl::Frame1, 120, 840, 1815, 285, ""},
    {ctl::Text2, K::TextBox, ctl::Frame1, 2040, 840, 1815, 285, ""},
    {ctl::Command1, K::Button, ctl::Frame1, 120, 1200, 1695, 375, "Decompile"},
    {ctl::Command6, K::Button, ctl::Frame1, 0, 2520, 2175, 495, "KILL FREEZE DECOMPILER PROCESS"},
    {ctl::Frame2, K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::Text3, K::TextBox, ctl::Frame2, 240, 360, 2295, 285, ""},
    {ctl::Command2, K::Button, ctl::Frame2, 240, 840, 1575, 375, "Compile"},
    {ctl::Frame4, K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::Text5, K::TextBox, ctl::Frame4, 240, 480, 2295, 285, "qb_scripts.prx"},
    {ctl::Command4, K::Button, ctl::Frame4, 240, 960, 1815, 375, "Unpack"},
    {ctl::unpackBrowseButton, K::Button, ctl::Frame4, 2640, 450, 1095, 345, "Browse..."},
    {ctl::contentsButton, K::Button, ctl::Frame4, 2640, 960, 1095, 375, "Contents"},
    {ctl::packPage, K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::packArchiveLabel, K::Label, ctl::packPage, 240, 240, 2295, 255, "archive name:"},
    {ctl::packArchiveField, K::TextBox, ctl::packPage, 240, 480, 2295, 285, ""},
    {ctl::packBrowseButton, K::Button, ctl::packPage, 2640, 450, 1095, 345, "Browse..."},
    {ctl::packButton, K::Button, ctl::packPage, 240, 960, 1815, 375, "Pack"},
    {ctl::rtfOut, K::RichText, ctl::Form, 0, 3840, 8415, 2100, ""},
    {ctl::Label7, K::Label, ctl::Form, 0, 4200, 495, 255, "LOG:"},
    {ctl::Label9, K::Label, ctl::Form, 60, 5985, 540, 240, "Input:"},
    {ctl::Text6, K::TextBox, ctl::Form, 600, 5940, 7815, 285, ""},
    {ctl::StatusBar1, K::StatusBar, ctl::Form, 0, 6225, 8415, 255, ""},
};
const std::size_t kFormLayoutCount = sizeof(kFormLayout) / sizeof(kFormLayout[0]);

const ControlEntry* FindControlEntry(int Id) {
  for (std::size_t i = 0; i < kFormLayoutCount; ++i)
    if (kFormLayout[i].Id == Id) return &kFormLayout[i];
  return nullptr;
}

int TwipsToPixels(int Twips, int Dpi) {
  // Same rounding as MulDiv(Twips, Dpi, 1440): to nearest, halves away from zero.
  const int64_t product = static_cast<int64_t>(Twips) * Dpi;
  const int64_t half = 720;
  return static_cast<int>(product >= 0 ? (product + half) / 1440 : (product - half) / 1440);
}

PixelRect ToPixels(const ControlEntry& Entry, int Dpi) {
  const int left = TwipsToPixels(Entry.Left, Dpi);
  const int top = TwipsToPixels(Entry.Top, Dpi);
  return {left, top, TwipsToPixels(Entry.Left + Entry.Width, Dpi) - left,
          TwipsToPixels(Entry.Top + Entry.Height, Dpi) - top};
}

CaptionRow FitCaption(const PixelRect& Caption, const PixelRect& Field, int TextWidth) {
  const int gap = Field.Left - (Caption.Left + Caption.Width);
  const int right = Field.Left + Field.Width;
  const int most = std::max((right - Caption.Left) / 2, Caption.Width);
  const int width = std::clamp(TextWidth, Caption.Width, most);
  CaptionRow row{Caption, Field};
  row.Caption.Width = width;
  row.Field.Left = Caption.Left + width + gap;
  row.Field.Width = right - row.Field.Left;
  return row;
}

}  // namespace tolvane
