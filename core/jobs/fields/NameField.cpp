#include "core/jobs/fields/NameField.h"

#include "core/files/FileRules.h"

namespace tolvane {

namespace {

// "1" to "9", or one of the superscripts 1, 2, 3 in UTF-8.
bool IsPortDigit(std::string_view Tail) {
  if (Tail.size() == 1) return Tail[0] >= '1' && Tail[0] <= '9';
  return Tail == "\xC2\xB9" || Tail == "\xC2\xB2" || Tail == "\xC2\xB3";
}

}  // namespace

std::string NameAsTyped(const std::string& Text, std::string_view Extension) {
  return EndsWithIgnoringCase(Text, Extension) ? Text.substr(0, Text.size() - Extension.size()) : Text;
}

std::string FieldTextFor(const std::string& Name, std::string_view Extension) {
  return EndsWithIgnoringCase(Name, Extension) ? Name + std::string(Extension) : Name;
}

std::string FieldTextFrom(const std::string& Text, std::string_view From, std::string_view Extension) {
  return FieldTextFor(NameAsTyped(Text, From), Extension);
}

bool IsDeviceName(std::string_view Name) {
  const std::size_t slash = Name.find_last_of("\\/");
  std::string_view base = slash == std::string_view::npos ? Name : Name.substr(slash + 1);
  // "C:nul" is NUL on drive C's current folder: the drive part goes first.
  if (base.size() >= 2 && base[1] == ':') base.remove_prefix(2);
  base = base.substr(0, base.find_first_of(".:"));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (SameIgnoringCase(base, device)) return true;
  if (base.size() < 4) return false;
  const std::string_view stem = base.substr(0, 3);
  return (SameIgnoringCase(stem, "com") || SameIgnoringCase(stem, "lpt")) && IsPortDigit(base.substr(3));
}

std::string DeviceNameRefusal(const std::string& Field, const std::string& Name) {
  return "The " + Field + " \"" + Name +
         "\" is a device name (like CON, NUL, COM1 or LPT1), not a file. Nothing was run.";
}

const char kNoToolRefusal[] = "No tool to run: the tool name (\"Exe\" page) is empty. Nothing was run.";

bool NamesNoProgram(std::string_view ToolField) { return ToolField.find_first_not_of(" \t") == std::string_view::npos; }

bool EmptiedByFolderChange(bool Picked, bool InOldFolder, bool InNewFolder) {
  return InOldFolder && (Picked || !InNewFolder);
}

}  // namespace tolvane
