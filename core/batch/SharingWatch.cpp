#include "SharingWatch.h"

#include <array>

namespace tolvane {

namespace {
constexpr std::array<std::string_view, 3> kSigns = {"sharing violation", "being used by another process",
                                                    "lock violation"};
constexpr std::size_t kLongestSign = 29;

char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }
}  // namespace

void SharingWatch::Look(std::string_view Bytes) {
  if (seen_ || Bytes.empty()) return;
  std::string text = tail_;
  for (const char c : Bytes) text += Lower(c);
  for (const std::string_view sign : kSigns) seen_ = seen_ || text.find(sign) != std::string::npos;
  tail_ = text.size() > kLongestSign ? text.substr(text.size() - kLongestSign) : text;
}

}  // namespace tolvane
