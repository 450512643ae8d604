// Names of the script files shown in the file list. Portable: no Windows header.
//
// Names are UTF-8. A character is one code point (one to four bytes; an
// unpaired surrogate of a Windows name is one three-byte character), so
// "日本.qb" has five characters, as its user counts them.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// The name shown in fileList for a file: an extension of one to four characters
// is dropped together with its dot ("level1.qb" -> "level1"); a longer one,
// or a dot at the very end, leaves the name whole.
std::string DisplayName(const std::string& FileName);

// A name as a line of text shows it (the batch's progress and summary):
// every control character written as an escape, so a name holding a line
// feed stays on its one line and a name of invisible characters shows what
// it holds. "\n", "\r", "\t", other C0 controls and DEL as "\x01" ... "\x7F";
// the C1 controls and the line and paragraph separators, which some text
// boxes break lines at, as "\u0085", "\u2028". A backslash is left as it is:
// no file name holds one, so an escape cannot be mistaken for a name's text.
std::string PrintableName(const std::string& Name);

// Whether a bare file name matches a wildcard pattern ('*' any run, '?' any
// one character), letter case ignored. The system's own enumeration also
// matches generated short names ("menu.txtx" as MENU~1.TXT under "*.txt"),
// so every name it yields is checked again with this.
//
// Only A-Z and a-z are folded. That is exact for the program's patterns,
// "*.qb" and "*.txt": no other character has q, b, t or x as its upper or
// lower case in the system's case table. Bytes of a multi-byte UTF-8
// character are never ASCII, so a byte-wise ASCII fold never changes them.
bool MatchesPattern(const std::string& FileName, const std::string& Pattern);

// Directory and pattern joined for the enumeration: a "\" is put between them
// unless the directory already ends with one.
std::string ListingSpec(const std::string& Directory, const std::string& Pattern);

// Whether A and B are the same name, ASCII letters compared without regard
// to case: only A-Z and a-z are folded, byte by byte, so the answer never
// depends on the C library's locale, and a byte of a multi-byte UTF-8
// character (never ASCII) is compared exactly. The names compared this way
// are ASCII where it matters: extensions, device names, executables' names.
inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool SameIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (FoldAscii(A[i]) != FoldAscii(B[i])) return false;
  return true;
}

// Whether Name ends with Suffix (an extension, ".qb"), compared as above.
inline bool EndsWithIgnoringCase(std::string_view Name, std::string_view Suffix) {
  return Name.size() >= Suffix.size() && SameIgnoringCase(Name.substr(Name.size() - Suffix.size()), Suffix);
}

}  // namespace tolvane
