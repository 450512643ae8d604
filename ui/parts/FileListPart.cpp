#include "FileListPart.h"

#include "ControlIds.h"
#include "FileNames.h"
#include "FolderPicker.h"
#include "Leftovers.h"
#include "SystemError.h"
#include "SystemFunction.h"
#include "SystemPaths.h"
#include "UniqueHandle.h"
#include "WinText.h"

namespace {

bool IsOrdinaryFile(const WIN32_FIND_DATAW& Data) {
  return (Data.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool MeansMissing(DWORD Error) {
  return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND || Error == ERROR_INVALID_NAME ||
         Error == ERROR_BAD_PATHNAME || Error == ERROR_INVALID_DRIVE || Error == ERROR_BAD_NETPATH ||
         Error == ERROR_BAD_NET_NAME;
}

// What Path opens, or nothing and the message that says why it cannot.
std::optional<OpenTarget> Examine(const std::string& Path, std::string& Problem) {
  const std::string fullText = Path.empty() ? std::string() : FullPath(Path);
  if (fullText.empty()) {
    Problem = MissingPathText(Path);
    return std::nullopt;
  }
  const DWORD attributes = GetFileAttributesW(Widen(fullText).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    Problem =
        MeansMissing(error) ? MissingPathText(fullText) : UnreadableFolderText(fullText, SystemErrorSentence(error));
    return std::nullopt;
  }
  OpenTarget target = TargetOf(fullText, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  if (target.Kind == OpenKind::Other) {
    Problem = UnusableFileText(fullText);
    return std::nullopt;
  }
  WIN32_FIND_DATAW data;
  if (!target.File.empty()) {
    // The file's name as the folder spells it ("MAN.QB" given, "man.qb" listed).
    UniqueFind file(
        FindFirstFileExW(Widen(fullText).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (file) target.File = Narrow(data.cFileName);
  }
  // A folder that cannot be listed is refused before anything changes.
  UniqueFind find(FindFirstFileExW(Widen(ListingSpec(target.Folder, "*")).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0));
  const DWORD listError = find ? ERROR_SUCCESS : GetLastError();
  if (!find && listError != ERROR_FILE_NOT_FOUND) {
    Problem = UnreadableFolderText(target.Folder, SystemErrorSentence(listError));
    return std::nullopt;
  }
  return target;
}

}  // namespace

void FileListPart::Attach(HWND Window, Wiring Wires) {
  window_ = Window;
  wires_ = std::move(Wires);
}

HWND FileListPart::List() const { return GetDlgItem(window_, ctl::List1); }

std::optional<OpenTarget> FileListPart::EnterStartFolder(const std::string& Path, std::string& Problem) {
  std::optional<OpenTarget> start = StartIn(Path, Problem);
  if (!start) RemoveLeftovers(CurrentDirectory());  // StartIn has, in the folder it entered
  return start;
}

void FileListPart::ReadFirst() {
  if (!IsOptionSelected(ctl::Option1)) return;
  Load(".", "*.qb");
  wires_.ShowPage(2);
}

// Each entry shows the file's name without its extension (DisplayName) and
// keeps the file's own name as its item data. The text shown is for the eye
// only: "a.qb.qb" shows "a.qb", which is the name of another file.
void FileListPart::Load(const std::string& Directory, const std::string& Pattern) {
  HWND list = List();
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  listedFiles_.clear();

  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileExW(Widen(ListingSpec(Directory, Pattern)).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) wires_.ShowMessage("Drive not reading");
    return;
  }

  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  do {
    if (!IsOrdinaryFile(data)) continue;
    std::string name = Narrow(data.cFileName);
    if (!MatchesPattern(name, Pattern)) continue;
    const LRESULT added =
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(DisplayName(name)).c_str()));
    if (added == LB_ERR || added == LB_ERRSPACE) break;  // out of memory: keep what is listed
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(added), static_cast<LPARAM>(listedFiles_.size()));
    listedFiles_.push_back(std::move(name));
  } while (FindNextFileW(find.get(), &data));
  // A later failure of the enumeration also ends the listing with what it has.
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void FileListPart::Read() {
  if (IsOptionSelected(ctl::Option1))
    Load(".", "*.qb");
  else if (IsOptionSelected(ctl::Option2))
    Load(".", "*.txt");
  wires_.ListRead();
}

void FileListPart::Refresh() {
  HWND list = List();
  const std::string picked = FileAt(static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  Read();
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  if (const int at = ListedAt(picked); at >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::string FileListPart::PickedFile() const {
  return FileAt(static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0)));
}

std::string FileListPart::FileAt(int Index) const {
  if (Index < 0) return std::string();
  const LRESULT data = SendMessageW(List(), LB_GETITEMDATA, static_cast<WPARAM>(Index), 0);
  if (data == LB_ERR || data < 0 || static_cast<std::size_t>(data) >= listedFiles_.size()) return std::string();
  return listedFiles_[static_cast<std::size_t>(data)];
}

// The entry of the file FileName, compared exactly (the list's own search
// ignores case); -1 when none.
int FileListPart::ListedAt(const std::string& FileName) const {
  if (FileName.empty()) return -1;
  const int count = static_cast<int>(SendMessageW(List(), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (FileAt(i) == FileName) return i;
  return -1;
}

bool FileListPart::IsOptionSelected(int Id) const {
  return SendMessageW(GetDlgItem(window_, Id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FileListPart::SelectOption(int Id) {
  if (IsOptionSelected(Id)) return;
  SendMessageW(GetDlgItem(window_, ctl::Option1), BM_SETCHECK, Id == ctl::Option1 ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(GetDlgItem(window_, ctl::Option2), BM_SETCHECK, Id == ctl::Option2 ? BST_CHECKED : BST_UNCHECKED, 0);
  if (Id == ctl::Option1)
    OnQbOptionChosen();
  else
    OnTxtOptionChosen();
}

void FileListPart::OnQbOptionChosen() {
  if (!IsOptionSelected(ctl::Option1)) return;
  Read();
  wires_.ShowPage(2);
  SetWindowTextW(GetDlgItem(window_, ctl::Label1), L"Choose File to DeCompile");
}

void FileListPart::OnTxtOptionChosen() {
  if (!IsOptionSelected(ctl::Option2)) return;
  Read();
  wires_.ShowPage(3);
  SetWindowTextW(GetDlgItem(window_, ctl::Label1), L"Choose File to Compile");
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
  if (Locked()) {
    wires_.ShowMessage(BusyText());
    return;
  }
  std::string problem;
  if (const std::optional<OpenTarget> target = StartIn(Path, problem))
    PickTarget(*target, true);
  else
    wires_.ShowMessage(problem);
}

// What Path opens, its folder entered; nothing and the message when that
// cannot be done, nothing and no message when Path is empty (a start-up
// without an argument).
std::optional<OpenTarget> FileListPart::StartIn(const std::string& Path, std::string& Problem) {
  if (Path.empty()) return std::nullopt;
  std::optional<OpenTarget> target = Examine(Path, Problem);
  if (target) Problem = EnterFolder(target->Folder);
  if (!Problem.empty()) return std::nullopt;
  return target;
}

// Makes Folder current and shows it in the caption; the message when it
// cannot be entered.
std::string FileListPart::EnterFolder(const std::string& Folder) {
  if (!SetCurrentDirectoryW(Widen(Folder).c_str()))
    return UnreadableFolderText(Folder, SystemErrorSentence(GetLastError()));
  RemoveLeftovers(CurrentDirectory());
  wires_.ShowFolder(CurrentDirectory());
  return std::string();
}

// Shows the new folder's files (Relist) and picks the target's file: a script
// is listed under its option and picked in the list, an archive goes to the
// UnPack page. Each shows the page of its job.
void FileListPart::PickTarget(const OpenTarget& Target, bool Relist) {
  // Selecting a page selects its option, and a newly selected option lists
  // its files; otherwise the list is read again here.
  const int option = Target.Kind == OpenKind::CompiledScript ? ctl::Option1
                     : Target.Kind == OpenKind::TextScript   ? ctl::Option2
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
