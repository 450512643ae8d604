#include "core/files/NameFilter.h"

#include "base/Base.h"
#include "core/files/TextFold.h"

namespace tolvane {

void NameFilter::SetNames(const std::vector<std::string>& Names) {
  folded_.clear();
  folded_.reserve(Names.size());
  for (const std::string& name : Names) folded_.push_back(Folded(utf8::ToUtf16(name)));
}

std::vector<std::size_t> NameFilter::Matching(const std::string& Text) const {
  const std::u16string wanted = Folded(utf8::ToUtf16(Text));
  std::vector<std::size_t> kept;
  // An empty text is found in every name, so the final size is known.
  kept.reserve(wanted.empty() ? folded_.size() : 0);
  for (std::size_t i = 0; i < folded_.size(); ++i)
    if (folded_[i].find(wanted) != std::u16string::npos) kept.push_back(i);
  return kept;
}

std::string WithThousands(unsigned long long Number) {
  std::string digits = std::to_string(Number);
  // Works from the right, so earlier commas don't shift later places: 1234567 becomes 1234,567,
  // then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string ListedCountText(std::size_t Listed, std::size_t Total) {
  return WithThousands(Listed) + " of " + WithThousands(Total);
}

}  // namespace tolvane
