// The settings of a portable copy as a file (Tolvane.ini beside Tolvane.exe):
// UTF-8, one "name=value" a line. Portable: no Windows header.
//
// Read as a person writes it:
//  - a UTF-8 byte order mark at the start is passed by (and written again);
//  - a line ends at CR LF, LF or CR;
//  - a line's name is what stands before its first "=", its value what
//    follows it, both without the blanks (spaces, tabs) around them; names
//    are compared without regard to the letter case of A to Z, as the
//    registry compares value names;
//  - a line without "=" or with an empty name (a blank line, a comment, a
//    heading) holds no setting;
//  - of a name given twice the first line counts, as in the system's own
//    ini files; writing that name drops the later ones;
//  - every line the program does not write (other names, comments) is
//    written again byte for byte.
//
// A value is the text itself, so a hand-written path reads as it stands
// (C:\new\qarn.exe, \\server\tools\qarn.exe). Only what could not stand in
// one line, or would read otherwise, is written as \x and two hex digits:
//   \x0D \x0A \x00   CR, LF, NUL anywhere;
//   \x20 \x09        a space or tab at either end (blanks there are trimmed);
//   \x7C             "|" inside an entry of a list (it parts the entries);
//   \x5C             a "\" that, written plainly, would begin one of these.
// No other "\" is read as an escape. A list (the recent folders) is its
// entries parted by "|" (no path holds one), empty entries left out as the
// registry leaves them out of a REG_MULTI_SZ value; a number is decimal.
// Bytes that are not UTF-8 are kept as they are, both ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string_view Bytes);

  // The value of Name, or nothing when no line gives it.
  std::optional<std::string> Text(std::string_view Name) const;
  // Empty when no line gives it.
  std::vector<std::string> List(std::string_view Name) const;
  // Nothing when no line gives it or its value is not a number from 0 to
  // 4294967295 (a DWORD's range).
  std::optional<unsigned> Number(std::string_view Name) const;

  // A name not given yet gets a line at the end.
  void SetText(std::string_view Name, std::string_view Value);
  void SetList(std::string_view Name, const std::vector<std::string>& List);
  void SetNumber(std::string_view Name, unsigned Number);

  // The file's bytes: every line ended by CR LF (Notepad before Windows 10
  // 1809 shows bare LFs as one line), the byte order mark if it had one.
  std::string Bytes() const;

 private:
  struct Line {
    std::string Bytes;  // as read, or as written for its setting
    std::string Name;   // empty: no setting
    std::string Value;  // the escaped form, trimmed
  };
  const Line* Find(std::string_view Name) const;
  void Set(std::string_view Name, std::string Escaped);

  std::vector<Line> lines_;
  bool byteOrderMark_ = false;
};

// A value as written in a line and read back (the escapes above).
std::string EscapedIniValue(std::string_view Value, bool InList);
std::string UnescapedIniValue(std::string_view Written);

}  // namespace tolvane
