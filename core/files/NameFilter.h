// NameFilter: which of the listed names the filter line keeps. Portable: no
// Windows header.
//
// A name is kept when it contains the filter's text, letter case ignored
// (TextFold.h); an empty text keeps every name. The names are folded once,
// when they are set, so a keystroke costs one search per name; the window's
// whole update of a keystroke over 40,000 names took at most 64 ms under
// Wine (bench_file_list), nearly all of it the list box filled again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

class NameFilter {
 public:
  // The names (UTF-8) in the order they are listed.
  void SetNames(const std::vector<std::string>& Names);
  std::size_t Count() const { return folded_.size(); }

  // The indexes of the names that contain Text (UTF-8), in order.
  std::vector<std::size_t> Matching(const std::string& Text) const;

 private:
  std::vector<std::u16string> folded_;
};

// "12 of 40,000": how many of how many names are listed.
std::string ListedCountText(std::size_t Listed, std::size_t Total);
// 40000 as "40,000".
std::string WithThousands(unsigned long long Number);

}  // namespace tolvane
