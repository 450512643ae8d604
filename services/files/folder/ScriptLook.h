// How the list and Compile on Save look at a file in the folder: whether it
// is one the list shows, and a saved script as it is now (SaveSettler.h
// leaves the look at the file to its caller).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/files/FileRules.h"

namespace tolvane {

// A file the list shows: not a folder, hidden, a system file or a device.
bool IsOrdinaryFile(DWORD Attributes);

// File's size and last write now; none when it cannot be read.
std::optional<FileStamp> StampOfFile(const std::string& File);

// The script File (a .txt) in the current folder as it is now: gone (or no
// ordinary script), busy while a writer still holds it, else its stamp. Its
// writer has closed it when it opens for reading with writers shut out.
SaveSettler::Look LookAtScript(const std::string& File);

}  // namespace tolvane
