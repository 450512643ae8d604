// EditorDialog: Edit > Editor..., the small dialog that holds the command
// that opens a file at a line (EditorCommand.h: %f the file, %l the line).
//
// A drop-down list offers the ready entries: "The system's editor for .txt"
// (an empty command, the default) and the editors found installed
// (EditorLauncher::InstalledEditors); choosing one puts its command into the
// command box, where it can be changed. OK keeps the box's text, Cancel or
// Esc nothing. A modal dialog of the system's (a template made in memory):
// its own loop reads its keys, so Ctrl+C, Ctrl+A and Esc are its box's and
// its own, never the main window's shortcuts, and the main window's timers
// (a running job's output) go on while it is open.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "services/SystemServices.h"

namespace tolvane {

class EditorDialog {
 public:
  // The dialog's controls, by id (tests drive them).
  enum : int { kEntries = 0x201, kCommand = 0x202 };
  static const char kTitle[];        // "Editor"
  static const char kSystemEntry[];  // "The system's editor for .txt"

  // Shows the dialog over Owner with Command in its box; the new command, or
  // nothing when cancelled.
  static std::optional<std::string> Show(HWND Owner, const std::string& Command,
                                         const std::vector<EditorChoice>& Choices);

 private:
  EditorDialog(const std::string& Command, const std::vector<EditorChoice>& Choices)
      : command_(Command), choices_(Choices) {}
  static INT_PTR CALLBACK Proc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);
  void OnInit(HWND Dialog);
  void OnEntryChosen(HWND Dialog);

  std::string command_;
  const std::vector<EditorChoice>& choices_;
};

}  // namespace tolvane
