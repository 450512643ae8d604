#include "core/files/FileNames.h"

#include <cstddef>
#include <cstdio>

#include "base/Base.h"

namespace tolvane {

namespace {
// Where the character that begins at At ends.
std::size_t NextCharacter(const std::string& Text, std::size_t At) {
  // Steps before testing, so the result is always past At, even when At is on a continuation byte;
  // MatchesPattern needs that to end.
  ++At;
  while (At < Text.size() && utf8::IsContinuation(Text[At])) ++At;
  return At;
}
}  // namespace

std::string DisplayName(const std::string& FileName) {
  // The tail: the last five characters, or the whole name.
  std::size_t tailStart = FileName.size();
  // Five characters hold a dot and an extension of up to four. For "a.qb.qb" the tail starts at 2
  // and the last dot is at 4, giving "a.qb".
  for (int characters = 0; characters < 5 && tailStart > 0; ++characters) {
    --tailStart;
    while (tailStart > 0 && utf8::IsContinuation(FileName[tailStart])) --tailStart;
  }
  const std::size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || dot < tailStart || dot + 1 == FileName.size()) return FileName;
  return FileName.substr(0, dot);
}

std::string PrintableName(const std::string& Name) {
  std::string shown;
  shown.reserve(Name.size());
  char escape[8];
  for (std::size_t i = 0; i < Name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(Name[i]);
    // Past the end this is 0, which matches none of the sequences below, so a cut-off character is
    // copied as it is.
    const auto next = i + 1 < Name.size() ? static_cast<unsigned char>(Name[i + 1]) : 0u;
    const auto third = i + 2 < Name.size() ? static_cast<unsigned char>(Name[i + 2]) : 0u;
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
      // After the lead byte C2 the second byte equals the code point: C2 85 is U+0085.
      std::snprintf(escape, sizeof escape, "\\u%04X", next);
      shown += escape;
      i += 1;
    } else if (byte == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {  // U+2028, U+2029
      shown += third == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      shown += Name[i];
    }
  }
  return shown;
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
      // Lets the last '*' take one more character and tries the rest again. With "*.qb" and
      // "a.qb.qb", the first ".qb" uses up the pattern at n = 4, so the star grows until the
      // second one matches.
      p = starP + 1;
      n = starN = NextCharacter(FileName, starN);
    } else {
      return false;
    }
  }
  while (p < Pattern.size() && Pattern[p] == '*') ++p;
  // The name is used up here; any pattern left other than '*' means no match.
  return p == Pattern.size();
}

std::string ListingSpec(const std::string& Directory, const std::string& Pattern) {
  // The emptiness test must come first, as back() is undefined on an empty string.
  if (!Directory.empty() && Directory.back() == '\\') return Directory + Pattern;
  return Directory + "\\" + Pattern;
}

}  // namespace tolvane
