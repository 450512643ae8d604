// DiffView: the differences dialog's view of a TextDiff, the existing text
// on the left and the decompiled one on the right, row by row, each side
// with its line numbers. A removed line is red on the left with a grey gap
// on the right, an added one green on the right with a gap on the left, a
// changed one yellow on both sides with its changed characters darker; the
// current change has a blue bar before its rows.
//
// A control of its own that paints only the rows it shows (a RichEdit pair
// would hold and colour the whole of both texts: Wine's costs about 90 bytes
// a character, and a 20,000-line script is 1.4 MB). It scrolls by the bar,
// the wheel and the keys (Up, Down, Page Up, Page Down, Home, End, Left,
// Right); the dialog moves between the changes (GoToChange).
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>

#include "core/diff/TextDiff.h"

namespace tolvane {

class DiffView {
 public:
  // The view, a child of Parent with the id Id, in the fixed-pitch Font (owned by the caller).
  DiffView(HWND Parent, int Id, HFONT Font);
  DiffView(const DiffView&) = delete;
  DiffView& operator=(const DiffView&) = delete;

  HWND Hwnd() const { return hwnd_; }
  // Shows Diff (null: nothing), from its first row, with no current change.
  void Show(const TextDiff* Diff);
  // Change Index of Diff->Changes() becomes the current one, its first row
  // shown with a few rows of the text before it.
  void GoToChange(std::size_t Index);
  // Row in sight, with a few rows of the text before it.
  void ShowRow(std::size_t Row);
  std::optional<std::size_t> CurrentChange() const { return current_; }
  // The first row shown.
  std::size_t TopRow() const { return top_; }
  // How many whole rows it shows.
  std::size_t RowsShown() const;

  // Its window's messages (OwnedWindow.h).
  LRESULT OnMessage(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam);

 private:
  void OnPaint();
  void PaintSide(HDC Dc, const RECT& Area, bool Left) const;
  void ScrollTo(std::ptrdiff_t Row, std::ptrdiff_t Column);
  void UpdateBars();
  bool RowIsCurrent(std::size_t Row) const;

  HWND hwnd_ = nullptr;
  HFONT font_;
  int rowHeight_ = 16;
  int charWidth_ = 8;
  const TextDiff* diff_ = nullptr;
  std::size_t top_ = 0;      // the first row shown
  std::size_t column_ = 0;   // the first column shown, both sides alike
  std::size_t widest_ = 0;   // the longest line, in columns
  std::optional<std::size_t> current_;
  std::size_t currentEnd_ = 0;  // the row after the current change's last
};

}  // namespace tolvane
