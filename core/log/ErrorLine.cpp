#include "core/log/ErrorLine.h"

namespace tolvane {

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The number of digits at Text[At...], read into Value; 0 when none (or more
// than nine: no file has a billion lines).
std::size_t ReadNumber(std::string_view Text, std::size_t At, int& Value) {
  std::size_t end = At;
  Value = 0;
  while (end < Text.size() && IsDigit(Text[end]) && end - At < 9) Value = Value * 10 + (Text[end++] - '0');
  if (end < Text.size() && IsDigit(Text[end])) return 0;
  return end - At;
}

// The end of the place: the end of the line, or a blank after it.
bool TextFollows(std::string_view Text, std::size_t At) {
  return At == Text.size() || Text[At] == ' ' || Text[At] == '\t';
}

// ":LINE:" or ":LINE:COL:" at Text[At], ':' being Text[At]; End: where the
// place ends.
bool ColonForm(std::string_view Text, std::size_t At, ErrorLocation& Where, std::size_t& End) {
  std::size_t p = At + 1;
  const std::size_t digits = ReadNumber(Text, p, Where.Line);
  if (digits == 0 || p + digits >= Text.size() || Text[p + digits] != ':') return false;
  p += digits + 1;
  End = p;
  if (TextFollows(Text, p)) return true;
  const std::size_t column = ReadNumber(Text, p, Where.Column);
  if (column == 0 || p + column >= Text.size() || Text[p + column] != ':' || !TextFollows(Text, p + column + 1))
    return false;
  End = p + column + 1;
  return true;
}

// "(LINE):" or "(LINE,COL):" at Text[At], '(' being Text[At].
bool ParenForm(std::string_view Text, std::size_t At, ErrorLocation& Where, std::size_t& End) {
  std::size_t p = At + 1;
  const std::size_t digits = ReadNumber(Text, p, Where.Line);
  if (digits == 0) return false;
  p += digits;
  if (p < Text.size() && Text[p] == ',') {
    const std::size_t column = ReadNumber(Text, p + 1, Where.Column);
    if (column == 0) return false;
    p += 1 + column;
  }
  if (p + 1 >= Text.size() || Text[p] != ')' || Text[p + 1] != ':') return false;
  End = p + 2;
  return TextFollows(Text, p + 2);
}

// Where the file's name starts: after a "tool: " (a word without blanks,
// colons, slashes or parentheses, which no path of a file starts with) and
// blanks.
std::size_t FileStart(std::string_view Text) {
  std::size_t p = 0;
  while (p < Text.size() && Text[p] != ':' && Text[p] != ' ' && Text[p] != '\t' && Text[p] != '\\' && Text[p] != '/' &&
         Text[p] != '(' && Text[p] != ')')
    ++p;
  std::size_t start = 0;
  if (p >= 2 && p + 1 < Text.size() && Text[p] == ':' && Text[p + 1] == ' ') start = p + 2;
  while (start < Text.size() && (Text[start] == ' ' || Text[start] == '\t')) ++start;
  return start;
}

}  // namespace

std::optional<ErrorLocation> ParseErrorLine(std::string_view Line) {
  const std::size_t start = FileStart(Line);
  for (std::size_t at = start + 1; at < Line.size(); ++at) {
    ErrorLocation where;
    std::size_t end = 0;
    const bool found = (Line[at] == ':' && ColonForm(Line, at, where, end)) ||
                       (Line[at] == '(' && ParenForm(Line, at, where, end));
    if (!found || where.Line < 1) continue;
    where.File.assign(Line.substr(start, at - start));
    while (!where.File.empty() && (where.File.back() == ' ' || where.File.back() == '\t')) where.File.pop_back();
    if (where.File.empty()) return std::nullopt;
    while (end < Line.size() && (Line[end] == ' ' || Line[end] == '\t')) ++end;
    where.Text.assign(Line.substr(end));
    return where;
  }
  return std::nullopt;
}

std::string PlaceText(const ErrorLocation& Where) { return Where.File + ":" + std::to_string(Where.Line); }

std::string FailedWithErrorsStatus(std::size_t Count, const ErrorLocation& First) {
  return " Failed: " + std::to_string(Count) + (Count == 1 ? " error (" : " errors (") + PlaceText(First) + ").";
}

}  // namespace tolvane
