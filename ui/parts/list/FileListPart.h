// FileListPart: the script file list and the folder it lists.
//
// It owns the heading listHeading, the list fileList, the option buttons qbOption
// (".qb for Decompile") and txtOption (".txt for Compile"), refreshButton
// "Refresh", the listed files' own names (the entry's text is the name
// shown, DisplayName), and the folder choice: File > Open Folder, File > Recent Folders, a folder or file
// dropped on the window, the program's argument. The chosen folder becomes the process's current
// directory, which the listing and the jobs work in, and its leftovers of an
// earlier run are removed when it opens.
//
// The filter line filterField above the list (Edit > Filter the List,
// Ctrl+L) keeps the entries whose name shown contains its text, letter case
// ignored (NameFilter.h), at each keystroke; filterCount beside it says how
// many of how many are listed ("12 of 40,000"). What is listed is what the
// batch items run. The pick stays while its file is listed.
//
// The list follows the folder (FolderWatch.h): a file made, deleted or
// renamed by any program shows or goes with the next gather of the watch's
// changes, put in its place in the list's order (ListedNames.h) with the pick
// and the scroll position kept, one update of the list for each gather. A
// change costs a look at that file, a binary search and one insertion, not a
// reading of the folder: 17 ms in a folder of 40,000 scripts under Wine
// (mostly the look, which Wine matches against the whole folder) against
// 274 ms for Refresh (bench_file_list). A folder whose changes the system
// does not report stays as read until Refresh.
//
// What it needs of the rest of the window comes through its Wiring: the job
// pages (a pick fills their name fields, an option shows its page, a
// double-click runs the page's job), whether the folder is locked by a job,
// the window's message box and caption.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileRules.h"
#include "services/SystemServices.h"

namespace tolvane {

class FileListPart {
 public:
  struct Wiring {
    // While a job's child runs in the current folder, it stays as it is.
    std::function<bool()> FolderLocked;
    // A message in the window's box (put off while the pipe ticks).
    std::function<void(const std::string& Text)> ShowMessage;
    // The folder just entered, for the caption.
    std::function<void(const std::string& Folder)> ShowFolder;
    // The folder it left, once another is current (before its target is picked).
    std::function<void(const std::string& OldFolder)> FolderLeft;
    // The job page 1 to 4 (Exe, Decompile, Compile, UnPack) on show.
    std::function<void(int Page)> ShowPage;
    // The list has been read (the batch items follow its contents).
    std::function<void()> ListRead;
    // A script picked in the list, or by a drop or the argument: its file
    // fills the name fields of the option's page.
    std::function<void(const std::string& File)> ScriptPicked;
    // An archive dropped or given: its name goes to the UnPack page.
    std::function<void(const std::string& File)> ArchivePicked;
    // A double-click on an entry (or Enter in the list), once it is picked:
    // the job of the page on show.
    std::function<void()> RunPageJob;
    // A folder opened (by the argument, the picker, a drop, the recent
    // folders), as it became current. May be empty.
    std::function<void(const std::string& Folder)> FolderOpened;
    // The current folder's changes as the watch told them (after the list
    // has taken them).
    std::function<void(const FolderReport& Report)> FolderChanged;
  };

  FileListPart() = default;
  FileListPart(const FileListPart&) = delete;
  FileListPart& operator=(const FileListPart&) = delete;

  // After the window's controls are made from the layout table.
  void Attach(HWND Window, Wiring Wires);

  // Start-up: the folder of the program's argument (a folder, or a script's
  // or archive's) entered, and what it names to pick once the window shows;
  // nothing and the message when that cannot be done, nothing and no message
  // without an argument. Either way the current folder's leftovers go.
  std::optional<OpenTarget> EnterStartFolder(const std::string& Path, std::string& Problem);
  // Start-up's first listing, of the option selected, on its page; the
  // watch of the folder begins.
  void ReadFirst();
  // Whether the current folder's changes are followed.
  bool Watching() const { return watch_.Watching(); }
  // Picks the target's file (a script in the list, an archive on its page)
  // and shows the page of its job; Relist: the new folder's files first.
  void PickTarget(const OpenTarget& Target, bool Relist);

  // The folder's files of the option chosen, read again.
  void Read();
  // The same, the list scrolled as it was and the pick kept while its file
  // is still there (Refresh, and the end of a job, which may write scripts).
  void Refresh();
  // The file of the list's entry at Index, or "" when there is none.
  std::string FileAt(int Index) const;
  // The file of the picked entry, or "" when none is picked.
  std::string PickedFile() const;
  // The .qb files the list shows, by their own names, in its order: what a
  // Pack packs. Under ".txt for Compile" the folder's .qb files whose names
  // the filter keeps.
  std::vector<std::string> ListedScripts();

  // Selecting by code or by a click runs the option's handler when the
  // selection changes, and only then, so tab strip and option buttons can
  // select each other. Id: ctl::qbOption or ctl::txtOption.
  void SelectOption(int Id);
  bool IsOptionSelected(int Id) const;

  // Selects the entry of the file FileName (as the folder spells it) as a
  // click would, and fills the name fields from it (a name in the log's
  // Contents table, for one).
  void PickScript(const std::string& FileName);

  void OnRefreshClicked() { Refresh(); }
  void OnListClicked();
  void OnListDoubleClicked();
  void OnOpenFolderClicked();
  void OnFilesDropped(HDROP Drop);
  // Opens Path (a folder, or a file in one) as Open Folder does, for a
  // caller that shows why not itself (File > Recent Folders): the message,
  // "" when it opened. While a job runs the folder stays, and that is said
  // here ("" too).
  std::string Open(const std::string& Path);

  // The filter line's text changed: the list keeps what matches it.
  void OnFilterChanged();
  // Edit > Filter the List (Ctrl+L): the filter line, its text selected.
  void OnFilterListClicked();
  // Esc in the filter line clears it (true); when it is empty, or Esc is
  // pressed elsewhere, it stays the window's (false).
  bool OnFilterEscape(HWND Target);

 private:
  HWND List() const;
  void OnQbOptionChosen();
  void OnTxtOptionChosen();
  // False when the names read are those the list shows: nothing changed.
  bool Load(const std::string& Directory, const std::string& Pattern);
  // The list box filled again with the files the filter keeps (all of them
  // while it is empty), Picked (a file of the listing, or "") picked while it is listed.
  void ShowFiltered(const std::string& Picked);
  void ShowCount(std::size_t Listed);
  bool Filtering() const;
  void KeepFilterCurrent();
  const char* Pattern() const;
  void Watch();
  void OnFolderChanged(const FolderReport& Report);
  int ListedAt(const std::string& FileName) const;
  void OpenPath(const std::string& Path);
  std::optional<OpenTarget> StartIn(const std::string& Path, std::string& Problem);
  std::string EnterFolder(const std::string& Folder);
  bool Locked() const { return wires_.FolderLocked && wires_.FolderLocked(); }

  HWND window_ = nullptr;
  Wiring wires_;
  ListedNames listedFiles_;  // every file of the listing, in the list's order
  // While the filter holds a text: the listing's entries it keeps, in order
  // (entry i of the list is listedFiles_.At(shown_[i])).
  std::vector<std::size_t> shown_;
  bool shownFiltered_ = false;  // the list shows shown_ (the filter's text may have changed since)
  NameFilter filter_;           // over the names the listing shows
  bool filterCurrent_ = false;  // filter_ has the listing's names as they are now
  FolderWatch watch_;
  std::string watchedFolder_;
};

}  // namespace tolvane
