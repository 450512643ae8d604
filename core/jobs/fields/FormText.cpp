#include "core/jobs/fields/FormText.h"

namespace tolvane {

std::string PipeErrorText(int32_t Number, const std::string& Source) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint32_t value = static_cast<uint32_t>(Number);
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "ShellPipe error " + hex + " in " + Source;
}

std::string CompleteText(const std::string& TimeOfDay) { return TimeOfDay + " complete."; }

std::string ApplicationName(const std::string& ModulePath) {
  const std::size_t slash = ModulePath.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? ModulePath : ModulePath.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace tolvane
