// The time of day as the user's locale writes it ("12:00:03"), which opens
// the log's red lines: the runner's and the window's own.
#pragma once

#include <windows.h>

#include <iterator>
#include <string>

#include "base/WinText.h"

namespace tolvane {

inline std::string TimeOfDay() {
  wchar_t text[128];
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, static_cast<int>(std::size(text)));
  return n > 0 ? Narrow(text) : std::string();
}

}  // namespace tolvane
