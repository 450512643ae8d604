#include "core/batch/SharingWatch.h"

#include <algorithm>
#include <array>

#include "core/files/FileRules.h"

namespace tolvane {

namespace {
constexpr std::array<std::string_view, 3> kSigns = {"sharing violation", "being used by another process",
                                                    "lock violation"};
// What of the bytes seen is kept for a sign split across two reads.
constexpr std::size_t kLongestSign =
    std::max_element(kSigns.begin(), kSigns.end(), [](std::string_view A, std::string_view B) {
      return A.size() < B.size();
    })->size();
}  // namespace

void SharingWatch::Look(std::string_view Bytes) {
  if (seen_ || Bytes.empty()) return;
  std::string text = tail_;
  for (const char c : Bytes) text += FoldAscii(c);
  for (const std::string_view sign : kSigns) seen_ = seen_ || text.find(sign) != std::string::npos;
  tail_ = text.size() > kLongestSign ? text.substr(text.size() - kLongestSign) : text;
}

}  // namespace tolvane
