#include "ui/layout/WindowPlacement.h"

#include <gtest/gtest.h>

namespace tolvane {

namespace {

// Gives the place and size as text, so that a failed comparison is readable: {100, 50, 800, 600}
// shows as "100,50 700x550".
std::string Show(const ScreenRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + " " + std::to_string(R.Width()) + "x" +
         std::to_string(R.Height());
}

TEST(WindowPlacement, WrittenAndReadBack) {
  // Covers both states, negative coordinates as on a monitor left of the main one, and the
  // smallest size that parsing accepts.
  const WindowPlacement placements[] = {
      {{120, 80, 820, 640}, false},
      {{-1800, -20, -1200, 500}, true},
      {{0, 0, 1, 1}, false},
  };
  for (const WindowPlacement& p : placements) {
    const std::string text = FormatPlacement(p);
    const std::optional<WindowPlacement> read = ParsePlacement(text);
    // Ends the test here when nothing was read, because the next lines dereference the result.
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->Normal, p.Normal) << text;
    EXPECT_EQ(read->Maximised, p.Maximised) << text;
  }
  // The round trip would still pass if writer and reader changed together, so the stored text is
  // fixed as well: 820 - 120 is 700 and 640 - 80 is 560.
  EXPECT_EQ(FormatPlacement({{120, 80, 820, 640}, true}), "120 80 700 560 maximised");
}

// Each text breaks one rule or more: the count of words, a positive size, the exact state word,
// digits only, or the range. 5600000 is short enough to convert and fails on the range alone.
TEST(WindowPlacement, ATextItDidNotWriteIsNoPlacement) {
  for (const char* text :
       {"", "120 80 700 560", "120 80 700 560 normal extra", "120 80 0 560 normal", "120 80 700 -5 normal",
        "120 80 700 560 Maximised", "12x 80 700 560 normal", "120 80 700 560.5 normal", "+120 80 700 560 normal",
        "- 80 700 560 normal", "99999999 80 700 560 normal", "120 80 700 5600000 normal"})
    EXPECT_FALSE(ParsePlacement(text)) << "[" << text << "]";
  // Words are split at any white space, so extra blanks, tabs and a final line break do not
  // matter.
  EXPECT_TRUE(ParsePlacement("  120\t80 700  560 normal\n"));
}

TEST(FitOnto, APlaceOffTheMonitorComesBackOnItsWorkArea) {
  const ScreenRect area{0, 0, 1280, 984};  // 1280 x 1024 less a taskbar of 40
  const PixelSize minimum{577, 490};
  struct Case {
    const char* What;
    ScreenRect Window, Area, Want;
  };
  // A window that fits keeps its size and moves only as far as needed: 700 wide in 1280, its left
  // edge may be 580 at most, so 1500 becomes 580. In the last case the minimum exceeds the area,
  // and the window starts at the area's corner.
  const Case cases[] = {
      {"within: as it is", {100, 50, 800, 600}, area, {100, 50, 800, 600}},
      {"filling the area exactly", {0, 0, 1280, 984}, area, {0, 0, 1280, 984}},
      {"on a monitor to the right, since removed", {1500, 200, 2200, 750}, area, {580, 200, 1280, 750}},
      {"on a monitor to the left, since removed", {-1900, 100, -1200, 650}, area, {0, 100, 700, 650}},
      {"below the taskbar's edge", {300, 700, 1000, 1250}, area, {300, 434, 1000, 984}},
      {"above the top", {300, -300, 1000, 250}, area, {300, 0, 1000, 550}},
      {"larger than the area: shrunk to it", {-50, -50, 2000, 1500}, area, {0, 0, 1280, 984}},
      {"a monitor to the right's work area", {1500, 200, 2200, 750}, {1280, 0, 3200, 1040}, {1500, 200, 2200, 750}},
      {"smaller than the minimum: the minimum", {10, 10, 210, 110}, area, {10, 10, 587, 500}},
      {"an area below the minimum: at its corner", {900, 900, 1600, 1450}, {0, 0, 500, 400}, {0, 0, 577, 490}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(FitOnto(c.Window, c.Area, minimum)), Show(c.Want)) << c.What;
}

TEST(KeptSize, TheUsersSizesAreTakenAndNoneBelowTheMinimum) {
  const PixelSize minimum{577, 490};
  struct Case {
    const char* What;
    PixelSize Proposed, Last, Want;
  };
  // The sides are judged separately: of 400 x 800 the width is below 577 and falls back to the
  // last 900, while the height of 800 is taken.
  const Case cases[] = {
      {"larger", {900, 700}, {577, 490}, {900, 700}},
      {"smaller, still above the minimum", {600, 500}, {900, 700}, {600, 500}},
      {"the minimum", {577, 490}, {900, 700}, {577, 490}},
      {"a stale size below the minimum keeps the last", {112, 27}, {900, 700}, {900, 700}},
      {"one side below the minimum keeps that side's last", {400, 800}, {900, 700}, {900, 800}},
      {"below the minimum with no last size: the minimum", {200, 200}, {0, 0}, {577, 490}},
  };
  for (const Case& c : cases) {
    const PixelSize got = KeptSize(c.Proposed, c.Last, minimum);
    EXPECT_EQ(got.Width, c.Want.Width) << c.What;
    EXPECT_EQ(got.Height, c.Want.Height) << c.What;
  }
}

TEST(MaximisedTakes, OnlyASizeThatCoversTheWorkArea) {
  // Both sides must reach the work area, and equality is enough: 1288 x 600 fails on its height,
  // 600 x 992 on its width.
  const PixelSize work{1280, 984};
  struct Case {
    PixelSize Proposed;
    bool Takes;
  } cases[] = {
      {{1288, 992}, true}, {{1280, 984}, true},  {{1296, 1000}, true},
      {{719, 598}, false}, {{1288, 600}, false}, {{600, 992}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaximisedTakes(c.Proposed, work), c.Takes) << c.Proposed.Width << "x" << c.Proposed.Height;
}

}  // namespace

}  // namespace tolvane
