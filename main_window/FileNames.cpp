#include "FileNames.h"

#include <cctype>
#include <cstddef>

std::string DisplayName(const std::string& FileName) {
  const std::size_t size = FileName.size();
  const std::size_t tailStart = size > 5 ? size - 5 : 0;
  const std::size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || dot < tailStart || dot + 1 == size) return FileName;
  return FileName.substr(0, dot);
}

namespace {
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

bool MatchesPattern(const std::string& FileName, const std::string& Pattern) {
  // Greedy matching with one backtrack point: the last '*' seen.
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string::npos, starN = 0;
  while (n < FileName.size()) {
    if (p < Pattern.size() && Pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < Pattern.size() && (Pattern[p] == '?' || Fold(Pattern[p]) == Fold(FileName[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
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
