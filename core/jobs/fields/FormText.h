// Texts the main window builds. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

// The red log line of a pipe error: "ShellPipe error " + Number in upper-case
// hexadecimal (a negative number as its 32-bit two's complement) + " in " + Source.
std::string PipeErrorText(int32_t Number, const std::string& Source);

// The red log line of a finished child: the time of day followed by " complete.".
std::string CompleteText(const std::string& TimeOfDay);

// The application name that addresses the settings entry: the executable's
// file name without directory and extension ("C:\x\Tolvane.exe" -> "Tolvane").
std::string ApplicationName(const std::string& ModulePath);

}  // namespace tolvane
