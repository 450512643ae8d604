#include "core/log/LogSearch.h"

#include <algorithm>

#include "base/Base.h"
#include "core/files/FileRules.h"

namespace tolvane {

namespace {
// Letters, digits and the underscore, of ASCII and beyond: every unit from
// U+00C0 on but the signs and punctuation among them a log holds.
bool IsWordUnit(char16_t Unit) {
  if (Unit < 0x80)
    return (Unit >= u'0' && Unit <= u'9') || (FoldCase(Unit) >= u'a' && FoldCase(Unit) <= u'z') || Unit == u'_';
  if (Unit < 0xC0 || Unit == 0xD7 || Unit == 0xF7) return false;
  if ((Unit >= 0x2000 && Unit <= 0x2BFF) || (Unit >= 0x3000 && Unit <= 0x303F)) return false;
  if ((Unit >= 0xFF00 && Unit <= 0xFF0F) || Unit >= 0xFFF0) return false;
  return true;
}
}  // namespace

TextFinder::TextFinder(const std::string& Wanted, FindOptions Options)
    : wanted_(utf8::ToUtf16(Wanted)), options_(Options) {
  if (!options_.MatchCase) wanted_ = Folded(wanted_);
}

bool TextFinder::MatchAt(std::u16string_view Text, std::size_t At) const {
  if (wanted_.empty() || At > Text.size() || Text.size() - At < wanted_.size()) return false;
  for (std::size_t i = 0; i < wanted_.size(); ++i) {
    const char16_t unit = options_.MatchCase ? Text[At + i] : FoldCase(Text[At + i]);
    if (unit != wanted_[i]) return false;
  }
  if (!options_.WholeWord) return true;
  const std::size_t end = At + wanted_.size();
  return (At == 0 || !IsWordUnit(Text[At - 1])) && (end == Text.size() || !IsWordUnit(Text[end]));
}

std::size_t TextFinder::Find(std::u16string_view Text, std::size_t From, bool Down) const {
  if (wanted_.empty() || Text.size() < wanted_.size()) return std::u16string_view::npos;
  const std::size_t lastStart = Text.size() - wanted_.size();
  if (Down) {
    for (std::size_t at = From; at <= lastStart; ++at)
      if (MatchAt(Text, at)) return at;
  } else {
    for (std::size_t at = std::min(From, lastStart + 1); at-- > 0;)
      if (MatchAt(Text, at)) return at;
  }
  return std::u16string_view::npos;
}

std::optional<SavedMatch> FindInSavedLog(const LogStore& Store, const TextFinder& Finder, std::uint64_t Lines,
                                         std::uint64_t From, bool Down) {
  if (Finder.Empty() || Lines == 0) return std::nullopt;
  std::optional<SavedMatch> found;
  // window holds the log's units from windowStart on; scan is the next
  // beginning to look at, on line line. One unit before scan stays for the
  // whole word's edge, and a beginning is decided only once the unit after
  // the match has come (or the log has ended).
  std::u16string window;
  std::uint64_t windowStart = 0;
  std::size_t scan = 0;
  std::uint64_t line = 1;
  std::string carry;  // the start of a character the piece cut
  bool done = false;
  auto look = [&](bool Last) {
    const std::size_t need = Finder.Length() + (Last ? 0 : 1);
    const std::size_t limit = window.size() >= need ? window.size() - need + 1 : 0;
    for (; scan < limit && !done; ++scan) {
      if (line > Lines) {
        done = true;
        break;
      }
      const std::uint64_t at = windowStart + scan;
      if (!Down && at >= From) {
        done = true;
        break;
      }
      if (Finder.MatchAt(window, scan)) {
        if (!Down) {
          found = SavedMatch{at, line};
        } else if (at >= From) {
          found = SavedMatch{at, line};
          done = true;
          break;
        }
      }
      if (window[scan] == u'\n') ++line;
    }
    const std::size_t keep = scan > 0 ? scan - 1 : 0;
    window.erase(0, keep);
    windowStart += keep;
    scan -= keep;
  };
  Store.CopyTo([&](std::string_view Piece) {
    carry.append(Piece);
    const std::size_t tail = utf8::IncompleteTail(carry);
    window += utf8::ToUtf16(std::string_view(carry).substr(0, carry.size() - tail));
    carry.erase(0, carry.size() - tail);
    look(false);
    return !done;
  });
  if (!done) {
    window += utf8::ToUtf16(carry);
    look(true);
  }
  return found;
}

}  // namespace tolvane
