// ListedNames: the file list's files' own names, in the list's order.
//
// The order is the names' with ASCII letters folded (then byte by byte, so
// two names differing only in case keep one order): a file that appears
// later goes where a fresh reading of the folder puts it, and the folder
// watch adds or removes one name at its place (a binary search) instead of
// reading 40,000 names again. Entry i of the list is At(i).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

// Whether A comes before B in the list (the order above).
bool ListsBefore(const std::string& A, const std::string& B);

class ListedNames {
 public:
  // The names of a fresh reading, in any order; they are sorted. False when
  // they are the names listed already (a Refresh that finds the folder as
  // it was leaves the list box alone).
  bool Assign(std::vector<std::string> Names);
  void Clear() { names_.clear(); }

  // The entry of the name, compared exactly; -1 when it is not listed.
  int Find(const std::string& Name) const;
  // Where Name was put (its entry), or -1 when it was already listed.
  int Insert(const std::string& Name);
  // The entry Name had, or -1 when it was not listed.
  int Remove(const std::string& Name);

  const std::string& At(std::size_t Index) const { return names_[Index]; }
  std::size_t Count() const { return names_.size(); }

 private:
  std::vector<std::string> names_;
};

}  // namespace tolvane
