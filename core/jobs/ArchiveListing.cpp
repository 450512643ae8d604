#include "core/jobs/ArchiveListing.h"

#include <algorithm>

#include "base/Base.h"
#include "core/files/FileRules.h"

namespace tolvane {

namespace {

// Digits at Text[At...] as a number; false for none or more than 19 (no
// archive holds that much, and 19 digits always fit).
bool ReadNumber(std::string_view Text, std::size_t& At, std::uint64_t& Number) {
  const std::size_t from = At;
  Number = 0;
  while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9' && At - from < 19)
    Number = Number * 10 + static_cast<std::uint64_t>(Text[At++] - '0');
  return At > from && (At >= Text.size() || Text[At] < '0' || Text[At] > '9');
}

// Text[At...] begins with Word; At moves past it.
bool Take(std::string_view Text, std::size_t& At, std::string_view Word) {
  if (Text.substr(At, Word.size()) != Word) return false;
  At += Word.size();
  return true;
}

// " word" or " words" at At, the "s" optional.
bool TakeUnit(std::string_view Text, std::size_t& At, std::string_view Word) {
  if (!Take(Text, At, " ") || !Take(Text, At, Word)) return false;
  Take(Text, At, "s");
  return true;
}

// "qb_scripts.prx: 5 scripts": the count.
bool ReadHeader(std::string_view Line, std::uint64_t& Count) {
  const std::size_t colon = Line.rfind(": ");
  if (colon == std::string_view::npos || colon == 0) return false;
  std::size_t at = colon + 2;
  return ReadNumber(Line, at, Count) && TakeUnit(Line, at, "script") && at == Line.size();
}

// "  NAME  N bytes, M lines".
bool ReadRow(std::string_view Line, ListedScript& Script) {
  if (Line.substr(0, 2) != "  ") return false;
  const std::string_view rest = Line.substr(2);
  for (std::size_t cut = rest.rfind("  "); cut != std::string_view::npos && cut > 0; cut = rest.rfind("  ", cut - 1)) {
    std::size_t at = cut + 2;
    if (!ReadNumber(rest, at, Script.Size) || !TakeUnit(rest, at, "byte") || !Take(rest, at, ",") ||
        !Take(rest, at, " ") || !ReadNumber(rest, at, Script.Lines) || !TakeUnit(rest, at, "line") || at != rest.size())
      continue;
    const std::string_view name = rest.substr(0, cut);
    // A name the tool stored is UTF-8 without control characters.
    if (utf8::ValidPrefix(name) != name.size() ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      return false;
    Script.Name = std::string(name);
    return true;
  }
  return false;
}

// The line without its LF and a CR before it.
std::string_view Bare(std::string_view Line) {
  if (!Line.empty() && Line.back() == '\n') Line.remove_suffix(1);
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  return Line;
}

std::string RightAligned(const std::string& Text, std::size_t Width) {
  return std::string(Width > Text.size() ? Width - Text.size() : 0, ' ') + Text;
}

std::string LeftAligned(const std::string& Text, std::size_t Width) {
  const std::size_t columns = ColumnWidth(Text);
  return Text + std::string(Width > columns ? Width - columns : 0, ' ');
}

bool Within(char32_t C, char32_t From, char32_t To) { return C >= From && C <= To; }

}  // namespace

std::vector<ListingPiece> ReadArchiveListing(std::string_view Output) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < Output.size();) {
    const std::size_t end = Output.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? Output.size() : end + 1;
    lines.push_back(Output.substr(at, next - at));
    at = next;
  }
  std::vector<ListingPiece> pieces;
  auto keep = [&pieces](std::string_view Line) {
    if (pieces.empty() || pieces.back().IsListing) pieces.emplace_back();
    pieces.back().Text += Line;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::uint64_t count = 0;
    // A listing's first line ends with its line end (the last line of the
    // output may be cut off).
    if (lines[i].back() != '\n' || !ReadHeader(Bare(lines[i]), count)) {
      keep(lines[i]);
      continue;
    }
    ListingPiece listing;
    listing.IsListing = true;
    listing.Text = std::string(Bare(lines[i]));
    ListedScript script;
    while (listing.Scripts.size() < count && i + 1 < lines.size() && lines[i + 1].back() == '\n' &&
           ReadRow(Bare(lines[i + 1]), script)) {
      listing.Scripts.push_back(script);
      ++i;
    }
    pieces.push_back(std::move(listing));
  }
  return pieces;
}

ContentsTable FormatContents(const ListingPiece& Listing) {
  ContentsTable table;
  table.Text = Listing.Text + "\r\n";
  if (Listing.Scripts.empty()) return table;
  const std::string nameTitle = "Name", sizeTitle = "Bytes", linesTitle = "Lines";
  std::size_t nameWidth = nameTitle.size(), sizeWidth = sizeTitle.size(), linesWidth = linesTitle.size();
  std::vector<std::pair<std::string, std::string>> numbers;
  for (const ListedScript& script : Listing.Scripts) {
    numbers.emplace_back(WithThousands(script.Size), WithThousands(script.Lines));
    nameWidth = std::max(nameWidth, ColumnWidth(script.Name));
    sizeWidth = std::max(sizeWidth, numbers.back().first.size());
    linesWidth = std::max(linesWidth, numbers.back().second.size());
  }
  const std::string indent = "  ", gap = "  ";
  table.Text += indent + LeftAligned(nameTitle, nameWidth) + gap + RightAligned(sizeTitle, sizeWidth) + gap +
                RightAligned(linesTitle, linesWidth) + "\r\n";
  for (std::size_t i = 0; i < Listing.Scripts.size(); ++i) {
    const std::string& name = Listing.Scripts[i].Name;
    table.Names.push_back({i + 2, indent.size(), utf8::ToUtf16(name).size(), name});
    table.Text += indent + LeftAligned(name, nameWidth) + gap + RightAligned(numbers[i].first, sizeWidth) + gap +
                  RightAligned(numbers[i].second, linesWidth) + "\r\n";
  }
  return table;
}

std::size_t ColumnWidth(std::string_view Text) {
  const std::u16string units = utf8::ToUtf16(Text);
  std::size_t columns = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (utf8::IsHighSurrogate(units[i]) && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (Within(c, 0x0300, 0x036F) || Within(c, 0x200B, 0x200F) || Within(c, 0x20D0, 0x20FF) ||
        Within(c, 0xFE00, 0xFE0F))
      continue;
    const bool wide = Within(c, 0x1100, 0x115F) || Within(c, 0x2E80, 0x303E) || Within(c, 0x3041, 0x33FF) ||
                      Within(c, 0x3400, 0x4DBF) || Within(c, 0x4E00, 0x9FFF) || Within(c, 0xA000, 0xA4CF) ||
                      Within(c, 0xAC00, 0xD7A3) || Within(c, 0xF900, 0xFAFF) || Within(c, 0xFE30, 0xFE4F) ||
                      Within(c, 0xFF00, 0xFF60) || Within(c, 0xFFE0, 0xFFE6) || Within(c, 0x1F300, 0x1F64F) ||
                      Within(c, 0x1F900, 0x1F9FF) || Within(c, 0x20000, 0x3FFFD);
    columns += wide ? 2 : 1;
  }
  return columns;
}

std::string UnpackedScriptFile(const std::string& Script, const std::string& Extension) {
  const bool qb = Script.size() > 3 && SameIgnoringCase(Script.substr(Script.size() - 3), ".qb");
  return (qb ? Script.substr(0, Script.size() - 3) : Script) + Extension;
}

}  // namespace tolvane
