#include "core/log/ProblemList.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "base/Base.h"
#include "core/files/FileRules.h"

namespace tolvane {

namespace {

// A path as the file system compares it: letter case ignored.
std::u16string FileKey(const std::string& Path) { return Folded(utf8::ToUtf16(Path)); }

// The list's order; equal ones keep the order they came in.
bool Before(const Problem& A, const Problem& B) {
  const std::u16string a = FileKey(A.Path), b = FileKey(B.Path);
  return std::tie(a, A.Line, A.Column) < std::tie(b, B.Line, B.Column);
}

}  // namespace

void ProblemList::Clear() {
  problems_.clear();
  current_.reset();
}

void ProblemList::AddJob(const LogErrors& Errors, const LogView& View, std::uint64_t From, const std::string& Job,
                         std::uint64_t To) {
  const std::uint64_t end = std::min(To, View.LinesEnded());
  for (auto at = Errors.From(From); at != Errors.All().end() && at->Number < end; ++at)
    Add({at->Path, at->Where.File, at->Where.Line, at->Where.Column, at->Where.Text, Job});
}

void ProblemList::Add(Problem Added) {
  const auto at = std::upper_bound(problems_.begin(), problems_.end(), Added, Before);
  const auto index = static_cast<std::size_t>(at - problems_.begin());
  problems_.insert(at, std::move(Added));
  if (current_ && index <= *current_) ++*current_;
}

std::size_t ProblemList::FileCount() const {
  std::set<std::u16string> files;
  for (const Problem& problem : problems_) files.insert(FileKey(problem.Path));
  return files.size();
}

std::optional<std::size_t> ProblemList::Next() {
  const std::size_t next = current_ ? *current_ + 1 : 0;
  if (next >= problems_.size()) return std::nullopt;
  return current_ = next;
}

std::optional<std::size_t> ProblemList::Previous() {
  if (!current_ || *current_ == 0) return std::nullopt;
  return current_ = *current_ - 1;
}

std::string FailedProblemsStatus(std::size_t Errors, std::size_t Files) {
  return " Failed: " + std::to_string(Errors) + (Errors == 1 ? " error in " : " errors in ") + std::to_string(Files) +
         (Files == 1 ? " file." : " files.");
}

}  // namespace tolvane
