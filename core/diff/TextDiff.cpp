#include "core/diff/TextDiff.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tolvane {

namespace {

using Units = std::vector<std::uint32_t>;

// dtl's edit script of A into B, deletes of a run before its adds.
dtl::Ses<std::uint32_t> EditScript(const Units& A, const Units& B) {
  dtl::Diff<std::uint32_t, Units> diff(A, B, true);
  diff.compose();
  return diff.getSes();
}

// The length of a UTF-8 character that starts Text at At, or 0 when the
// bytes there are no UTF-8 character (a code page's text).
std::size_t CharacterLength(std::string_view Text, std::size_t At) {
  const auto lead = static_cast<unsigned char>(Text[At]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                       : lead >= 0xF0 && lead <= 0xF4     ? 4
                                                                                                          : 0;
  if (length == 0 || At + length > Text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(Text[At + i]) & 0xC0) != 0x80) return 0;
  return length;
}

// A line as its characters (each a number: its bytes) and where each begins.
struct Characters {
  explicit Characters(std::string_view Text) {
    for (std::size_t at = 0; at < Text.size();) {
      const std::size_t length = std::max<std::size_t>(CharacterLength(Text, at), 1);
      std::uint32_t unit = 0;
      for (std::size_t i = 0; i < length; ++i) unit = unit << 8 | static_cast<unsigned char>(Text[at + i]);
      Codes.push_back(unit);
      Starts.push_back(at);
      at += length;
    }
    Starts.push_back(Text.size());
  }
  Units Codes;
  std::vector<std::size_t> Starts;  // one more than Codes: the end
};

// Adds character Index of Of to Spans, joined to the span it continues.
void Mark(std::vector<MarkedSpan>& Spans, const Characters& Of, std::size_t Index) {
  const std::size_t begin = Of.Starts[Index], end = Of.Starts[Index + 1];
  if (!Spans.empty() && Spans.back().End == begin)
    Spans.back().End = end;
  else
    Spans.push_back({begin, end});
}

}  // namespace

void MarkChangedCharacters(std::string_view Left, std::string_view Right, std::vector<MarkedSpan>& LeftSpans,
                           std::vector<MarkedSpan>& RightSpans) {
  const Characters left(Left), right(Right);
  if (left.Codes.size() > TextDiff::kLongestComparedLine || right.Codes.size() > TextDiff::kLongestComparedLine) {
    if (!Left.empty()) LeftSpans.push_back({0, Left.size()});
    if (!Right.empty()) RightSpans.push_back({0, Right.size()});
    return;
  }
  for (const auto& [unit, info] : EditScript(left.Codes, right.Codes).getSequence()) {
    if (info.type == dtl::SES_DELETE) Mark(LeftSpans, left, static_cast<std::size_t>(info.beforeIdx - 1));
    if (info.type == dtl::SES_ADD) Mark(RightSpans, right, static_cast<std::size_t>(info.afterIdx - 1));
  }
}

std::string ChangesText(const TextDiff& Diff, const std::size_t* Current) {
  const std::size_t count = Diff.Changes().size();
  if (count == 0) return Diff.OnlyLineEndsDiffer() ? "Only the line ends differ." : "The texts are the same.";
  if (Current) return "Change " + std::to_string(*Current + 1) + " of " + std::to_string(count);
  return std::to_string(count) + (count == 1 ? " change" : " changes");
}

std::string ListedText(const std::string& Name, const TextDiff& Diff) {
  const std::size_t count = Diff.Changes().size();
  if (count == 0) return Name + (Diff.OnlyLineEndsDiffer() ? " (line ends only)" : " (the same)");
  return Name + " (" + std::to_string(count) + (count == 1 ? " change)" : " changes)");
}

std::string SideHeading(const std::string& Name, LineEnds Own, LineEnds Other) {
  if (Own == Other || Own == LineEnds::None) return Name;
  return Name + (Own == LineEnds::CrLf ? " (CR LF)" : Own == LineEnds::Lf ? " (LF)" : " (CR LF and LF)");
}

TextDiff::Side::Side(std::string Content) : Text(std::move(Content)) {
  bool crlf = false, lf = false;
  for (std::size_t begin = 0; begin < Text.size();) {
    const std::size_t feed = Text.find('\n', begin);
    if (feed == std::string::npos) {
      Lines.push_back({begin, Text.size()});
      break;
    }
    const bool withReturn = feed > begin && Text[feed - 1] == '\r';
    (withReturn ? crlf : lf) = true;
    Lines.push_back({begin, withReturn ? feed - 1 : feed});
    begin = feed + 1;
  }
  Ends = crlf && lf ? LineEnds::Mixed : crlf ? LineEnds::CrLf : lf ? LineEnds::Lf : LineEnds::None;
}

TextDiff::TextDiff(std::string Existing, std::string Decompiled)
    : left_(std::move(Existing)), right_(std::move(Decompiled)) {
  // Each distinct line a number, the same on both sides.
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  auto numbered = [&numbers](const Side& Of) {
    Units out;
    out.reserve(Of.Lines.size());
    for (std::size_t i = 0; i < Of.Lines.size(); ++i)
      out.push_back(numbers.emplace(Of.Line(i), static_cast<std::uint32_t>(numbers.size())).first->second);
    return out;
  };
  const Units a = numbered(left_), b = numbered(right_);

  std::size_t removedFrom = 0, removed = 0, addedFrom = 0, added = 0;
  for (const auto& [line, info] : EditScript(a, b).getSequence()) {
    if (info.type == dtl::SES_COMMON) {
      AddRun(removedFrom, removed, addedFrom, added);
      removed = added = 0;
      DiffRow row;
      row.Left = static_cast<std::size_t>(info.beforeIdx - 1);
      row.Right = static_cast<std::size_t>(info.afterIdx - 1);
      rows_.push_back(std::move(row));
    } else if (info.type == dtl::SES_DELETE) {
      if (removed++ == 0) removedFrom = static_cast<std::size_t>(info.beforeIdx - 1);
    } else if (added++ == 0) {
      addedFrom = static_cast<std::size_t>(info.afterIdx - 1);
    }
  }
  AddRun(removedFrom, removed, addedFrom, added);
}

// A run of Removed lines of the left from LeftFrom, and Added lines of the
// right from RightFrom: one change.
void TextDiff::AddRun(std::size_t LeftFrom, std::size_t Removed, std::size_t RightFrom, std::size_t Added) {
  if (Removed == 0 && Added == 0) return;
  changes_.push_back(rows_.size());
  for (std::size_t i = 0; i < std::max(Removed, Added); ++i) {
    DiffRow row;
    if (i < Removed) row.Left = LeftFrom + i;
    if (i < Added) row.Right = RightFrom + i;
    row.Mark = i >= Removed ? RowMark::Added : i >= Added ? RowMark::Removed : RowMark::Changed;
    if (row.Mark == RowMark::Changed)
      MarkChangedCharacters(LeftLine(row.Left), RightLine(row.Right), row.LeftSpans, row.RightSpans);
    rows_.push_back(std::move(row));
  }
}

}  // namespace tolvane
