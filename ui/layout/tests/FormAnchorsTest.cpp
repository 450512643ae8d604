#include "ui/layout/FormAnchors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/layout/ControlIds.h"

namespace tolvane {

namespace {

int Right(const PixelRect& R) { return R.Left + R.Width; }
int Bottom(const PixelRect& R) { return R.Top + R.Height; }

// Id must be in the control table, since the entry found is dereferenced without a test.
PixelRect Grown(int Id, int Dpi, FormGrowth Growth) { return GrownRect(*FindControlEntry(Id), Dpi, Growth); }

bool InPageArea(const ControlEntry& Entry) {
  return Entry.ParentId != ctl::Form || Entry.Id == ctl::jobTabs || Entry.Kind == ControlKind::Frame;
}

TEST(FormAnchors, EveryEntryNamesAControlOfTheTableOnceAndNeverShrinksIt) {
  std::set<int> seen;
  for (std::size_t i = 0; i < kFormAnchorCount; ++i) {
    const ControlAnchor& a = kFormAnchors[i];
    EXPECT_NE(FindControlEntry(a.Id), nullptr) << a.Id;
    EXPECT_TRUE(seen.insert(a.Id).second) << a.Id << " has two entries";
    for (int share : {a.Left, a.Top, a.Right, a.Bottom}) {
      EXPECT_GE(share, kStay) << a.Id;
      EXPECT_LE(share, kFollow) << a.Id;
    }
    EXPECT_LE(a.Left, a.Right) << a.Id;
    EXPECT_LE(a.Top, a.Bottom) << a.Id;
  }
  const ControlAnchor none = AnchorOf(ctl::listHeading);
  EXPECT_EQ(none.Left + none.Top + none.Right + none.Bottom, kStay);
}

TEST(FormAnchors, GrowthIsWhatTheClientAreaHasBeyondTheDesign) {
  struct Case {
    int Width, Height, Dpi;
    FormGrowth Want;
  };
  // Growth is the client size less the design's size at that DPI, and zero when negative. At 144
  // DPI the design is 842 x 648, so 1000 x 600 grows by 158 in width and by nothing in height. The
  // 0 x 0 case must not give a negative growth either.
  const Case cases[] = {
      {561, 432, 96, {0, 0}},  {661, 482, 96, {100, 50}},  {500, 400, 96, {0, 0}},
      {842, 648, 144, {0, 0}}, {1000, 600, 144, {158, 0}}, {0, 0, 144, {0, 0}},
  };
  for (const Case& c : cases) {
    const FormGrowth got = GrowthOf(c.Width, c.Height, c.Dpi);
    EXPECT_EQ(got.Width, c.Want.Width) << c.Width << "x" << c.Height << " @ " << c.Dpi;
    EXPECT_EQ(got.Height, c.Want.Height) << c.Width << "x" << c.Height << " @ " << c.Dpi;
  }
}

// At every DPI and growth: without growth every control sits where the
// table puts it; the page area never moves; the log reaches the client
// area's right edge and the status bar's top; the status bar spans the
// bottom; the list's band moves as one, so the list, its row of options and
// the log keep the distances of the design.
TEST(FormAnchors, TheLogTakesTheRoomAndThePageAreaStays) {
  const FormGrowth growths[] = {{0, 0}, {1, 1}, {2, 3}, {100, 0}, {0, 100}, {719, 592}, {1359, 1105}};
  for (int dpi : {96, 120, 144, 192}) {
    for (const FormGrowth g : growths) {
      SCOPED_TRACE(std::to_string(dpi) + " DPI, " + std::to_string(g.Width) + "x" + std::to_string(g.Height));
      const int clientRight = TwipsToPixels(kFormClientWidth, dpi) + g.Width;
      const int clientBottom = TwipsToPixels(kFormClientHeight, dpi) + g.Height;
      for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
        const ControlEntry& entry = kFormLayout[i];
        const PixelRect got = GrownRect(entry, dpi, g), design = ToPixels(entry, dpi);
        const bool unchanged = got.Left == design.Left && got.Top == design.Top && got.Width == design.Width &&
                               got.Height == design.Height;
        if (InPageArea(entry) || (g.Width == 0 && g.Height == 0)) {
          EXPECT_TRUE(unchanged) << entry.Id;
        }
        EXPECT_LE(Right(got), clientRight) << entry.Id;
        EXPECT_LE(Bottom(got), clientBottom) << entry.Id;
      }
      const PixelRect log = Grown(ctl::logBox, dpi, g), status = Grown(ctl::statusBar, dpi, g);
      EXPECT_EQ(Right(log), clientRight);
      EXPECT_EQ(Bottom(log) - status.Top, Bottom(ToPixels(*FindControlEntry(ctl::logBox), dpi)) -
                                              ToPixels(*FindControlEntry(ctl::statusBar), dpi).Top);
      EXPECT_EQ(status.Left, 0);
      EXPECT_EQ(status.Width, clientRight);
      EXPECT_EQ(Bottom(status), clientBottom);
      EXPECT_GE(log.Height, ToPixels(*FindControlEntry(ctl::logBox), dpi).Height + g.Height * 2 / 3);
      // The input line stays between the log and the status bar, as wide as the window lets it.
      const PixelRect line = Grown(ctl::inputLine, dpi, g), caption = Grown(ctl::inputLabel, dpi, g);
      EXPECT_EQ(line.Top, Bottom(log));
      EXPECT_EQ(Bottom(line), status.Top);
      EXPECT_EQ(Right(line), clientRight);
      EXPECT_EQ(line.Height, ToPixels(*FindControlEntry(ctl::inputLine), dpi).Height);
      EXPECT_GE(caption.Top, line.Top);
      EXPECT_LE(Bottom(caption), Bottom(line));

      const PixelRect list = Grown(ctl::fileList, dpi, g);
      const int moved = list.Height - ToPixels(*FindControlEntry(ctl::fileList), dpi).Height;
      EXPECT_EQ(moved, g.Height * kListBand / 100);
      for (int id : {ctl::qbOption, ctl::txtOption, ctl::refreshButton, ctl::logLabel, ctl::logBox})
        EXPECT_EQ(Grown(id, dpi, g).Top, ToPixels(*FindControlEntry(id), dpi).Top + moved) << id;
    }
  }
}

// The input line's caption fitted to its text at every DPI and size: a
// text the design's width holds changes nothing; a longer one ("Input
// (a_long_level_name):") widens the caption and the line starts after it,
// its right edge kept; a name wider than half the row stops there.
TEST(FitCaption, TheCaptionTakesItsTextsWidthAndTheLineTheRest) {
  for (int dpi : {96, 120, 144}) {
    for (FormGrowth g : {FormGrowth{0, 0}, FormGrowth{400, 100}}) {
      SCOPED_TRACE(std::to_string(dpi) + " DPI, " + std::to_string(g.Width) + " wider");
      const PixelRect caption = Grown(ctl::inputLabel, dpi, g), line = Grown(ctl::inputLine, dpi, g);
      const int row = Right(line) - caption.Left;
      const struct {
        int Text, Caption;
      } cases[] = {
          {0, caption.Width}, {caption.Width, caption.Width}, {caption.Width + 90, caption.Width + 90}, {row, row / 2}};
      for (const auto& c : cases) {
        const CaptionRow fitted = FitCaption(caption, line, c.Text);
        EXPECT_EQ(fitted.Caption.Left, caption.Left) << c.Text;
        EXPECT_EQ(fitted.Caption.Width, c.Caption) << c.Text;
        EXPECT_EQ(fitted.Caption.Top, caption.Top) << c.Text;
        EXPECT_EQ(fitted.Caption.Height, caption.Height) << c.Text;
        EXPECT_EQ(fitted.Field.Left, Right(fitted.Caption) + line.Left - Right(caption)) << c.Text;
        EXPECT_EQ(Right(fitted.Field), Right(line)) << c.Text;
        EXPECT_EQ(fitted.Field.Top, line.Top) << c.Text;
        EXPECT_EQ(fitted.Field.Height, line.Height) << c.Text;
      }
    }
  }
}

}  // namespace

}  // namespace tolvane
