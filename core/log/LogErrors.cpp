#include "core/log/LogErrors.h"

#include <algorithm>
#include <iterator>

#include "base/Base.h"

namespace tolvane {

namespace {
bool Before(const LoggedError& Error, std::uint64_t Number) { return Error.Number < Number; }
}  // namespace

void LogErrors::Scan(const LogView& View, const Resolver& Resolve) {
  // Lines a trim took are gone, their errors with them.
  while (!errors_.empty() && errors_.front().Number < View.FirstLine()) errors_.pop_front();
  // A trim can take lines not yet looked at; the scan then goes on from the first line still kept.
  scanned_ = std::max(scanned_, View.FirstLine());
  for (; scanned_ < View.LinesEnded(); ++scanned_) {
    LogView::ShownLine line;
    if (!View.Line(scanned_, line) || line.Ink != LogInk::Tool) continue;
    const std::string text = utf8::FromUtf16(View.Shown().substr(line.Start, line.Length));
    const std::optional<ErrorLocation> where = ParseErrorLine(text);
    if (!where) continue;
    std::string path = Resolve ? Resolve(where->File) : std::string();
    if (!path.empty()) errors_.push_back({scanned_, *where, std::move(path)});
  }
}

// An emptied view numbers its lines from 0 again; a scanned_ left high would make Scan skip the
// new ones.
void LogErrors::Clear() {
  errors_.clear();
  scanned_ = 0;
  jobFrom_ = 0;
  current_ = -1;
}

std::deque<LoggedError>::const_iterator LogErrors::From(std::uint64_t Number) const {
  return std::lower_bound(errors_.begin(), errors_.end(), Number, Before);
}

const LoggedError* LogErrors::OnLine(std::uint64_t Number) const {
  const auto at = From(Number);
  return at != errors_.end() && at->Number == Number ? &*at : nullptr;
}

void LogErrors::JobStarts(const LogView& View) {
  jobFrom_ = View.LinesEnded();
  current_ = static_cast<std::int64_t>(jobFrom_) - 1;
}

std::size_t LogErrors::JobCount() const {
  return static_cast<std::size_t>(errors_.end() - std::lower_bound(errors_.begin(), errors_.end(), jobFrom_, Before));
}

const LoggedError* LogErrors::JobFirst() const {
  const auto at = std::lower_bound(errors_.begin(), errors_.end(), jobFrom_, Before);
  return at != errors_.end() ? &*at : nullptr;
}

const LoggedError* LogErrors::Next() {
  const auto at = std::lower_bound(errors_.begin(), errors_.end(), static_cast<std::uint64_t>(current_ + 1), Before);
  if (at == errors_.end()) return nullptr;
  current_ = static_cast<std::int64_t>(at->Number);
  return &*at;
}

const LoggedError* LogErrors::Previous() {
  if (current_ < 0) return nullptr;
  const auto at = std::lower_bound(errors_.begin(), errors_.end(), static_cast<std::uint64_t>(current_), Before);
  if (at == errors_.begin()) return nullptr;
  current_ = static_cast<std::int64_t>(std::prev(at)->Number);
  return &*std::prev(at);
}

}  // namespace tolvane
