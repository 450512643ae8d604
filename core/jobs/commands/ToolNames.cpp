#include "core/jobs/commands/ToolNames.h"

#include "core/files/FileRules.h"

namespace tolvane {

namespace toolnames {

namespace {

std::string CodePageName(unsigned CodePage) {
  return CodePage == 65001 ? std::string("UTF-8") : "code page " + std::to_string(CodePage);
}

PassedName Refuse(const std::string& File, unsigned CodePage, const char* Why) {
  PassedName passed;
  passed.Refused = true;
  passed.Refusal = "The file \"" + File + "\" cannot be given to the tool: the tool reads its command line in " +
                   CodePageName(CodePage) + ", which cannot hold this name exactly, and " + Why +
                   ". Nothing was run.\r\n\r\nRename the file, or use a tool that reads Unicode names.";
  return passed;
}

}  // namespace

PassedName PassName(const std::string& Field, const std::string& Suffix, NameUse Use, const NameSystem& System) {
  const std::string file = Field + Suffix;
  if (System.Holds(file)) return PassedName{false, Field, {}};
  if (Use == NameUse::NamesOutput)
    return Refuse(file, System.CodePage(),
                  "the tool names its output after it, so the file's short name would give "
                  "the output a wrong name");
  const std::string shortName = System.ShortName(file);
  if (shortName.empty() || !System.Holds(shortName) || !EndsWithIgnoringCase(shortName, Suffix))
    return Refuse(file, System.CodePage(), "the file has no short (8.3) name to use instead");
  return PassedName{false, shortName.substr(0, shortName.size() - Suffix.size()), {}};
}

std::string ToolPathText(const std::string& ToolText) {
  if (ToolText.size() >= 2 && ToolText.front() == '"' && ToolText.back() == '"')
    return ToolText.substr(1, ToolText.size() - 2);
  return ToolText;
}

std::string ToolNotFoundLine(const std::string& Tool, const std::string& Folder) {
  return Tool + " was not found beside Tolvane.exe, on the PATH or in " + Folder + ". Set the tool on the Exe page.";
}

}  // namespace toolnames

}  // namespace tolvane
