// What a path given to the window opens: the program's argument, a dropped
// item, or the folder picker's answer. Portable: no Windows header.
//
// A folder becomes the current folder. A script file (.qb or .txt) or an
// archive (.prx) opens its folder and is picked: a script as a click in the
// list would pick it, an archive into the Unpack page's name field.
#pragma once

#include <string>

namespace tolvane {

enum class OpenKind {
  Folder,
  CompiledScript,  // .qb
  TextScript,      // .txt
  Archive,         // .prx
  Other,           // a file the window has no use for
};

struct OpenTarget {
  OpenKind Kind = OpenKind::Other;
  std::string Folder;  // the folder to make current, full path
  std::string File;    // the file to pick, without folder; empty for a folder
};

// The kind of a file by its extension, letter case ignored.
OpenKind KindOfFile(const std::string& FileName);

// FullPath names an existing folder (IsFolder) or file, by full path.
OpenTarget TargetOf(const std::string& FullPath, bool IsFolder);

// "Tolvane - <folder>": the window's caption once a folder has been opened.
std::string FolderCaption(const std::string& Title, const std::string& Folder);

// Message box texts.
std::string MissingPathText(const std::string& FullPath);  // nothing of that name
std::string UnreadableFolderText(const std::string& Folder, const std::string& Reason);
std::string UnusableFileText(const std::string& FullPath);  // neither a folder nor a script or archive
std::string BusyText();                                     // a job runs in the current folder
std::string SeveralDroppedText();

}  // namespace tolvane
