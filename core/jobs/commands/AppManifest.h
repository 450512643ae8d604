// What a program's application manifest says about the code page in which it
// reads its command line. Portable: no Windows header.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

namespace manifest {

// The namespace of the activeCodePage setting.
inline constexpr std::string_view kWindowsSettings2019 = "http://schemas.microsoft.com/SMI/2019/WindowsSettings";

// The text of the manifest's activeCodePage setting, blanks trimmed ("UTF-8",
// "Legacy", ...), or nothing when the manifest makes no such setting.
// Manifest is the manifest resource as stored: UTF-8 (a byte order mark
// allowed) or UTF-16 with a byte order mark.
//
// Only a setting where the system's loader reads it counts: an element
// activeCodePage in the 2019 windowsSettings namespace, directly inside
// windowsSettings inside application (both of urn:schemas-microsoft-com:asm.v3),
// whatever prefixes the manifest uses for them; comments, processing
// instructions and CDATA sections are skipped. Reading less than the loader
// does only ever makes a program look like one that reads the system's code
// page, the safe side.
std::optional<std::string> ActiveCodePage(std::string_view Manifest);

}  // namespace manifest

}  // namespace tolvane
