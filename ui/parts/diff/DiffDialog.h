// DiffDialog: "Differences", the resizable dialog that shows what differs
// between a user's text and the text a Decompile made, side by side
// (DiffView), before the replace question is answered. F7 and Shift+F7 (and
// its buttons) go to the next and the previous change; the line under the
// texts counts them ("Change 2 of 3"); Close or Esc go back to the question.
//
// A dialog of the system's, made from a template in memory, run by a loop of
// its own (the owner disabled meanwhile, as under a modal dialog) that takes
// F7 whichever of its controls has the focus.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "DiffView.h"
#include "TextDiff.h"

namespace tolvane {

// The two texts to compare.
struct DiffFiles {
  std::string Existing;      // the user's text, its file's full path
  std::string Decompiled;    // the decompiled text's file (a job's temporary), full path
  std::string ExistingName;  // as the question names it: "level1.txt"
  std::string SourceName;    // the script it is made from: "level1.qb"
};

class DiffDialog {
 public:
  static const char kTitle[];  // "Differences"
  // The dialog's controls, by id (tests read them).
  enum : int { kView = 0x301, kLeftHeading, kRightHeading, kChangeText, kPrevious, kNext };

  // Shows the differences of Files over Owner until the user closes it.
  static void Show(HWND Owner, const DiffFiles& Files);

 private:
  explicit DiffDialog(const DiffFiles& Files) : files_(Files) {}
  static INT_PTR CALLBACK Proc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);
  void OnInit(HWND Dialog);
  void OnSize();
  void OnNextClicked();
  void OnPreviousClicked();
  void ShowChangeText();
  void Close() { done_ = true; }

  const DiffFiles& files_;
  HWND dialog_ = nullptr;
  HFONT fixedFont_ = nullptr;
  std::unique_ptr<TextDiff> diff_;
  std::unique_ptr<DiffView> view_;
  std::string unread_;  // why the texts could not be read, if so
  bool done_ = false;
};

}  // namespace tolvane
