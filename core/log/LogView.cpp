#include "core/log/LogView.h"

#include <algorithm>
#include <iterator>

#include "base/Base.h"

namespace tolvane {

const char16_t LogView::kTrimNote[] = u"(Earlier output is not shown here; File > Save Log As... saves all of it.)\r";

std::u16string LogView::TrimNote(std::uint64_t PassedLines) {
  std::u16string note = kTrimNote;
  if (PassedLines == 0) return note;
  // Before its ")\r".
  note.insert(note.size() - 2, u" " + utf8::ToUtf16(std::to_string(PassedLines)) +
                                   (PassedLines == 1 ? u" line of it was" : u" lines of it were") +
                                   u" passed over, coming faster than the log could show them.");
  return note;
}

std::string LogView::HeldNote(std::uint64_t Lines) {
  return "   Log held at your place: " + std::to_string(Lines) + (Lines == 1 ? " new line" : " new lines") +
         " below; End shows them.";
}

namespace {
constexpr std::size_t kNoteUnits = sizeof LogView::kTrimNote / sizeof LogView::kTrimNote[0] - 1;

// Text is converted in slices of about this many bytes, so that a huge write
// never needs its whole UTF-16 copy at once.
constexpr std::size_t kSlice = 64 * 1024;

// Dropped: nothing of the box is kept.
constexpr std::size_t kAllGone = static_cast<std::size_t>(-1);

constexpr bool IsLowSurrogate(char16_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDFFF; }
}  // namespace

LogView::LogView(const Limits& Bounds) : limits_(Bounds) {
  limits_.Width = std::max<std::size_t>(limits_.Width, 1);
  limits_.KeepLines = std::max<std::size_t>(limits_.KeepLines, 1);
}

void LogView::Write(std::string_view Text, LogInk Ink) {
  if (Ink == LogInk::Message) {
    // The program's line stands on a line of its own: a line the tool left
    // unfinished ends first (a prompt such as "Overwrite? [y/N] " stays
    // whole above it), and a CR the tool left waiting ends its line rather
    // than let the program's line overwrite it.
    pendingCr_ = false;
    if (LineLength() > 0) Break(LogInk::Tool);
    column_ = 0;
  } else if (Ink == LogInk::Input) {
    // A CR the tool left waiting ends its line (as before a program's
    // line); otherwise the input follows the prompt, whatever a CR earlier
    // in the line made the next character overwrite.
    if (pendingCr_) {
      pendingCr_ = false;
      Break(LogInk::Tool);
    }
    column_ = LineLength();
  }
  while (!Text.empty()) {
    std::size_t take = std::min(Text.size(), kSlice);
    while (take < Text.size() && take > 0 && utf8::IsContinuation(Text[take])) --take;
    if (take == 0) take = std::min(Text.size(), kSlice);
    PutAll(utf8::ToUtf16(Text.substr(0, take)), Ink);
    Text.remove_prefix(take);
  }
}

// Runs of ordinary characters written at the end of the line go in whole;
// everything else one unit at a time (Put). The view took 5.6 ns a byte of
// 80-character lines one unit at a time.
void LogView::PutAll(const std::u16string& Units, LogInk Ink) {
  for (std::size_t i = 0; i < Units.size();) {
    if (!pendingCr_ && column_ < limits_.Width && Index(starts_.back()) + column_ == shown_.size()) {
      const std::size_t most = std::min(Units.size() - i, limits_.Width - column_);
      std::size_t n = 0;
      while (n < most && Units[i + n] >= 0x20 && Units[i + n] != 0x7F && !IsSurrogate(Units[i + n])) ++n;
      if (n > 0) {
        if (inks_.empty() || inks_.back().second != Ink) inks_.emplace_back(End(), Ink);
        shown_.append(Units, i, n);
        column_ += n;
        i += n;
        continue;
      }
    }
    Put(Units[i++], Ink);
  }
}

void LogView::Clear() {
  Rebuild(kAllGone, 0);
  std::u16string().swap(shown_);
  note_ = 0;
  base_ = 0;
  starts_.assign(1, 0);
  afterLineEnd_.assign(1, false);
  linesBefore_ = 0;
  linesHidden_ = 0;
  linesPassed_ = 0;
  inks_.clear();
  column_ = 0;
  pendingCr_ = false;
}

LogEdit LogView::Next(std::size_t Budget) {
  LogEdit edit;
  if (rebuildDue_) {
    edit.Rebuild = true;
    edit.Dropped = dropped_;
    edit.Added = added_;
    rebuildDue_ = false;
    boxValid_ = 0;
    linesGiven_ = linesBefore_;
  }
  edit.From = boxValid_;
  std::size_t to = boxValid_ + std::min(Budget, shown_.size() - boxValid_);
  if (to < shown_.size() && to > 0 && utf8::IsHighSurrogate(shown_[to - 1])) ++to;
  // (What is given again, the changed end of the last line, ends no line.)
  linesGiven_ +=
      static_cast<std::uint64_t>(std::count(shown_.begin() + static_cast<std::ptrdiff_t>(std::max(boxValid_, note_)),
                                            shown_.begin() + static_cast<std::ptrdiff_t>(std::max(to, note_)), u'\r'));
  edit.Insert = Runs(boxValid_, to);
  boxValid_ = to;
  edit.Length = to;
  return edit;
}

std::uint64_t LogView::LinesWaiting() const {
  const std::uint64_t ended = linesBefore_ + starts_.size() - 1;
  return ended > linesGiven_ ? ended - linesGiven_ : 0;
}

void LogView::Rebuild(std::size_t Dropped, std::size_t Added) {
  if (!rebuildDue_) {
    dropped_ = Dropped;
  } else if (dropped_ != kAllGone) {
    // Positions of the box went through the rebuild not yet made first
    // (Dropped always counts the note that one added).
    dropped_ = Dropped == kAllGone ? kAllGone : dropped_ + Dropped - std::min(Dropped, added_);
  }
  added_ = Added;
  rebuildDue_ = true;
  boxValid_ = 0;
}

void LogView::Put(char16_t Unit, LogInk Ink) {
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
  const std::size_t line = Index(starts_.back());
  if (Unit == u'\b') {
    // One character back: both halves of a surrogate pair.
    if (column_ > 0) --column_;
    if (column_ > 0 && IsLowSurrogate(shown_[line + column_]) && utf8::IsHighSurrogate(shown_[line + column_ - 1]))
      --column_;
    return;
  }
  if (Unit == 0 || Unit == 7) return;
  if ((Unit < 0x20 && Unit != u'\t') || Unit == 0x7F) Unit = 0xFFFD;

  // The second half of a pair whose first half was just put.
  const bool secondHalf = IsLowSurrogate(Unit) && column_ > 0 && utf8::IsHighSurrogate(shown_[line + column_ - 1]);
  if (column_ >= limits_.Width && !secondHalf) Break(Ink, true);  // the line goes on in a new piece
  const std::size_t at = Index(starts_.back()) + column_;
  if (at >= shown_.size()) {
    Add(Unit, Ink);
  } else {
    // Characters overwrite characters: a pair that takes the place of a
    // single unit puts its second half in, and a single unit that takes the
    // place of a pair takes all of it.
    if (secondHalf && !IsLowSurrogate(shown_[at]))
      shown_.insert(at, 1, Unit);
    else if (!IsSurrogate(Unit) && utf8::IsHighSurrogate(shown_[at]) && at + 1 < shown_.size() &&
             IsLowSurrogate(shown_[at + 1]))
      shown_.replace(at, 2, 1, Unit);
    else
      shown_[at] = Unit;
    boxValid_ = std::min(boxValid_, at);
  }
  ++column_;
}

void LogView::Add(char16_t Unit, LogInk Ink) {
  if (inks_.empty() || inks_.back().second != Ink) inks_.emplace_back(End(), Ink);
  shown_.push_back(Unit);
}

void LogView::Break(LogInk Ink, bool Piece) {
  Add(u'\r', Ink);
  starts_.push_back(End());
  afterLineEnd_.push_back(!Piece);
  column_ = 0;
  if (shown_.size() - note_ > limits_.MaxUnits || starts_.size() > limits_.MaxLines) Trim();
}

void LogView::Trim() {
  // The newest KeepUnits units and KeepLines lines, in whole lines, and
  // never less than the unfinished line.
  const std::uint64_t end = End();
  const std::uint64_t byUnits = end > limits_.KeepUnits ? end - limits_.KeepUnits : 0;
  std::uint64_t cut = *std::lower_bound(starts_.begin(), starts_.end(), std::min(byUnits, starts_.back()));
  if (starts_.size() > limits_.KeepLines) cut = std::max(cut, starts_[starts_.size() - limits_.KeepLines]);
  if (cut <= base_) return;

  // The box has been given the stream up to here (nothing of it while a
  // rebuild is due).
  const std::uint64_t given = rebuildDue_ || boxValid_ <= note_ ? base_ : base_ + (boxValid_ - note_);
  while (starts_.front() < cut) {
    if (afterLineEnd_[1]) {
      ++linesHidden_;  // the line that goes ended the saved log's
      if (starts_[1] > given) ++linesPassed_;
    }
    starts_.pop_front();
    afterLineEnd_.pop_front();
    ++linesBefore_;
  }
  const std::size_t dropped = Index(cut);
  const std::u16string note = TrimNote(linesPassed_);
  shown_.replace(0, dropped, note);
  note_ = note.size();
  Rebuild(dropped, note_);
  base_ = cut;
  // The ink in force at the cut moves to the cut.
  while (inks_.size() > 1 && inks_[1].first <= cut) inks_.pop_front();
  if (!inks_.empty() && inks_.front().first < cut) inks_.front().first = cut;
}

bool LogView::Line(std::uint64_t Number, ShownLine& Line) const {
  if (Number < linesBefore_ || Number - linesBefore_ >= starts_.size()) return false;
  const std::size_t i = static_cast<std::size_t>(Number - linesBefore_);
  Line.Start = Index(starts_[i]);
  Line.Length = (i + 1 < starts_.size() ? Index(starts_[i + 1]) - 1 : shown_.size()) - Line.Start;
  // The ink in force at the line's start: the last change at or before it.
  auto change =
      std::upper_bound(inks_.begin(), inks_.end(), starts_[i],
                       [](std::uint64_t At, const std::pair<std::uint64_t, LogInk>& Ink) { return At < Ink.first; });
  Line.Ink = change == inks_.begin() ? LogInk::Tool : std::prev(change)->second;
  return true;
}

bool LogView::LineAt(std::size_t Position, std::uint64_t& Number) const {
  if (Position < note_ || Position >= shown_.size()) return false;
  const std::uint64_t stream = base_ + (Position - note_);
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), stream);
  Number = linesBefore_ + static_cast<std::uint64_t>(next - starts_.begin()) - 1;
  return true;
}

std::vector<LogRun> LogView::Runs(std::size_t From, std::size_t To) const {
  std::vector<LogRun> runs;
  To = std::min(To, shown_.size());
  auto add = [&](std::size_t Begin, std::size_t Stop, LogInk Ink) {
    Begin = std::max(Begin, From);
    Stop = std::min(Stop, To);
    if (Begin >= Stop) return;
    if (!runs.empty() && runs.back().Ink == Ink)
      runs.back().Text.append(shown_, Begin, Stop - Begin);
    else
      runs.push_back({shown_.substr(Begin, Stop - Begin), Ink});
  };
  add(0, note_, LogInk::Message);
  // The first change of ink at or before From, and on.
  auto at = std::upper_bound(inks_.begin(), inks_.end(), From,
                             [this](std::size_t Position, const std::pair<std::uint64_t, LogInk>& Change) {
                               return Position < Index(Change.first);
                             });
  if (at != inks_.begin()) --at;
  for (; at != inks_.end(); ++at) {
    const std::size_t begin = Index(at->first);
    if (begin >= To) break;
    const std::size_t stop = at + 1 != inks_.end() ? Index((at + 1)->first) : shown_.size();
    add(std::max(begin, note_), stop, at->second);
  }
  return runs;
}

}  // namespace tolvane
