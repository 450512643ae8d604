#include "ui/layout/FormLayout.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/layout/ControlIds.h"

namespace tolvane {

namespace {

TEST(TwipsToPixels, FifteenTwipsAPixelAt96AndRoundedAtOtherDpi) {
  struct Case {
    int Twips, Dpi, Pixels;
  };
  const Case cases[] = {
      {8415, 96, 561},  {6480, 96, 432}, {15, 96, 1},      {7, 96, 0},       {8, 96, 1},       {8415, 120, 701},
      {6480, 120, 540}, {360, 120, 30},  {4095, 120, 341}, {1575, 120, 131}, {8415, 144, 842}, {6480, 144, 648},
      {375, 144, 38},   {285, 144, 29},  {0, 144, 0},      {-15, 96, -1},    {-8, 96, -1},     {2415, 192, 322},
  };
  for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.Twips, c.Dpi), c.Pixels) << c.Twips << " @ " << c.Dpi;
}

TEST(ToPixels, ConvertsEdgesSoTouchingControlsStayTouching) {
  // fileList ends where the options begin (3345 vs 3360 twips); at 120 DPI the
  // converted bottom of one and top of the other keep their distance of one pixel.
  for (int dpi : {96, 120, 144}) {
    const PixelRect list = ToPixels(*FindControlEntry(ctl::fileList), dpi);
    const PixelRect option = ToPixels(*FindControlEntry(ctl::qbOption), dpi);
    EXPECT_EQ(list.Top + list.Height, TwipsToPixels(360 + 2985, dpi));
    EXPECT_EQ(option.Top, TwipsToPixels(3360, dpi));
    // The log and the status bar meet the window's bottom exactly.
    const PixelRect status = ToPixels(*FindControlEntry(ctl::statusBar), dpi);
    EXPECT_EQ(status.Top + status.Height, TwipsToPixels(kFormClientHeight, dpi));
    EXPECT_EQ(status.Width, TwipsToPixels(kFormClientWidth, dpi));
    // The input line lies between the log and the status bar, its caption
    // before it, on the same row.
    const PixelRect log = ToPixels(*FindControlEntry(ctl::logBox), dpi);
    const PixelRect line = ToPixels(*FindControlEntry(ctl::inputLine), dpi);
    const PixelRect caption = ToPixels(*FindControlEntry(ctl::inputLabel), dpi);
    EXPECT_EQ(line.Top, log.Top + log.Height);
    EXPECT_EQ(line.Top + line.Height, status.Top);
    EXPECT_EQ(line.Left + line.Width, status.Width);
    EXPECT_LE(caption.Left + caption.Width, line.Left);
    EXPECT_GE(caption.Top, line.Top);
    EXPECT_LE(caption.Top + caption.Height, line.Top + line.Height);
  }
  const PixelRect text4 = ToPixels(*FindControlEntry(ctl::toolField), 96);
  EXPECT_EQ(text4.Left, 16);
  EXPECT_EQ(text4.Top, 32);
  EXPECT_EQ(text4.Width, 113);
  EXPECT_EQ(text4.Height, 19);
}

TEST(FormLayout, EveryControlOnceAndEveryParentBeforeItsChildren) {
  std::set<int> seen;
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const ControlEntry& entry = kFormLayout[i];
    EXPECT_TRUE(seen.insert(entry.Id).second) << entry.Id;
    if (entry.ParentId != ctl::Form) {
      EXPECT_TRUE(seen.count(entry.ParentId)) << entry.Id;
      EXPECT_EQ(FindControlEntry(entry.ParentId)->Kind, ControlKind::Frame) << entry.Id;
    }
  }
  EXPECT_EQ(FindControlEntry(12345), nullptr);
}

}  // namespace

}  // namespace tolvane
