// Paths the program and its tests ask the system for, as UTF-8.
#pragma once

#include <string>

namespace tolvane {

// This program's executable, by full path.
std::string ModulePath();
// The folder of this program's executable, without a trailing backslash.
std::string ModuleDirectory();
// The system folder (System32), without a trailing backslash; empty when
// the system does not say.
std::string SystemDirectory();
// The Windows folder, without a trailing backslash; empty when the system
// does not say.
std::string WindowsDirectory();
// The process's current directory, without a trailing backslash (but a
// drive's root keeps its own); empty when the system does not say.
std::string CurrentDirectory();
// Path made absolute against the current directory (GetFullPathName); empty
// when it cannot be.
std::string FullPath(const std::string& Path);
// Whether Path names an existing file (not a folder).
bool IsFile(const std::string& Path);
bool IsFile(const std::wstring& Path);
// The value of the environment variable Name (PATH, PATHEXT); empty when it
// is not set.
std::string EnvironmentVariable(const char* Name);
// The 8.3 short form of an existing file's or folder's path
// (GetShortPathName); the path itself where the volume keeps no short names;
// empty when it cannot be had.
std::string ShortPath(const std::string& Path);

}  // namespace tolvane
