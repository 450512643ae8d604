// JobPagesPart: the tab strip jobTabs and its five captionless pages
// (exePage "Exe", decompilePage "Decompile", compilePage "Compile", unpackPage "UnPack",
// packPage "Pack"), the Decompile option decompileOption, and the name fields a pick
// fills: "qb file name" qbNameField with "txt file name" txtNameField following it
// (FollowingField.h), compileNameField on the Compile page, the archive archiveField on the
// UnPack page; and the archive a Pack makes, packArchiveField, which packs
// the UnPack page's archive while it is empty.
//
// The job buttons, Browse... and the kill button lie on the pages, but what
// they do belongs to the jobs, which the window runs; the part only knows
// which button is each page's (Enter in a page's field, a double-click in
// the list). What it needs of the rest comes through its Wiring.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/jobs/JobRules.h"

namespace tolvane {

class JobPagesPart {
 public:
  struct Wiring {
    // The page 2 (Decompile) or 3 (Compile) on show selects its option of
    // the file list: ctl::qbOption or ctl::txtOption.
    std::function<void(int OptionId)> SelectOption;
    // Whether the file list's option is ".txt for Compile".
    std::function<bool()> CompileChosen;
    // A job button pressed otherwise than by a click (as its click, when it
    // is enabled).
    std::function<void(int ButtonId)> PressJobButton;
  };

  // The tab strip's pages: Exe, Decompile, Compile, UnPack, Pack.
  static constexpr int kPageCount = 5;

  JobPagesPart() = default;
  JobPagesPart(const JobPagesPart&) = delete;
  JobPagesPart& operator=(const JobPagesPart&) = delete;

  // After the window's controls are made from the layout table: the tabs'
  // captions and the option's choices.
  void Attach(HWND Window, Wiring Wires);

  // Selecting by code runs OnTabChanged when the selection changes, and only
  // then, so tab strip and option buttons can select each other.
  void SelectPage(int Page);  // 1 to 5
  int SelectedPage() const;   // 1 to 5

  // What a picked file fills: compileNameField under ".txt for Compile", else qbNameField,
  // and txtNameField follows it.
  void FillNameFields(const std::string& FileName);
  void SetArchive(const std::string& File);
  void SetPackArchive(const std::string& File);
  // The archive a Pack makes: its field's text, or the UnPack page's when
  // that is empty.
  std::string PackArchive() const;
  // The current folder is another than OldFolder: the script name fields
  // that named a file of it empty (NameField.h: EmptiedByFolderChange).
  void FollowFolder(const std::string& OldFolder);
  // The job of the page on show (the "Exe" page has none).
  void RunPageJob();
  // The button Enter in Field presses: its page's default; 0 for another
  // window.
  int DefaultButtonOf(HWND Field) const;

  void OnTabChanged();
  void OnQbNameChanged();
  void OnTxtNameChanged();

 private:
  HWND Control(int Id) const;

  HWND window_ = nullptr;
  Wiring wires_;
  // "txt file name" follows "qb file name" while the user leaves it alone.
  FollowingField txtName_{".qb", ".txt"};
  // What the last pick put in qbNameField, txtNameField and compileNameField: a field that still
  // reads it was not typed.
  std::string picked_[3];
};

}  // namespace tolvane
