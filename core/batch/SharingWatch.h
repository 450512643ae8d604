// SharingWatch: whether a job failed because another process held a file it
// needed, as happens when a tool that keeps a file of its own open (a lock,
// a shared index) runs twice at once. Portable: no Windows header.
//
// Signs: the tool's exit code or a file error of the job's own is the
// system's sharing or lock violation (32, 33), or the tool's output names one
// ("sharing violation", "being used by another process", any case).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

class SharingWatch {
 public:
  static bool IsSharingError(std::uint32_t Code) { return Code == 32 || Code == 33; }

  // More of the tool's output, as it came (a sign may span two reads).
  void Look(std::string_view Bytes);
  // A code the job ended with or met (an exit code, a system error).
  void Code(std::uint32_t Code) { seen_ = seen_ || IsSharingError(Code); }
  bool Seen() const { return seen_; }

 private:
  std::string tail_;  // the end of the last read, lower case
  bool seen_ = false;
};

}  // namespace tolvane
