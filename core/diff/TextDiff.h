// TextDiff: what differs between the text a user has (a NAME.txt) and the
// text a Decompile made, line by line and, inside a changed line, character
// by character, as the differences dialog shows them side by side. Portable:
// no Windows header.
//
// The lines are compared by dtl (Debian's libdtl-dev, the O(NP) algorithm of
// Wu, Manber and Myers), on numbers that stand for the distinct lines, so the
// comparison never copies a line. A run of removed lines followed by added
// ones is a change: its lines are paired in order (a row "changed", with the
// characters that differ marked on both sides, again by dtl, on whole UTF-8
// characters), the rest are rows of their own ("removed": nothing on the
// right; "added": nothing on the left). A moved block is removed in one place
// and added in the other.
//
// A line's end (CR LF, LF) is no part of its text: a text saved with CR LF
// and the same text with LF have no changed line, and the ends each side
// uses are told apart (Ends).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

enum class RowMark { Same, Removed, Added, Changed };

// Bytes [Begin, End) of a line.
struct MarkedSpan {
  std::size_t Begin = 0;
  std::size_t End = 0;
  bool operator==(const MarkedSpan& Other) const { return Begin == Other.Begin && End == Other.End; }
};

// One row of the side-by-side view.
struct DiffRow {
  static constexpr std::size_t kNoLine = SIZE_MAX;
  RowMark Mark = RowMark::Same;
  std::size_t Left = kNoLine;   // the line of the existing text (from 0), kNoLine on an added row
  std::size_t Right = kNoLine;  // the line of the decompiled text
  std::vector<MarkedSpan> LeftSpans, RightSpans;  // a changed row's characters that differ
};

// The line ends a text uses.
enum class LineEnds { None, CrLf, Lf, Mixed };

class TextDiff {
 public:
  // Lines longer than this (in characters) are not compared character by
  // character: a changed one is marked whole (two 10,000-character lines
  // that share nothing cost dtl about 0.2 s).
  static constexpr std::size_t kLongestComparedLine = 4000;

  TextDiff(std::string Existing, std::string Decompiled);

  std::size_t LeftCount() const { return left_.Lines.size(); }
  std::size_t RightCount() const { return right_.Lines.size(); }
  // A line's text (UTF-8 or the code page's bytes, as the file holds it), without its end.
  std::string_view LeftLine(std::size_t Index) const { return left_.Line(Index); }
  std::string_view RightLine(std::size_t Index) const { return right_.Line(Index); }
  LineEnds LeftEnds() const { return left_.Ends; }
  LineEnds RightEnds() const { return right_.Ends; }
  // The texts differ only in their line ends (CR LF against LF, a last line
  // with or without its end): no row is marked.
  bool OnlyLineEndsDiffer() const { return changes_.empty() && left_.Text != right_.Text; }

  const std::vector<DiffRow>& Rows() const { return rows_; }
  // The first row of each change (a run of rows that are not Same), in order.
  const std::vector<std::size_t>& Changes() const { return changes_; }

 private:
  struct Side {
    explicit Side(std::string Content);
    std::string_view Line(std::size_t Index) const {
      return std::string_view(Text).substr(Lines[Index].Begin, Lines[Index].End - Lines[Index].Begin);
    }
    std::string Text;
    std::vector<MarkedSpan> Lines;
    LineEnds Ends = LineEnds::None;
  };
  void AddRun(std::size_t LeftFrom, std::size_t Removed, std::size_t RightFrom, std::size_t Added);

  Side left_, right_;
  std::vector<DiffRow> rows_;
  std::vector<std::size_t> changes_;
};

// The dialog's line under the texts: "3 changes", "1 change", "Change 2 of
// 3" once one is gone to (Current, from 0), "Only the line ends differ.",
// "The texts are the same.".
std::string ChangesText(const TextDiff& Diff, const std::size_t* Current);

// A file in the list of the texts that differ, with its count:
// "level1.txt (3 changes)", "level1.txt (1 change)", "level1.txt (line ends
// only)", "level1.txt (the same)".
std::string ListedText(const std::string& Name, const TextDiff& Diff);

// A side's heading: Name, and the line ends it uses when the other side's
// are others ("level1.txt (CR LF)").
std::string SideHeading(const std::string& Name, LineEnds Own, LineEnds Other);

// The characters of two lines that differ: the spans of Left that Right
// lacks and those of Right that Left lacks, never cutting a UTF-8 character
// (bytes that are no UTF-8 count one by one).
void MarkChangedCharacters(std::string_view Left, std::string_view Right, std::vector<MarkedSpan>& LeftSpans,
                           std::vector<MarkedSpan>& RightSpans);

}  // namespace tolvane
