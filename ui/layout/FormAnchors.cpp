#include "ui/layout/FormAnchors.h"

#include "ui/layout/ControlIds.h"

namespace tolvane {

// The page area (the tab strip and its pages) keeps its size and place: its
// controls stay where the design puts them, and the room to its right stays
// free. The list grows downwards, its option row and Refresh move down with
// its bottom edge; the log takes the rest, wider and taller, with "LOG:"
// (under it) at its top; the input line under the log keeps its height and
// spans the width; the status bar spans the bottom.
const ControlAnchor kFormAnchors[] = {
    {ctl::fileList, kStay, kStay, kStay, kListBand},      {ctl::qbOption, kStay, kListBand, kStay, kListBand},
    {ctl::txtOption, kStay, kListBand, kStay, kListBand}, {ctl::refreshButton, kStay, kListBand, kStay, kListBand},
    {ctl::logBox, kStay, kListBand, kFollow, kFollow},    {ctl::logLabel, kStay, kListBand, kStay, kListBand},
    {ctl::inputLabel, kStay, kFollow, kStay, kFollow},    {ctl::inputLine, kStay, kFollow, kFollow, kFollow},
    {ctl::statusBar, kStay, kFollow, kFollow, kFollow},
};
const std::size_t kFormAnchorCount = sizeof(kFormAnchors) / sizeof(kFormAnchors[0]);

ControlAnchor AnchorOf(int Id) {
  for (std::size_t i = 0; i < kFormAnchorCount; ++i)
    if (kFormAnchors[i].Id == Id) return kFormAnchors[i];
  return {Id, kStay, kStay, kStay, kStay};
}

FormGrowth GrowthOf(int Width, int Height, int Dpi) {
  const int wider = Width - TwipsToPixels(kFormClientWidth, Dpi);
  const int higher = Height - TwipsToPixels(kFormClientHeight, Dpi);
  return {wider > 0 ? wider : 0, higher > 0 ? higher : 0};
}

PixelRect GrownRect(const ControlEntry& Entry, int Dpi, FormGrowth Grown) {
  const PixelRect design = ToPixels(Entry, Dpi);
  if (Entry.ParentId != ctl::Form) {
    // Inside a frame: the frame's own growth is the child's room.
    const ControlEntry* frame = FindControlEntry(Entry.ParentId);
    if (!frame) return design;
    const PixelRect frameDesign = ToPixels(*frame, Dpi);
    const PixelRect frameGrown = GrownRect(*frame, Dpi, Grown);
    Grown = {frameGrown.Width - frameDesign.Width, frameGrown.Height - frameDesign.Height};
  }
  // Every edge by the same rounding (down), so edges of one share that touch
  // in the design still touch.
  const ControlAnchor a = AnchorOf(Entry.Id);
  const int left = design.Left + Grown.Width * a.Left / 100;
  const int top = design.Top + Grown.Height * a.Top / 100;
  const int right = design.Left + design.Width + Grown.Width * a.Right / 100;
  const int bottom = design.Top + design.Height + Grown.Height * a.Bottom / 100;
  return {left, top, right - left, bottom - top};
}

}  // namespace tolvane
