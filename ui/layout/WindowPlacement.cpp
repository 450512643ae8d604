#include "ui/layout/WindowPlacement.h"

#include <cstdlib>
#include <sstream>

namespace tolvane {

namespace {

// No screen of a desktop reaches this far; a larger figure is no placement.
constexpr long kFarthest = 1000000;

// One decimal integer (with an optional minus) that runs to the end of Word.
bool ReadInt(const std::string& Word, int& Value) {
  // At most eight characters, so strtol cannot overflow: "99999999" still converts and is then
  // refused by the range test below.
  if (Word.empty() || Word.size() > 8) return false;
  char* end = nullptr;
  const long value = std::strtol(Word.c_str(), &end, 10);
  // strtol alone would accept a leading plus, so the first character is tested too. A lone "-"
  // converts nothing and leaves end on the minus, which is refused.
  if (*end != '\0' || !(Word[0] == '-' || (Word[0] >= '0' && Word[0] <= '9'))) return false;
  if (value < -kFarthest || value > kFarthest) return false;
  Value = static_cast<int>(value);
  return true;
}

int Clamp(int Value, int Low, int High) { return Value < Low ? Low : (Value > High ? High : Value); }

// One side of FitOnto: the start and length along one axis.
void FitAxis(int& Start, int& Length, int AreaStart, int AreaLength, int Minimum) {
  if (Length > AreaLength) Length = AreaLength;
  // The minimum comes after the area's limit so that it wins: length 700, area 500 and minimum 577
  // give 500, then 577. last is then negative for an area at 0, and the start stays at 0.
  if (Length < Minimum) Length = Minimum;
  const int last = AreaStart + AreaLength - Length;
  Start = last < AreaStart ? AreaStart : Clamp(Start, AreaStart, last);
}

int KeptSide(int Proposed, int Last, int Minimum) {
  if (Proposed >= Minimum) return Proposed;
  return Last >= Minimum ? Last : Minimum;
}

}  // namespace

std::string FormatPlacement(const WindowPlacement& Placement) {
  const ScreenRect& r = Placement.Normal;
  std::ostringstream out;
  out << r.Left << ' ' << r.Top << ' ' << r.Width() << ' ' << r.Height() << ' '
      << (Placement.Maximised ? "maximised" : "normal");
  return out.str();
}

std::optional<WindowPlacement> ParsePlacement(const std::string& Text) {
  std::istringstream in(Text);
  std::string words[6];
  // There is room for a sixth word so that surplus text is noticed; five slots would let "normal
  // extra" pass.
  int count = 0;
  while (count < 6 && in >> words[count]) ++count;
  if (count != 5) return std::nullopt;
  int left, top, width, height;
  if (!ReadInt(words[0], left) || !ReadInt(words[1], top) || !ReadInt(words[2], width) || !ReadInt(words[3], height))
    return std::nullopt;
  if (width <= 0 || height <= 0) return std::nullopt;
  WindowPlacement placement;
  if (words[4] == "maximised")
    placement.Maximised = true;
  else if (words[4] != "normal")
    return std::nullopt;
  placement.Normal = {left, top, left + width, top + height};
  return placement;
}

ScreenRect FitOnto(const ScreenRect& Window, const ScreenRect& Area, PixelSize Minimum) {
  int left = Window.Left, top = Window.Top, width = Window.Width(), height = Window.Height();
  FitAxis(left, width, Area.Left, Area.Width(), Minimum.Width);
  FitAxis(top, height, Area.Top, Area.Height(), Minimum.Height);
  return {left, top, left + width, top + height};
}

PixelSize KeptSize(PixelSize Proposed, PixelSize Last, PixelSize Minimum) {
  return {KeptSide(Proposed.Width, Last.Width, Minimum.Width), KeptSide(Proposed.Height, Last.Height, Minimum.Height)};
}

bool MaximisedTakes(PixelSize Proposed, PixelSize WorkArea) {
  return Proposed.Width >= WorkArea.Width && Proposed.Height >= WorkArea.Height;
}

}  // namespace tolvane
