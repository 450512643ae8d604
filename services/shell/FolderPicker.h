// The system's folder picker, for File > Open Folder.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tolvane {

// Lets the user choose a folder, starting in Start. The folder's full path,
// or nothing when the user cancelled. The common item dialog (Vista on),
// else the older folder browser. Runs its own modal loop on this thread.
std::optional<std::string> PickFolder(HWND Owner, const std::string& Start);

}  // namespace tolvane
