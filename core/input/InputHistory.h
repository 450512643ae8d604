// InputHistory: the lines sent to a tool while the window is open, recalled
// with Up and Down as a console recalls its commands. Portable: no Windows
// header.
//
// Up from the line being typed keeps that line (the draft) and shows the
// newest line sent; each further Up an older one, stopping at the oldest.
// Down goes back towards the newest, and past it to the draft again. Sending
// a line ends the browsing: the next Up starts from the newest once more. An
// empty line is not kept, nor one that repeats the newest (Enter pressed
// again on a recalled answer keeps one entry). Beyond Capacity lines the
// oldest goes: a thousand answers of a tool that asks at every file are far
// more than anyone scrolls back through.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace tolvane {

class InputHistory {
 public:
  static constexpr std::size_t kDefaultCapacity = 1000;

  explicit InputHistory(std::size_t Capacity = kDefaultCapacity);

  // A line was sent.
  void Add(const std::string& Line);
  // The text the line shows after Up, Current being what it shows now;
  // nothing when there is nothing older to show (no line kept yet).
  std::optional<std::string> Up(const std::string& Current);
  // The text the line shows after Down; nothing when not browsing.
  std::optional<std::string> Down();

  std::size_t Size() const { return lines_.size(); }

 private:
  std::size_t capacity_;
  std::deque<std::string> lines_;  // oldest first
  std::size_t at_ = 0;             // the line shown while browsing (< Size())
  bool browsing_ = false;
  std::string draft_;
};

}  // namespace tolvane
