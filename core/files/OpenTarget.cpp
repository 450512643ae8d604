#include "core/files/OpenTarget.h"

#include "core/files/FileNames.h"

namespace tolvane {

// Looks only at the end of the text, so a full path works as well as a bare name. It never answers
// Folder.
OpenKind KindOfFile(const std::string& FileName) {
  if (EndsWithIgnoringCase(FileName, ".qb")) return OpenKind::CompiledScript;
  if (EndsWithIgnoringCase(FileName, ".txt")) return OpenKind::TextScript;
  if (EndsWithIgnoringCase(FileName, ".prx")) return OpenKind::Archive;
  return OpenKind::Other;
}

OpenTarget TargetOf(const std::string& FullPath, bool IsFolder) {
  OpenTarget target;
  if (IsFolder) {
    target.Kind = OpenKind::Folder;
    target.Folder = FullPath;
    return target;
  }
  // Either kind of slash separates. Without one the whole path is the file and its folder is the
  // current one, ".".
  const std::size_t slash = FullPath.find_last_of("\\/");
  target.File = slash == std::string::npos ? FullPath : FullPath.substr(slash + 1);
  target.Kind = KindOfFile(target.File);
  if (slash == std::string::npos) {
    target.Folder = ".";
  } else {
    target.Folder = FullPath.substr(0, slash);
    // A drive's root keeps its backslash: "C:" alone is the drive's current folder.
    if (target.Folder.size() == 2 && target.Folder[1] == ':') target.Folder += '\\';
    // A file directly under the root, such as "\a.qb", leaves nothing before its slash.
    if (target.Folder.empty()) target.Folder = "\\";
  }
  return target;
}

std::string FolderCaption(const std::string& Title, const std::string& Folder) { return Title + " - " + Folder; }

std::string MissingPathText(const std::string& FullPath) {
  // Nothing exists to be looked at, so the extension alone decides the word: "C:\x.qb" is called a
  // file, "C:\x" a folder.
  const char* what = KindOfFile(FullPath) == OpenKind::Other ? "folder" : "file";
  return std::string("The ") + what + " \"" + FullPath + "\" does not exist. The folder was not changed.";
}

std::string UnreadableFolderText(const std::string& Folder, const std::string& Reason) {
  return "The folder \"" + Folder + "\" cannot be read: " + Reason + " The folder was not changed.";
}

std::string UnusableFileText(const std::string& FullPath) {
  return "\"" + FullPath +
         "\" is not a folder, a script (.qb, .txt) or an archive (.prx), so Tolvane cannot open it. The folder was "
         "not changed.";
}

std::string BusyText() {
  return "A job is running in the current folder. The folder can be changed once it has finished.";
}

std::string SeveralDroppedText() { return "Drop one folder or one file at a time. The folder was not changed."; }

}  // namespace tolvane
