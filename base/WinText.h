// UTF-8 strings of the program to and from the system's UTF-16 (Utf8.h).
#pragma once

#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace tolvane {

inline std::wstring Widen(std::string_view Text) {
  const std::u16string wide = utf8::ToUtf16(Text);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Narrow(std::wstring_view Text) {
  return utf8::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(Text.data()), Text.size()));
}

}  // namespace tolvane
