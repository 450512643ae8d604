#pragma once
// Which entries of the process list the process killer picks, kept free of
// Windows headers so the rule is tested natively.

#include <cstdint>
#include <string>
#include <string_view>

// True when `reportedName` (the executable name as the process list reports
// it) begins with `wantedName`, both compared in lower case. An empty wanted
// name matches nothing. The wanted name is used as given: a directory part in
// it is not removed.
bool ExeNameMatches(std::string_view reportedName, std::string_view wantedName);

// One pass over a process list: the caller offers every entry in list order,
// kills each entry for which Offer says true (if it kills at all), and reads
// the lowest matching id at the end.
class ProcessSearch {
 public:
  ProcessSearch(std::uint32_t ownProcessId, std::string wantedName);

  // Whether this entry matches. The program's own entry never does.
  bool Offer(std::uint32_t processId, std::string_view reportedName);

  // The lowest matching id so far, or 0.
  std::int32_t Result() const { return result_; }

 private:
  std::uint32_t ownProcessId_;
  std::string wantedName_;
  std::int32_t result_ = 0;
};
