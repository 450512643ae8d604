#include "ProcessMatch.h"

#include <utility>

namespace {
// The process list reports names in the ANSI code page; only ASCII letters
// are folded, so the result does not depend on the C library's locale.
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool ExeNameMatches(std::string_view reportedName, std::string_view wantedName) {
  if (wantedName.empty() || wantedName.size() > reportedName.size()) return false;
  for (std::size_t i = 0; i < wantedName.size(); ++i) {
    if (ToLowerAscii(reportedName[i]) != ToLowerAscii(wantedName[i])) return false;
  }
  return true;
}

ProcessSearch::ProcessSearch(std::uint32_t ownProcessId, std::string wantedName)
    : ownProcessId_(ownProcessId), wantedName_(std::move(wantedName)) {}

bool ProcessSearch::Offer(std::uint32_t processId, std::string_view reportedName) {
  if (processId == ownProcessId_) return false;
  if (!ExeNameMatches(reportedName, wantedName_)) return false;
  const auto id = static_cast<std::int32_t>(processId);
  if (result_ == 0 || id < result_) result_ = id;
  return true;
}
