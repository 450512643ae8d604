#include "FileNames.h"

#include <cstddef>

#include "Utf8.h"

namespace {
// Where the character that begins at At ends.
std::size_t NextCharacter(const std::string& Text, std::size_t At) {
  ++At;
  while (At < Text.size() && utf8::IsContinuation(Text[At])) ++At;
  return At;
}
}  // namespace

std::string DisplayName(const std::string& FileName) {
  // The tail: the last five characters, or the whole name.
  std::size_t tailStart = FileName.size();
  for (int characters = 0; characters < 5 && tailStart > 0; ++characters) {
    --tailStart;
    while (tailStart > 0 && utf8::IsContinuation(FileName[tailStart])) --tailStart;
  }
  const std::size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || dot < tailStart || dot + 1 == FileName.size()) return FileName;
  return FileName.substr(0, dot);
}

bool MatchesPattern(const std::string& FileName, const std::string& Pattern) {
  // Greedy matching with one backtrack point: the last '*' seen. A '?' and
  // a backtrack step move over one whole character.
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string::npos, starN = 0;
  while (n < FileName.size()) {
    if (p < Pattern.size() && Pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < Pattern.size() && Pattern[p] == '?') {
      ++p;
      n = NextCharacter(FileName, n);
    } else if (p < Pattern.size() && FoldAscii(Pattern[p]) == FoldAscii(FileName[n])) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = starN = NextCharacter(FileName, starN);
    } else {
      return false;
    }
  }
  while (p < Pattern.size() && Pattern[p] == '*') ++p;
  return p == Pattern.size();
}

std::string ListingSpec(const std::string& Directory, const std::string& Pattern) {
  if (!Directory.empty() && Directory.back() == '\\') return Directory + Pattern;
  return Directory + "\\" + Pattern;
}
