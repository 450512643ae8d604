/*
 * Keeps the log's text much as a terminal would show it and turns each write into an edit for the
 * box. Write converts UTF-8 in slices and feeds the units to Put, which acts on control
 * characters; Break ends a line and calls Trim once a limit is passed. Line starts and ink changes
 * are kept as positions that a trim does not renumber; base_ is the position of the oldest text
 * kept, and Index turns a position into an offset in shown_.
 */
#include "LogView.h"

#include <algorithm>

#include "Utf8.h"

const char16_t LogView::kTrimNote[] =
    u"(Earlier output is not shown here; File > Save Log As... saves all of it.)\r";

namespace {
// Less one for the terminating NUL, which must not get into shown_.
constexpr std::size_t kNoteUnits = sizeof LogView::kTrimNote / sizeof LogView::kTrimNote[0] - 1;

// Text is converted in slices of about this many bytes, so that a huge write
// never needs its whole UTF-16 copy at once.
constexpr std::size_t kSlice = 64 * 1024;

bool IsContinuation(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80; }
}  // namespace

LogView::LogView(const Limits& Bounds) : limits_(Bounds) {
  limits_.Width = std::max<std::size_t>(limits_.Width, 1);
  // Trim indexes starts_ at its size minus KeepLines, so 0 would read past the end.
  limits_.KeepLines = std::max<std::size_t>(limits_.KeepLines, 1);
}

LogEdit LogView::Write(std::string_view Text, LogInk Ink) {
  const std::size_t oldNote = note_;
  const std::uint64_t oldBase = base_;
  from_ = shown_.size();
  rebuild_ = false;

  if (Ink == LogInk::Message) {
    // A CR the tool left waiting ends its line rather than let the
    // program's line overwrite it.
    if (pendingCr_) {
      pendingCr_ = false;
      if (LineLength() > 0) Break(LogInk::Tool);
    }
    column_ = LineLength();
  }
  while (!Text.empty()) {
    // The cut moves back to the start of a character, so none is split between two slices. If that
    // leaves nothing, the slice is cut at full size, or the loop would never advance.
    std::size_t take = std::min(Text.size(), kSlice);
    while (take < Text.size() && take > 0 && IsContinuation(Text[take])) --take;
    if (take == 0) take = std::min(Text.size(), kSlice);
    for (char16_t unit : utf8::ToUtf16(Text.substr(0, take))) Put(unit, Ink);
    Text.remove_prefix(take);
  }

  LogEdit edit;
  edit.Length = shown_.size();
  if (rebuild_) {
    edit.Rebuild = true;
    edit.Insert = Runs(0);
    // Counted from the front of the old text: its note plus what was trimmed, which can include
    // units that came in this same call.
    edit.Dropped = oldNote + static_cast<std::size_t>(base_ - oldBase);
    edit.Added = note_;
  } else {
    edit.From = from_;
    if (from_ < shown_.size()) edit.Insert = Runs(from_);
  }
  return edit;
}

LogEdit LogView::Clear() {
  LogEdit edit;
  edit.Rebuild = true;
  edit.Dropped = shown_.size();
  // The swap releases the buffer, which clear() could keep.
  std::u16string().swap(shown_);
  note_ = 0;
  base_ = 0;
  // starts_ must never be empty, because Put and Trim read its last element.
  starts_.assign(1, 0);
  inks_.clear();
  column_ = 0;
  pendingCr_ = false;
  return edit;
}

void LogView::Put(char16_t Unit, LogInk Ink) {
  // A CR only waits here, so CR LF is a plain line end. Before another unit it moves the column to
  // 0: "100", CR, "5" shows "500".
  if (Unit == u'\r') {
    pendingCr_ = true;
    return;
  }
  if (Unit == u'\n') {
    pendingCr_ = false;
    Break(Ink);
    return;
  }
  if (pendingCr_) {
    pendingCr_ = false;
    column_ = 0;
  }
  if (Unit == u'\b') {
    if (column_ > 0) --column_;
    return;
  }
  if (Unit == 0 || Unit == 7) return;
  if ((Unit < 0x20 && Unit != u'\t') || Unit == 0x7F) Unit = 0xFFFD;

  if (column_ >= limits_.Width) Break(Ink);  // the line goes on in a new piece
  const std::size_t at = Index(starts_.back()) + column_;
  if (at < shown_.size()) {
    shown_[at] = Unit;
    from_ = std::min(from_, at);
  } else {
    Add(Unit, Ink);
  }
  ++column_;
}

void LogView::Add(char16_t Unit, LogInk Ink) {
  if (inks_.empty() || inks_.back().second != Ink) inks_.emplace_back(End(), Ink);
  shown_.push_back(Unit);
}

void LogView::Break(LogInk Ink) {
  // The line end goes after the whole line even when the column stands further left, so text right
  // of the column survives.
  Add(u'\r', Ink);
  starts_.push_back(End());
  column_ = 0;
  if (shown_.size() - note_ > limits_.MaxUnits || starts_.size() > limits_.MaxLines) Trim();
}

void LogView::Trim() {
  // The newest KeepUnits units and KeepLines lines, in whole lines, and
  // never less than the unfinished line.
  const std::uint64_t end = End();
  const std::uint64_t byUnits =
      end > limits_.KeepUnits ? end - limits_.KeepUnits : 0;
  // Rounds up to a line start: with end 250, KeepUnits 100 and starts 0, 140, 180, 250, the limit
  // 150 gives a cut at 180. Capping the search at the last start means it always finds one.
  std::uint64_t cut = *std::lower_bound(starts_.begin(), starts_.end(), std::min(byUnits, starts_.back()));
  if (starts_.size() > limits_.KeepLines) cut = std::max(cut, starts_[starts_.size() - limits_.KeepLines]);
  if (cut <= base_) return;

  shown_.erase(note_, Index(cut) - note_);
  if (note_ == 0) {
    shown_.insert(0, kTrimNote, kNoteUnits);
    note_ = kNoteUnits;
  }
  base_ = cut;
  while (starts_.front() < cut) starts_.pop_front();
  // The ink in force at the cut moves to the cut.
  while (inks_.size() > 1 && inks_[1].first <= cut) inks_.pop_front();
  if (!inks_.empty() && inks_.front().first < cut) inks_.front().first = cut;
  rebuild_ = true;
}

std::vector<LogRun> LogView::Runs(std::size_t From) const {
  std::vector<LogRun> runs;
  auto add = [&](std::size_t Begin, std::size_t Stop, LogInk Ink) {
    if (Begin >= Stop) return;
    if (!runs.empty() && runs.back().Ink == Ink)
      runs.back().Text.append(shown_, Begin, Stop - Begin);
    else
      runs.push_back({shown_.substr(Begin, Stop - Begin), Ink});
  };
  add(From, note_, LogInk::Message);
  for (std::size_t i = 0; i < inks_.size(); ++i) {
    // Starts no earlier than From or the end of the note, which was added above in its own ink;
    // runs wholly before that come out empty and are skipped.
    const std::size_t begin = std::max(Index(inks_[i].first), std::max(From, note_));
    const std::size_t stop = i + 1 < inks_.size() ? Index(inks_[i + 1].first) : shown_.size();
    add(begin, stop, inks_[i].second);
  }
  return runs;
}
