#include "core/jobs/commands/ProgramName.h"

#include "core/files/FileRules.h"

namespace tolvane {

const char* const kProgramExtensions[] = {".com", ".exe", ".bat", ".cmd", ".lnk", ".scr", ".pif", ".cpl",
                                          ".msi", ".ps1", ".vbs", ".js",  ".wsf", ".hta", ".reg", nullptr};

namespace {

const std::string_view kOwnData = "::$DATA";

// Whether Extension is one of List's entries (";" between them).
bool Listed(std::string_view Extension, std::string_view List) {
  while (!List.empty()) {
    const std::size_t end = List.find(';');
    if (SameIgnoringCase(List.substr(0, end), Extension)) return true;
    if (end == std::string_view::npos) break;
    List.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string_view ExtensionOf(std::string_view Path) {
  const std::size_t part = Path.find_last_of("\\/");
  const std::size_t dot = Path.rfind('.');
  if (dot == std::string_view::npos || (part != std::string_view::npos && dot < part)) return {};
  return Path.substr(dot);
}

std::string StartedName(std::string_view Path) {
  for (;;) {
    if (!Path.empty() && (Path.back() == '.' || Path.back() == ' ')) {
      // A part of dots alone ("C:\x\..") is a folder, not a name to trim.
      const std::size_t kept = Path.find_last_not_of(". ");
      if (kept != std::string_view::npos && Path[kept] != '\\' && Path[kept] != '/' && Path[kept] != ':') {
        Path = Path.substr(0, kept + 1);
        continue;
      }
      break;
    }
    if (Path.size() > kOwnData.size() && EndsWithIgnoringCase(Path, kOwnData)) {
      Path.remove_suffix(kOwnData.size());
      continue;
    }
    break;
  }
  return std::string(Path);
}

bool IsProgramName(std::string_view Path, std::string_view PathExt) {
  const std::string name = StartedName(Path);
  // "C:" is a drive's colon; any other names a stream, which only the
  // program that reads it knows how to take.
  if (name.find(':', name.size() > 1 && name[1] == ':' ? 2 : 0) != std::string::npos) return true;
  const std::string_view extension = ExtensionOf(name);
  if (extension.size() < 2) return false;
  for (const char* const* known = kProgramExtensions; *known; ++known)
    if (SameIgnoringCase(extension, *known)) return true;
  return Listed(extension, PathExt);
}

bool IsProgramStart(std::string_view Head) {
  for (const std::string_view start : {"MZ", "\177ELF", "#!"})
    if (Head.substr(0, start.size()) == start) return true;
  return false;
}

}  // namespace tolvane
