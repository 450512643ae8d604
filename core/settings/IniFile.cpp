#include "core/settings/IniFile.h"

#include <algorithm>
#include <cstdint>

namespace tolvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kListSeparator = '|';

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(std::string_view A, std::string_view B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return LowerAscii(X) == LowerAscii(Y); });
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  const char lower = LowerAscii(C);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// The bytes that have an escape: no others are read as one, so the "\" of
// a path stays a "\" whatever follows it.
bool HasEscape(unsigned char Byte) {
  switch (Byte) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '\\':
    case kListSeparator:
      return true;
    default:
      return false;
  }
}

// The byte that the escape at Text's start stands for, when Text starts with one.
std::optional<char> EscapeAt(std::string_view Text) {
  if (Text.size() < 4 || Text[0] != '\\' || LowerAscii(Text[1]) != 'x') return std::nullopt;
  const int high = HexDigit(Text[2]), low = HexDigit(Text[3]);
  if (high < 0 || low < 0) return std::nullopt;
  const auto byte = static_cast<unsigned char>(high * 16 + low);
  if (!HasEscape(byte)) return std::nullopt;
  return static_cast<char>(byte);
}

void AppendEscape(std::string& Out, char Byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(Byte);
  Out += "\\x";
  Out += kHex[byte >> 4];
  Out += kHex[byte & 0xF];
}

}  // namespace

std::string EscapedIniValue(std::string_view Value, bool InList) {
  // The blanks at either end: those reading would trim.
  std::size_t lead = 0, trail = Value.size();
  while (lead < Value.size() && IsBlank(Value[lead])) ++lead;
  while (trail > lead && IsBlank(Value[trail - 1])) --trail;
  std::string out;
  out.reserve(Value.size());
  for (std::size_t i = 0; i < Value.size(); ++i) {
    const char c = Value[i];
    const bool escaped = c == '\0' || c == '\r' || c == '\n' || (IsBlank(c) && (i < lead || i >= trail)) ||
                         (InList && c == kListSeparator) || (c == '\\' && EscapeAt(Value.substr(i)));
    if (escaped)
      AppendEscape(out, c);
    else
      out += c;
  }
  return out;
}

std::string UnescapedIniValue(std::string_view Written) {
  Written = Trimmed(Written);
  std::string out;
  out.reserve(Written.size());
  for (std::size_t i = 0; i < Written.size(); ++i) {
    if (const std::optional<char> byte = EscapeAt(Written.substr(i))) {
      out += *byte;
      i += 3;
    } else {
      out += Written[i];
    }
  }
  return out;
}

IniFile::IniFile(std::string_view Bytes) {
  if (Bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    byteOrderMark_ = true;
    Bytes.remove_prefix(kByteOrderMark.size());
  }
  while (!Bytes.empty()) {
    const std::size_t end = std::min(Bytes.find_first_of("\r\n"), Bytes.size());
    Line line{std::string(Bytes.substr(0, end)), {}, {}};
    const std::size_t equals = line.Bytes.find('=');
    if (equals != std::string::npos) {
      line.Name = Trimmed(std::string_view(line.Bytes).substr(0, equals));
      line.Value = Trimmed(std::string_view(line.Bytes).substr(equals + 1));
    }
    lines_.push_back(std::move(line));
    std::size_t next = end;
    if (next < Bytes.size()) next += Bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    Bytes.remove_prefix(next);
  }
}

const IniFile::Line* IniFile::Find(std::string_view Name) const {
  for (const Line& line : lines_)
    if (!line.Name.empty() && SameName(line.Name, Name)) return &line;
  return nullptr;
}

std::optional<std::string> IniFile::Text(std::string_view Name) const {
  const Line* line = Find(Name);
  if (!line) return std::nullopt;
  return UnescapedIniValue(line->Value);
}

std::vector<std::string> IniFile::List(std::string_view Name) const {
  std::vector<std::string> list;
  const Line* line = Find(Name);
  if (!line) return list;
  std::string_view rest = line->Value;
  for (;;) {
    const std::size_t cut = rest.find(kListSeparator);
    std::string entry = UnescapedIniValue(rest.substr(0, cut));
    if (!entry.empty()) list.push_back(std::move(entry));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return list;
}

std::optional<unsigned> IniFile::Number(std::string_view Name) const {
  const std::optional<std::string> text = Text(Name);
  // Ten digits reach 9999999999; more than four billion is refused below.
  if (!text || text->empty() || text->size() > 10) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<unsigned>(number);
}

void IniFile::Set(std::string_view Name, std::string Escaped) {
  Line written{std::string(Name) + "=" + Escaped, std::string(Name), std::move(Escaped)};
  auto first = std::find_if(lines_.begin(), lines_.end(),
                            [&](const Line& L) { return !L.Name.empty() && SameName(L.Name, Name); });
  if (first == lines_.end()) {
    lines_.push_back(std::move(written));
    return;
  }
  *first = std::move(written);
  lines_.erase(
      std::remove_if(first + 1, lines_.end(), [&](const Line& L) { return !L.Name.empty() && SameName(L.Name, Name); }),
      lines_.end());
}

void IniFile::SetText(std::string_view Name, std::string_view Value) { Set(Name, EscapedIniValue(Value, false)); }

void IniFile::SetList(std::string_view Name, const std::vector<std::string>& List) {
  std::string joined;
  for (const std::string& entry : List) {
    if (entry.empty()) continue;
    if (!joined.empty()) joined += kListSeparator;
    joined += EscapedIniValue(entry, true);
  }
  Set(Name, std::move(joined));
}

void IniFile::SetNumber(std::string_view Name, unsigned Number) { Set(Name, std::to_string(Number)); }

std::string IniFile::Bytes() const {
  std::string bytes(byteOrderMark_ ? kByteOrderMark : std::string_view());
  for (const Line& line : lines_) bytes += line.Bytes + "\r\n";
  return bytes;
}

}  // namespace tolvane
