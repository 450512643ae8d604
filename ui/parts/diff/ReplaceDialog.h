// ReplaceDialog: the question before a Decompile's text replaces a NAME.txt
// the user has ("level1.txt differs from what level1.qb decompiles to.
// Replace it?"), as the message box asked it (its title, a warning icon,
// Yes and No, No the default), with "Show Differences...", which opens the
// differences dialog (DiffDialog) and comes back to the question, and "Keep
// Mine and Save the Decompiled Text as level1.decompiled.txt".
//
// At a Decompile All's end the one question for every text that differs
// asks the same way; its differences list the files to go through, and its
// Keep Mine and Save puts each decompiled text beside its NAME.txt.
//
// A message box takes no button of its own, so the question is a small
// dialog made from a template in memory; its text is a static of id 0xFFFF
// and its buttons answer IDYES and IDNO, as a box's do. Esc answers No.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/parts/diff/DiffDialog.h"

namespace tolvane {

class ReplaceDialog {
 public:
  // The buttons beside Yes and No, by id (tests press them); also the answer
  // kKeepAndSave.
  enum : int { kShowDifferences = 0x311, kKeepAndSave = 0x312, kIcon = 0x313 };

  // Asks Question over Owner: IDYES, IDNO or kKeepAndSave. SaveAs: the name
  // the decompiled text would be saved as ("level1.decompiled.txt").
  static int Ask(HWND Owner, const std::string& Title, const std::string& Question, const DiffFiles& Files,
                 const std::string& SaveAs);
  // The batch's question about Files, each text beside its NAME.txt for
  // kKeepAndSave ("Keep Mine and Save the Decompiled Texts as
  // NAME.decompiled.txt").
  static int AskForAll(HWND Owner, const std::string& Title, const std::string& Question,
                       const std::vector<DiffFiles>& Files);

 private:
  ReplaceDialog(const std::vector<DiffFiles>& Files, bool Listed) : files_(Files), listed_(Listed) {}
  static int AskWith(HWND Owner, const std::string& Title, const std::string& Question, ReplaceDialog& Dialog,
                     const std::wstring& Keep);
  static INT_PTR CALLBACK Proc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);
  void OnShowDifferencesClicked(HWND Dialog);

  const std::vector<DiffFiles>& files_;
  bool listed_;  // the differences show the list of the files
};

}  // namespace tolvane
