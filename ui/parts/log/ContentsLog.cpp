#include "ui/parts/log/ContentsLog.h"

#include <richedit.h>

#include <algorithm>

#include "core/jobs/JobRules.h"
#include "ui/parts/log/ErrorLinks.h"

namespace tolvane {

bool ContentsLog::Take(std::uint32_t Job, std::string_view Bytes, std::string& Spill) {
  if (!held_ || *held_ != Job || Job == 0) return false;
  if (bytes_.size() + Bytes.size() <= kMostHeld) {
    bytes_.append(Bytes);
    return true;
  }
  Spill = std::move(bytes_);
  Spill.append(Bytes);
  bytes_.clear();
  held_.reset();
  return false;
}

std::optional<std::string> ContentsLog::Release(std::uint32_t Job) {
  if (!held_ || *held_ != Job) return std::nullopt;
  held_.reset();
  std::string bytes = std::move(bytes_);
  bytes_.clear();
  return bytes;
}

void ContentsLog::Write(LogFeed& Feed, std::string_view Output) {
  // Links whose lines a trim took away go.
  const std::uint64_t first = Feed.View().FirstLine();
  links_.erase(links_.begin(),
               std::find_if(links_.begin(), links_.end(), [first](const Link& Each) { return Each.Line >= first; }));
  for (const ListingPiece& piece : ReadArchiveListing(Output)) {
    if (!piece.IsListing) {
      Feed.Tool(piece.Text);
      continue;
    }
    const ContentsTable table = FormatContents(piece);
    Feed.Tool(table.Text);
    // Counted back from the line after the table: a first line longer than
    // the view's pieces (512 characters) is more than one line there, a row
    // never (2 + 255 + the numbers).
    const std::size_t lines = static_cast<std::size_t>(std::count(table.Text.begin(), table.Text.end(), '\n'));
    const std::uint64_t after = Feed.View().LinesEnded();
    for (const ContentsTable::Name& name : table.Names)
      links_.push_back({after - (lines - name.Line), name.Column, name.Length, name.Script});
  }
}

void ContentsLog::Mark(HWND Box, const LogView& View, LONG Length, bool Rebuilt) {
  if (Rebuilt) markFrom_ = 0;
  auto at = std::lower_bound(links_.begin(), links_.end(), markFrom_,
                             [](const Link& Each, std::uint64_t Line) { return Each.Line < Line; });
  for (; at != links_.end(); ++at) {
    LogView::ShownLine line;
    if (!View.Line(at->Line, line)) continue;
    const LONG from = static_cast<LONG>(line.Start + at->Column);
    const LONG to = from + static_cast<LONG>(at->Length);
    if (to > Length) break;  // the box has not been given it yet
    UnderlineLink(Box, from, to);
    markFrom_ = at->Line + 1;
  }
}

const ContentsLog::Link* ContentsLog::OnLine(std::uint64_t Line) const {
  const auto at = std::lower_bound(links_.begin(), links_.end(), Line,
                                   [](const Link& Each, std::uint64_t Number) { return Each.Line < Number; });
  return at != links_.end() && at->Line == Line ? &*at : nullptr;
}

bool ContentsLog::Pick(const Link* Chosen) {
  if (!Chosen || !pick_) return false;
  pick_(Chosen->Script);
  return true;
}

// A click that selected nothing, on the name itself (its last character's
// right edge included).
bool ContentsLog::OnClicked(HWND Box, const LogView& View) {
  CHARRANGE selection{};
  SendMessageW(Box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  std::uint64_t number = 0;
  LogView::ShownLine line;
  if (selection.cpMin != selection.cpMax || View.TrimDue() ||
      !View.LineAt(static_cast<std::size_t>(selection.cpMin), number) || !View.Line(number, line))
    return false;
  const Link* link = OnLine(number);
  const std::size_t at = static_cast<std::size_t>(selection.cpMin) - line.Start;
  return link && at >= link->Column && at <= link->Column + link->Length && Pick(link);
}

// As the error links: the line of the selection's start.
bool ContentsLog::OnLinkChosen(HWND Box, const LogView& View) {
  CHARRANGE selection{};
  SendMessageW(Box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  std::uint64_t number = 0;
  if (View.TrimDue() || !View.LineAt(static_cast<std::size_t>(selection.cpMin), number)) return false;
  return Pick(OnLine(number));
}

}  // namespace tolvane
