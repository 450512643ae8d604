#include "core/input/InputWaits.h"

#include <algorithm>

namespace tolvane {

void InputWaits::Output(std::uint32_t Job, std::string_view Bytes, std::uint64_t NowMs) {
  if (Bytes.empty()) return;
  Forget(Job);
  const char last = Bytes.back();
  // The newest output is the latest: appending keeps open_ in order of Since.
  if (last != '\n' && last != '\r') open_.push_back({Job, NowMs, false});
}

std::vector<std::uint32_t> InputWaits::Look(std::uint64_t NowMs) {
  std::vector<std::uint32_t> began;
  for (Tool& tool : open_) {
    if (tool.Waiting || NowMs - tool.Since < kSilenceMs) continue;
    tool.Waiting = true;
    began.push_back(tool.Job);
  }
  return began;
}

std::uint32_t InputWaits::First() const {
  for (const Tool& tool : open_)
    if (tool.Waiting) return tool.Job;
  return 0;
}

void InputWaits::Forget(std::uint32_t Job) {
  open_.erase(std::remove_if(open_.begin(), open_.end(), [&](const Tool& tool) { return tool.Job == Job; }),
              open_.end());
}

std::string InputWaits::StatusText(const std::string& Name) {
  return " " + Name + " waits for input: type the answer in the Input line (Ctrl+Z ends its input).";
}

std::string InputWaits::WaitingLine(const std::string& Time, const std::string& Name) {
  return Time + " " + Name + " is waiting for input:";
}

std::string InputWaits::AnsweredLine(const std::string& Time, const std::string& Name) {
  return Time + " " + Name + " is answered:";
}

std::string InputWaits::Caption(const std::string& Name) { return Name.empty() ? "Input:" : "Input (" + Name + "):"; }

}  // namespace tolvane
