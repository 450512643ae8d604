#include "core/input/InputHistory.h"

#include <algorithm>

namespace tolvane {

InputHistory::InputHistory(std::size_t Capacity) : capacity_(std::max<std::size_t>(Capacity, 1)) {}

// Browsing ends even for a line that is not kept. As only Add changes lines_, at_ stays a valid
// index while browsing.
void InputHistory::Add(const std::string& Line) {
  browsing_ = false;
  draft_.clear();
  if (Line.empty() || (!lines_.empty() && lines_.back() == Line)) return;
  lines_.push_back(Line);
  if (lines_.size() > capacity_) lines_.pop_front();
}

std::optional<std::string> InputHistory::Up(const std::string& Current) {
  if (lines_.empty()) return std::nullopt;
  if (!browsing_) {
    draft_ = Current;
    browsing_ = true;
    at_ = lines_.size() - 1;
  } else if (at_ > 0) {
    --at_;
  }
  return lines_[at_];
}

std::optional<std::string> InputHistory::Down() {
  if (!browsing_) return std::nullopt;
  if (at_ + 1 < lines_.size()) return lines_[++at_];
  browsing_ = false;
  std::string draft;
  draft.swap(draft_);
  return draft;
}

}  // namespace tolvane
