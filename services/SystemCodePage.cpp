#include "services/SystemCodePage.h"

#include <climits>

#include "base/Base.h"

namespace tolvane {

namespace {
UINT SystemAnsiCodePage() {
  DWORD codePage = 0;
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(WCHAR)) &&
      codePage != 0)
    return codePage;
  return GetACP();
}
}  // namespace

SystemCodePage::SystemCodePage() : codePage_(SystemAnsiCodePage()) {}

bool SystemCodePage::IsLeadByte(unsigned char Byte) const { return IsDBCSLeadByteEx(codePage_, Byte) != FALSE; }

std::string SystemCodePage::ToUtf8(std::string_view Bytes) const {
  if (Bytes.empty()) return {};
  // One line of output at most; a line of more than INT_MAX / 2 bytes (1 GiB)
  // is converted in halves, cut at a character boundary.
  if (Bytes.size() > INT_MAX / 2) {
    std::size_t half = Bytes.size() / 2;
    std::size_t i = 0;  // the half at a character boundary
    while (i < half) i += IsLeadByte(static_cast<unsigned char>(Bytes[i])) ? 2 : 1;
    return ToUtf8(Bytes.substr(0, i)) + ToUtf8(Bytes.substr(i));
  }
  const int size = static_cast<int>(Bytes.size());
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  const int n = MultiByteToWideChar(codePage_, 0, Bytes.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return Narrow(wide);
}

}  // namespace tolvane
