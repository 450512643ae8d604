// Paths the program and its tests ask the system for, as UTF-8.
#pragma once

#include <string>

// This program's executable, by full path.
std::string ModulePath();
// The folder of this program's executable, without a trailing backslash.
std::string ModuleDirectory();
// The system folder (System32), without a trailing backslash; empty when
// the system does not say.
std::string SystemDirectory();
