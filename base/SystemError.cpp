#include "base/SystemError.h"

#include "base/WinText.h"

namespace tolvane {

std::string SystemErrorText(DWORD Error) {
  wchar_t* text = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, Error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::string sentence = n && text ? Narrow(std::wstring_view(text, n)) : std::string();
  // FormatMessageW allocated this buffer, so it is freed here, after Narrow has read it.
  if (text) LocalFree(text);
  while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n' || sentence.back() == ' '))
    sentence.pop_back();
  return sentence;
}

std::string SystemErrorSentence(DWORD Error) {
  std::string sentence = SystemErrorText(Error);
  // Besides informing the user, this keeps back() below from running on an empty string.
  if (sentence.empty()) sentence = "system error " + std::to_string(Error);
  if (sentence.back() != '.') sentence += '.';
  return sentence;
}

}  // namespace tolvane
