// Finding a text in the log: in what its box shows (UTF-16, the box's
// positions) and in the saved log (LogStore.h), which keeps everything, also
// the oldest lines the box no longer shows (LogView.h). Portable: no Windows
// header.
//
// Letter case is ignored unless MatchCase (TextFold.h: one unit folds to one,
// so a match is as long as the text looked for). A whole word is a match
// with no letter, digit or underscore right before or after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/log/LogStore.h"

namespace tolvane {

struct FindOptions {
  bool MatchCase = false;
  bool WholeWord = false;
};

class TextFinder {
 public:
  // Wanted: UTF-8.
  TextFinder(const std::string& Wanted, FindOptions Options);

  bool Empty() const { return wanted_.empty(); }
  // The length of a match, in UTF-16 units.
  std::size_t Length() const { return wanted_.size(); }
  // Whether a match begins at At of Text (its edges looked at in Text).
  bool MatchAt(std::u16string_view Text, std::size_t At) const;
  // Down: the first match that begins at or after From; otherwise the last
  // that begins before From. npos when there is none.
  std::size_t Find(std::u16string_view Text, std::size_t From, bool Down) const;

 private:
  std::u16string wanted_;  // folded unless MatchCase
  FindOptions options_;
};

// A match in the saved log: where it begins, in UTF-16 units from the log's
// start, and its line, from 1 (lines end with LF, as an editor opening the
// saved file counts them).
struct SavedMatch {
  std::uint64_t At = 0;
  std::uint64_t Line = 0;
};

// The match in the saved log's first Lines lines that Find would give (Down:
// the first at or after From, otherwise the last before it). The log is read
// in pieces (LogStore::CopyTo), never whole.
std::optional<SavedMatch> FindInSavedLog(const LogStore& Store, const TextFinder& Finder, std::uint64_t Lines,
                                         std::uint64_t From, bool Down);

}  // namespace tolvane
