#include "core/files/ListedNames.h"

#include <algorithm>

#include "core/files/FileNames.h"

namespace tolvane {

// Two names tie only when they are identical. That puts duplicates side by side for std::unique
// and lets one == after lower_bound settle whether a name is listed.
bool ListsBefore(const std::string& A, const std::string& B) {
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up sort after ASCII even where char is signed.
    const auto a = static_cast<unsigned char>(FoldAscii(A[i])), b = static_cast<unsigned char>(FoldAscii(B[i]));
    if (a != b) return a < b;
  }
  if (A.size() != B.size()) return A.size() < B.size();
  return A < B;  // the same but for case: "LEVEL1" before "level1"
}

bool ListedNames::Assign(std::vector<std::string> Names) {
  std::sort(Names.begin(), Names.end(), ListsBefore);
  Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
  if (Names == names_) return false;
  names_ = std::move(Names);
  return true;
}

int ListedNames::Find(const std::string& Name) const {
  const auto at = std::lower_bound(names_.begin(), names_.end(), Name, ListsBefore);
  return at != names_.end() && *at == Name ? static_cast<int>(at - names_.begin()) : -1;
}

int ListedNames::Insert(const std::string& Name) {
  const auto at = std::lower_bound(names_.begin(), names_.end(), Name, ListsBefore);
  if (at != names_.end() && *at == Name) return -1;
  const auto put = names_.insert(at, Name);
  return static_cast<int>(put - names_.begin());
}

int ListedNames::Remove(const std::string& Name) {
  const int at = Find(Name);
  if (at >= 0) names_.erase(names_.begin() + at);
  return at;
}

}  // namespace tolvane
