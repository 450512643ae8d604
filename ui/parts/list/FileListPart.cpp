#include "ui/parts/list/FileListPart.h"

#include <algorithm>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/parts/FormControls.h"
#include "services/files/JobFiles.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

void FileListPart::Attach(HWND Window, Wiring Wires) {
  window_ = Window;
  wires_ = std::move(Wires);
}

HWND FileListPart::List() const { return GetDlgItem(window_, ctl::fileList); }

std::optional<OpenTarget> FileListPart::EnterStartFolder(const std::string& Path, std::string& Problem) {
  std::optional<OpenTarget> start = StartIn(Path, Problem);
  if (start) return start;
  RemoveLeftovers(CurrentDirectory());  // StartIn has, in the folder it entered
  // Started in a folder (the Start menu's entry, no argument): the caption
  // names it all the same.
  if (wires_.ShowFolder) wires_.ShowFolder(CurrentDirectory());
  return start;
}

void FileListPart::ReadFirst() {
  if (!Watching()) Watch();
  if (!IsOptionSelected(ctl::qbOption)) return;
  Load(".", "*.qb");
  wires_.ShowPage(2);
}

// Each entry shows the file's name without its extension (DisplayName); the
// part keeps the file's own name of each entry (listedFiles_). The text shown
// is for the eye only: "a.qb.qb" shows "a.qb", which is the name of another
// file. The folder is read by the file services (FolderListing.h).
//
// A reading that finds the names the list shows leaves the list box as it
// is: a Refresh during a batch of 300 scripts at 15 at once emptied and
// refilled it for the same 300 names (one click every 100 ms in bench_batch,
// 20 ms each, 0.65 s of a 3.3 s batch on the window's thread).
bool FileListPart::Load(const std::string& Directory, const std::string& Pattern) {
  std::vector<std::string> names;
  if (!ListFolder(Directory, Pattern, names)) {
    listedFiles_.Clear();
    wires_.ShowMessage("Drive not reading");
  } else if (!listedFiles_.Assign(std::move(names)) && shownFiltered_ == Filtering() &&
             static_cast<std::size_t>(SendMessageW(List(), LB_GETCOUNT, 0, 0)) ==
                 (shownFiltered_ ? shown_.size() : listedFiles_.Count())) {
    return false;
  }
  filterCurrent_ = false;
  SendMessageW(List(), LB_RESETCONTENT, 0, 0);
  ShowFiltered(std::string());  // the pick of the old listing is no pick of this one
  return true;
}

bool FileListPart::Filtering() const { return GetWindowTextLengthW(GetDlgItem(window_, ctl::filterField)) > 0; }

// The filter's names follow the listing; a change the watch put in place
// while nothing was filtered makes them stale until the filter is used.
void FileListPart::KeepFilterCurrent() {
  if (filterCurrent_) return;
  std::vector<std::string> shown;
  shown.reserve(listedFiles_.Count());
  for (std::size_t i = 0; i < listedFiles_.Count(); ++i) shown.push_back(DisplayName(listedFiles_.At(i)));
  filter_.SetNames(shown);
  filterCurrent_ = true;
}

// 40,000 entries: the list box is emptied and filled again with its drawing
// off and its storage made at once (bench_file_list: the whole update of a
// keystroke that keeps every entry).
void FileListPart::ShowFiltered(const std::string& Picked) {
  HWND list = List();
  shown_.clear();
  const bool filtering = Filtering();
  shownFiltered_ = filtering;
  if (filtering) {
    KeepFilterCurrent();
    shown_ = filter_.Matching(ControlText(GetDlgItem(window_, ctl::filterField)));
  }
  const std::size_t count = filtering ? shown_.size() : listedFiles_.Count();
  std::vector<std::wstring> texts;
  texts.reserve(count);
  std::size_t units = 0;
  for (std::size_t i = 0; i < count; ++i) {
    texts.push_back(Widen(DisplayName(listedFiles_.At(filtering ? shown_[i] : i))));
    units += texts.back().size() + 1;
  }
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_INITSTORAGE, count, units * sizeof(wchar_t));
  std::size_t listed = 0;
  for (; listed < count; ++listed) {
    const LRESULT added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[listed].c_str()));
    if (added == LB_ERR || added == LB_ERRSPACE) break;  // out of memory: keep what is listed
  }
  if (listed < count) {
    if (filtering) {
      shown_.resize(listed);
    } else {
      std::vector<std::string> kept;
      for (std::size_t k = 0; k < listed; ++k) kept.push_back(listedFiles_.At(k));
      listedFiles_.Assign(std::move(kept));
      filterCurrent_ = false;
    }
  }
  if (const int at = ListedAt(Picked); at >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  ShowCount(listed);
}

// The count while the filter holds a text; nothing while it lists everything.
void FileListPart::ShowCount(std::size_t Listed) {
  SetControlText(GetDlgItem(window_, ctl::filterCount),
                 Filtering() ? ListedCountText(Listed, listedFiles_.Count()) : std::string());
}

void FileListPart::OnFilterChanged() {
  ShowFiltered(PickedFile());
  wires_.ListRead();
}

void FileListPart::OnFilterListClicked() {
  HWND filter = GetDlgItem(window_, ctl::filterField);
  SetFocus(filter);
  SendMessageW(filter, EM_SETSEL, 0, -1);
}

bool FileListPart::OnFilterEscape(HWND Target) {
  HWND filter = GetDlgItem(window_, ctl::filterField);
  if (Target != filter || GetWindowTextLengthW(filter) == 0) return false;
  SetWindowTextW(filter, L"");  // EN_CHANGE lists everything again
  return true;
}

const char* FileListPart::Pattern() const {
  return IsOptionSelected(ctl::qbOption) ? "*.qb" : IsOptionSelected(ctl::txtOption) ? "*.txt" : nullptr;
}

// The current folder's changes from now on; a folder whose changes are not
// reported stays as read (Refresh).
void FileListPart::Watch() {
  watchedFolder_ = CurrentDirectory();
  watch_.Start(watchedFolder_, [this](const FolderReport& Report) { OnFolderChanged(Report); });
}

// Each name the watch reports is looked at as it is now: listed when it is a
// file of the option's pattern the list shows, gone otherwise. So the order
// of a gather's changes (a file made and renamed, deleted and made again)
// does not matter, and the list is updated once for the gather.
void FileListPart::OnFolderChanged(const FolderReport& Report) {
  if (Report.Lost) {
    Refresh();
  } else if (const char* pattern = Pattern()) {
    HWND list = List();
    const std::string picked = PickedFile();
    const std::string top = FileAt(static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)));
    // While the filter holds a text, the listing takes the changes and the
    // entries it keeps are shown again (a filtered list is short, or the
    // keystroke's whole update, 64 ms at most for 40,000 entries).
    const bool filtering = shownFiltered_;
    bool changed = false;
    for (const FolderChange& change : Report.Changes) {
      if (!MatchesPattern(change.Name, pattern)) continue;
      const bool present = IsListedFile(watchedFolder_ + "\\" + change.Name);
      if (present == (listedFiles_.Find(change.Name) >= 0)) continue;
      if (!changed && !filtering) SendMessageW(list, WM_SETREDRAW, FALSE, 0);  // ShowFiltered has its own
      changed = true;
      filterCurrent_ = false;
      if (filtering) {
        if (present)
          listedFiles_.Insert(change.Name);
        else
          listedFiles_.Remove(change.Name);
      } else if (present) {
        const int at = listedFiles_.Insert(change.Name);
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(at),
                     reinterpret_cast<LPARAM>(Widen(DisplayName(change.Name)).c_str()));
      } else {
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(listedFiles_.Remove(change.Name)), 0);
      }
    }
    if (changed && filtering) {
      ShowFiltered(picked);
      if (const int at = ListedAt(top); at >= 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
      wires_.ListRead();
    } else if (changed) {
      // The pick stays on its file, and the first entry in view stays first
      // while it is there (after the pick, which would scroll it into view).
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(ListedAt(picked)), 0);
      if (const int at = ListedAt(top); at >= 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
      SendMessageW(list, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(list, nullptr, TRUE);
      wires_.ListRead();
    }
  }
  if (wires_.FolderChanged) wires_.FolderChanged(Report);
}

void FileListPart::Read() {
  if (IsOptionSelected(ctl::qbOption))
    Load(".", "*.qb");
  else if (IsOptionSelected(ctl::txtOption))
    Load(".", "*.txt");
  wires_.ListRead();
}

// The folder as listed leaves the list, its pick and its scroll as they are
// (and the job controls, which follow what it holds).
void FileListPart::Refresh() {
  const char* pattern = Pattern();
  if (!pattern) return Read();
  HWND list = List();
  const std::string picked = PickedFile();
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  if (!Load(".", pattern)) return;
  wires_.ListRead();
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  if (const int at = ListedAt(picked); at >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::string FileListPart::PickedFile() const {
  return FileAt(static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0)));
}

// Entry i of the list is the listing's i, or while the list shows what the
// filter keeps the listing's shown_[i].
std::string FileListPart::FileAt(int Index) const {
  if (Index < 0) return std::string();
  const std::size_t index = static_cast<std::size_t>(Index);
  if (shownFiltered_) return index < shown_.size() ? listedFiles_.At(shown_[index]) : std::string();
  return index < listedFiles_.Count() ? listedFiles_.At(index) : std::string();
}

// Under ".qb for Decompile" the list's entries; under ".txt for Compile" the
// folder's .qb files read now, in the list's order, the filter's text kept
// as it keeps the entries.
std::vector<std::string> FileListPart::ListedScripts() {
  std::vector<std::string> files;
  if (IsOptionSelected(ctl::qbOption)) {
    const int count = static_cast<int>(SendMessageW(List(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) files.push_back(FileAt(i));
    return files;
  }
  ListFolder(".", "*.qb", files);
  std::sort(files.begin(), files.end(), ListsBefore);
  if (!Filtering()) return files;
  std::vector<std::string> shown;
  for (const std::string& file : files) shown.push_back(DisplayName(file));
  NameFilter filter;
  filter.SetNames(shown);
  std::vector<std::string> kept;
  for (std::size_t index : filter.Matching(ControlText(GetDlgItem(window_, ctl::filterField))))
    kept.push_back(files[index]);
  return kept;
}

// The entry of the file FileName, compared exactly (the list's own search
// ignores case); -1 when none.
int FileListPart::ListedAt(const std::string& FileName) const {
  if (FileName.empty()) return -1;
  const int listed = listedFiles_.Find(FileName);
  if (listed < 0 || !shownFiltered_) return listed;
  const auto at = std::lower_bound(shown_.begin(), shown_.end(), static_cast<std::size_t>(listed));
  return at != shown_.end() && *at == static_cast<std::size_t>(listed) ? static_cast<int>(at - shown_.begin()) : -1;
}

bool FileListPart::IsOptionSelected(int Id) const {
  return SendMessageW(GetDlgItem(window_, Id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FileListPart::SelectOption(int Id) {
  if (IsOptionSelected(Id)) return;
  SendMessageW(GetDlgItem(window_, ctl::qbOption), BM_SETCHECK, Id == ctl::qbOption ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(GetDlgItem(window_, ctl::txtOption), BM_SETCHECK, Id == ctl::txtOption ? BST_CHECKED : BST_UNCHECKED, 0);
  if (Id == ctl::qbOption)
    OnQbOptionChosen();
  else
    OnTxtOptionChosen();
}

void FileListPart::OnQbOptionChosen() {
  if (!IsOptionSelected(ctl::qbOption)) return;
  Read();
  wires_.ShowPage(2);
  SetWindowTextW(GetDlgItem(window_, ctl::listHeading), L"Choose File to DeCompile");
}

void FileListPart::OnTxtOptionChosen() {
  if (!IsOptionSelected(ctl::txtOption)) return;
  Read();
  wires_.ShowPage(3);
  SetWindowTextW(GetDlgItem(window_, ctl::listHeading), L"Choose File to Compile");
}

void FileListPart::OnListClicked() {
  const LRESULT index = SendMessageW(List(), LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  wires_.ScriptPicked(FileAt(static_cast<int>(index)));
}

// A double-click picks the entry and runs the job of the page on show.
void FileListPart::OnListDoubleClicked() {
  if (SendMessageW(List(), LB_GETCURSEL, 0, 0) == LB_ERR) return;
  OnListClicked();
  wires_.RunPageJob();
}

void FileListPart::OnOpenFolderClicked() {
  if (Locked()) {
    wires_.ShowMessage(BusyText());
    return;
  }
  if (const std::optional<std::string> chosen = PickFolder(window_, CurrentDirectory())) OpenPath(*chosen);
}

void FileListPart::OnFilesDropped(HDROP Drop) {
  const auto query = SystemDllFunction<decltype(&DragQueryFileW)>(L"shell32.dll", "DragQueryFileW");
  const auto finish = SystemDllFunction<decltype(&DragFinish)>(L"shell32.dll", "DragFinish");
  if (!query || !finish) return;
  const UINT count = query(Drop, 0xFFFFFFFF, nullptr, 0);
  std::wstring path;
  if (count == 1) {
    path.resize(query(Drop, 0, nullptr, 0) + 1);
    path.resize(query(Drop, 0, path.data(), static_cast<UINT>(path.size())));
  }
  finish(Drop);
  if (count > 1)
    wires_.ShowMessage(SeveralDroppedText());
  else if (count == 1)
    OpenPath(Narrow(path));
}

// Opens a folder, or a file's folder with the file picked; a message and no
// change when that cannot be done. Path is never empty here: a chosen folder
// or a dropped name.
void FileListPart::OpenPath(const std::string& Path) {
  const std::string problem = Open(Path);
  if (!problem.empty()) wires_.ShowMessage(problem);
}

std::string FileListPart::Open(const std::string& Path) {
  if (Locked()) {
    wires_.ShowMessage(BusyText());
    return std::string();
  }
  std::string problem;
  if (const std::optional<OpenTarget> target = StartIn(Path, problem)) PickTarget(*target, true);
  return problem;
}

// What Path opens, its folder entered; nothing and the message when that
// cannot be done, nothing and no message when Path is empty (a start-up
// without an argument).
std::optional<OpenTarget> FileListPart::StartIn(const std::string& Path, std::string& Problem) {
  if (Path.empty()) return std::nullopt;
  std::optional<OpenTarget> target = ExamineOpenTarget(Path, Problem);
  if (target) Problem = EnterFolder(target->Folder);
  if (!Problem.empty()) return std::nullopt;
  return target;
}

// Makes Folder current and shows it in the caption; the message when it
// cannot be entered.
std::string FileListPart::EnterFolder(const std::string& Folder) {
  const std::string left = CurrentDirectory();
  if (!SetCurrentDirectoryW(Widen(Folder).c_str()))
    return UnreadableFolderText(Folder, SystemErrorSentence(GetLastError()));
  if (wires_.FolderLeft && left != CurrentDirectory()) wires_.FolderLeft(left);
  RemoveLeftovers(CurrentDirectory());
  Watch();
  wires_.ShowFolder(CurrentDirectory());
  if (wires_.FolderOpened) wires_.FolderOpened(CurrentDirectory());
  return std::string();
}

// Shows the new folder's files (Relist) and picks the target's file: a script
// is listed under its option and picked in the list, an archive goes to the
// UnPack page. Each shows the page of its job.
void FileListPart::PickTarget(const OpenTarget& Target, bool Relist) {
  // Selecting a page selects its option, and a newly selected option lists
  // its files; otherwise the list is read again here.
  const int option = Target.Kind == OpenKind::CompiledScript ? ctl::qbOption
                     : Target.Kind == OpenKind::TextScript   ? ctl::txtOption
                                                             : 0;
  if (Relist && (option == 0 || IsOptionSelected(option))) Read();
  switch (Target.Kind) {
    case OpenKind::CompiledScript:
      wires_.ShowPage(2);
      PickScript(Target.File);
      break;
    case OpenKind::TextScript:
      wires_.ShowPage(3);
      PickScript(Target.File);
      break;
    case OpenKind::Archive:
      wires_.ShowPage(4);
      wires_.ArchivePicked(Target.File);
      break;
    default:
      break;
  }
}

// Selects the list entry of the file FileName (as the folder spells it), as
// a click would, and fills the name fields from it. A file the list does not
// show (a hidden one) still fills them.
void FileListPart::PickScript(const std::string& FileName) {
  const int found = ListedAt(FileName);
  SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  if (found >= 0)
    OnListClicked();
  else
    wires_.ScriptPicked(FileName);
}

}  // namespace tolvane
