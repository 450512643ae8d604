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
// Each row: the control's id, named after its role, and its name in the
// original design (Command4, Text5), by which the user-facing descriptions
// of the window know it; controls added since carry their role's name.
const ControlEntry kFormLayout[] = {
    {ctl::listHeading, "Label1", K::Label, ctl::Form, 120, 0, 3855, 375, "Choose File to DeCompile"},
    {ctl::filterField, "filterField", K::TextBox, ctl::Form, 0, 360, 2775, 285, ""},
    {ctl::filterCount, "filterCount", K::Label, ctl::Form, 2835, 375, 1260, 255, ""},
    {ctl::fileList, "List1", K::ListBox, ctl::Form, 0, 660, 4095, 2685, ""},
    {ctl::qbOption, "Option1", K::OptionButton, ctl::Form, 0, 3360, 1740, 375, ".qb for Decompile"},
    {ctl::txtOption, "Option2", K::OptionButton, ctl::Form, 1740, 3360, 1530, 375, ".txt for Compile"},
    {ctl::refreshButton, "Command3", K::Button, ctl::Form, 3270, 3360, 825, 375, "Refresh"},
    {ctl::jobTabs, "TabStrip1", K::TabStrip, ctl::Form, 4080, 0, 4335, 3855, ""},
    {ctl::exePage, "Frame3", K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::toolField, "Text4", K::TextBox, ctl::exePage, 240, 480, 1695, 285, "qarn.exe"},
    {ctl::toolBrowseButton, "toolBrowseButton", K::Button, ctl::exePage, 2040, 450, 1095, 345, "Browse..."},
    {ctl::decompilePage, "Frame1", K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::decompileOption, "Combo1", K::DropDownList, ctl::decompilePage, 120, 240, 1815, 315, ""},
    {ctl::qbNameLabel, "Label8", K::Label, ctl::decompilePage, 120, 600, 1815, 255, "qb file name:"},
    {ctl::txtNameLabel, "Label6", K::Label, ctl::decompilePage, 2040, 600, 1815, 255, "txt file name:"},
    {ctl::qbNameField, "Text1", K::TextBox, ctl::decompilePage, 120, 840, 1815, 285, ""},
    {ctl::txtNameField, "Text2", K::TextBox, ctl::decompilePage, 2040, 840, 1815, 285, ""},
    {ctl::decompileButton, "Command1", K::Button, ctl::decompilePage, 120, 1200, 1695, 375, "Decompile"},
    {ctl::killButton, "Command6", K::Button, ctl::decompilePage, 0, 2520, 2175, 495, "KILL FREEZE DECOMPILER PROCESS"},
    {ctl::compilePage, "Frame2", K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::compileNameField, "Text3", K::TextBox, ctl::compilePage, 240, 360, 2295, 285, ""},
    {ctl::compileButton, "Command2", K::Button, ctl::compilePage, 240, 840, 1575, 375, "Compile"},
    {ctl::unpackPage, "Frame4", K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::archiveField, "Text5", K::TextBox, ctl::unpackPage, 240, 480, 2295, 285, "qb_scripts.prx"},
    {ctl::unpackButton, "Command4", K::Button, ctl::unpackPage, 240, 960, 1815, 375, "Unpack"},
    {ctl::unpackBrowseButton, "unpackBrowseButton", K::Button, ctl::unpackPage, 2640, 450, 1095, 345, "Browse..."},
    {ctl::contentsButton, "contentsButton", K::Button, ctl::unpackPage, 2640, 960, 1095, 375, "Contents"},
    {ctl::packPage, "packPage", K::Frame, ctl::Form, 4080, 360, 4335, 3495, ""},
    {ctl::packArchiveLabel, "packArchiveLabel", K::Label, ctl::packPage, 240, 240, 2295, 255, "archive name:"},
    {ctl::packArchiveField, "packArchiveField", K::TextBox, ctl::packPage, 240, 480, 2295, 285, ""},
    {ctl::packBrowseButton, "packBrowseButton", K::Button, ctl::packPage, 2640, 450, 1095, 345, "Browse..."},
    {ctl::packButton, "packButton", K::Button, ctl::packPage, 240, 960, 1815, 375, "Pack"},
    {ctl::logBox, "rtfOut", K::RichText, ctl::Form, 0, 3840, 8415, 2100, ""},
    {ctl::logLabel, "Label7", K::Label, ctl::Form, 0, 4200, 495, 255, "LOG:"},
    {ctl::inputLabel, "inputLabel", K::Label, ctl::Form, 60, 5985, 540, 240, "Input:"},
    {ctl::inputLine, "inputLine", K::TextBox, ctl::Form, 600, 5940, 7815, 285, ""},
    {ctl::statusBar, "StatusBar1", K::StatusBar, ctl::Form, 0, 6225, 8415, 255, ""},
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
