// EditorPart: the user's editor and what opens it. Edit > Editor... (the
// dialog, EditorDialog.h, and the setting), Job > Edit Script (Ctrl+E: the
// picked script's NAME.txt in the editor), File > Open Folder in Explorer
// (the current folder, the picked file selected), and the opening of a file
// at a line for the log's links (ErrorLinks.h).
//
// What it needs of the rest of the window comes through its Wiring: the
// picked file, the setting, the window's boxes, and the Decompile that makes
// a .qb pick's NAME.txt when it is missing.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tolvane {

class EditorPart {
 public:
  struct Wiring {
    // The file of the list's picked entry ("" when none is picked).
    std::function<std::string()> PickedFile;
    // The editor's command as kept, and a new one to keep.
    std::function<std::string()> ReadEditor;
    std::function<void(const std::string& Command)> SaveEditor;
    std::function<void(const std::string& Text)> ShowMessage;
    std::function<bool(const std::string& Question)> AskYesNo;
    // Decompile of the .qb file QbFile of the current folder.
    std::function<void(const std::string& QbFile)> Decompile;
  };

  EditorPart() = default;
  EditorPart(const EditorPart&) = delete;
  EditorPart& operator=(const EditorPart&) = delete;

  void Attach(HWND Window, Wiring Wires);

  // Path (a full path) at Line in the user's editor; a message when it
  // cannot be started or refuses the name.
  void Open(const std::string& Path, int Line);

  void OnEditorClicked();
  void OnEditScriptClicked();
  void OnShowInExplorerClicked();

  // The text file Edit Script opens for the list's file Picked: the file
  // itself for a .txt, NAME.txt for NAME.qb.
  static std::string ScriptText(const std::string& Picked);

 private:
  HWND window_ = nullptr;
  Wiring wires_;
};

}  // namespace tolvane
