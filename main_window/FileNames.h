// Names of the script files shown in the file list. Portable: no Windows header.
#pragma once

#include <string>

// The name shown in List1 for a file: an extension of one to four characters
// is dropped together with its dot ("level1.qb" -> "level1"); a longer one,
// or a dot at the very end, leaves the name whole.
std::string DisplayName(const std::string& FileName);

// Whether a bare file name matches a wildcard pattern ('*' any run, '?' any
// one character), letter case ignored. The system's own enumeration also
// matches generated short names ("menu.txtx" as MENU~1.TXT under "*.txt"),
// so every name it yields is checked again with this.
bool MatchesPattern(const std::string& FileName, const std::string& Pattern);

// Directory and pattern joined for the enumeration: a "\" is put between them
// unless the directory already ends with one.
std::string ListingSpec(const std::string& Directory, const std::string& Pattern);
