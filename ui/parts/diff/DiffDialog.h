// DiffDialog: "Differences", the resizable dialog that shows what differs
// between a user's text and the text a Decompile made, side by side
// (DiffView), before the replace question is answered. F7 and Shift+F7 (and
// its buttons) go to the next and the previous change; the line under the
// texts counts them ("Change 2 of 3"); Close or Esc go back to the question.
//
// Opened from a batch's question it lists the files whose texts differ, each
// with its count of changes ("level2.txt (3 changes)"); the one selected is
// shown. F7 at a file's last change goes on to the first change of the next
// file that has one (Shift+F7 at its first, back to the previous file's
// last): one pass of F7 goes through the whole batch.
//
// A dialog of the system's, made from a template in memory, run by a loop of
// its own (the owner disabled meanwhile, as under a modal dialog) that takes
// F7 whichever of its controls has the focus.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/parts/diff/DiffView.h"
#include "core/diff/TextDiff.h"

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
  enum : int { kView = 0x301, kLeftHeading, kRightHeading, kChangeText, kPrevious, kNext, kFiles };

  // Shows the differences of Files over Owner until the user closes it.
  static void Show(HWND Owner, const DiffFiles& Files);
  // The same for a batch's texts, with the list of them (kFiles), the first selected.
  static void ShowList(HWND Owner, const std::vector<DiffFiles>& Files);

 private:
  DiffDialog(const std::vector<DiffFiles>& Files, bool Listed) : files_(Files), listed_(Listed) {}
  static void Run(HWND Owner, const std::vector<DiffFiles>& Files, bool Listed);
  static INT_PTR CALLBACK Proc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);
  void OnInit(HWND Dialog);
  void OnSize();
  void OnFilesSelChange();
  void OnNextClicked();
  void OnPreviousClicked();
  // Reads and compares file Index of files_ (its texts, or why they could not be read).
  void Load(std::size_t Index);
  // Another file that has changes, after (or before) the one shown; none: files_.size().
  std::size_t NextWithChanges(bool Forward) const;
  void ShowFile(std::size_t Index);
  void ShowChangeText();
  void Close() { done_ = true; }

  const std::vector<DiffFiles>& files_;
  bool listed_;
  HWND dialog_ = nullptr;
  HFONT fixedFont_ = nullptr;
  std::size_t shown_ = 0;             // the file shown
  std::vector<std::size_t> changes_;  // each file's count of changes
  std::unique_ptr<TextDiff> diff_;
  std::unique_ptr<DiffView> view_;
  std::string unread_;  // why the texts could not be read, if so
  bool done_ = false;
};

}  // namespace tolvane
