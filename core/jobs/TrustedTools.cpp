#include "core/jobs/TrustedTools.h"

#include <algorithm>

#include "base/Base.h"
#include "core/files/FileRules.h"

namespace tolvane {

namespace {

constexpr std::size_t kShaDigits = 64;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Lowered(std::string Text) {
  for (char& c : Text) c = FoldAscii(c);
  return Text;
}

std::u16string PathKey(const std::string& Path) { return Folded(utf8::ToUtf16(Path)); }

// "qarn.exe in C:\Downloads\mod": the tool's file name and its folder.
std::string ToolInFolder(const std::string& Path) {
  const std::size_t last = Path.find_last_of("\\/");
  if (last == std::string::npos) return Path;
  // A drive's root keeps its backslash: "C:\".
  const std::string folder = Path.substr(0, last == 2 && Path[1] == ':' ? last + 1 : last);
  return Path.substr(last + 1) + " in " + folder;
}

}  // namespace

bool IsSha256Text(const std::string& Text) {
  return Text.size() == kShaDigits && std::all_of(Text.begin(), Text.end(), IsHexDigit);
}

TrustedTools TrustedTools::FromStored(const std::vector<std::string>& Stored) {
  TrustedTools tools;
  // Added oldest first, so that each newer entry of a path replaces the older.
  for (auto entry = Stored.rbegin(); entry != Stored.rend(); ++entry) {
    if (entry->size() < kShaDigits + 2 || (*entry)[kShaDigits] != ' ') continue;
    const std::string sha = entry->substr(0, kShaDigits);
    if (!IsSha256Text(sha)) continue;
    tools.Add(entry->substr(kShaDigits + 1), sha);
  }
  return tools;
}

std::vector<std::string> TrustedTools::Stored() const {
  std::vector<std::string> stored;
  for (const TrustedTool& tool : entries_) stored.push_back(tool.Sha256 + " " + tool.Path);
  return stored;
}

bool TrustedTools::TrustsBytes(const std::string& Sha256) const {
  if (!IsSha256Text(Sha256)) return false;
  const std::string sha = Lowered(Sha256);
  return std::any_of(entries_.begin(), entries_.end(), [&](const TrustedTool& Tool) { return Tool.Sha256 == sha; });
}

void TrustedTools::Add(const std::string& Path, const std::string& Sha256) {
  if (Path.empty() || !IsSha256Text(Sha256)) return;
  const std::u16string key = PathKey(Path);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const TrustedTool& Tool) { return PathKey(Tool.Path) == key; }),
                 entries_.end());
  entries_.insert(entries_.begin(), TrustedTool{Lowered(Sha256), Path});
  if (entries_.size() > kMostKept) entries_.resize(kMostKept);
}

std::string FolderToolQuestion(const std::string& Path) {
  return ToolInFolder(Path) + " came with this folder. Run it as the script tool?";
}

std::string FolderToolRefusedLine(const std::string& Path) {
  return ToolInFolder(Path) + " came with this folder and was not allowed to run. Nothing was run.";
}

std::string FolderToolNotAskedLine(const std::string& Path) {
  return ToolInFolder(Path) + " came with this folder and was not run: the next job you start asks whether to run it.";
}

}  // namespace tolvane
