// Form1: choosing the folder. File > Open Folder, a folder or file dropped on
// the window and the program's argument all come here. The chosen folder
// becomes the process's current directory, which the listing and the jobs
// already work in, and the caption shows it.
#include "Form1.h"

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

bool Form1::FolderLocked() { return JobRunning(); }

void Form1::OpenFolder_Click() {
  if (FolderLocked()) {
    ShowMessage(BusyText(), kTitle, 0);
    return;
  }
  if (const std::optional<std::string> chosen = PickFolder(hwnd_, CurrentDirectory())) OpenPath(*chosen);
}

void Form1::Form_DragDrop(HDROP Drop) {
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
    ShowMessage(SeveralDroppedText(), kTitle, 0);
  else if (count == 1)
    OpenPath(Narrow(path));
}

// Opens a folder, or a file's folder with the file picked; a message and no
// change when that cannot be done. Path is never empty here: a chosen folder
// or a dropped name.
void Form1::OpenPath(const std::string& Path) {
  if (FolderLocked()) {
    ShowMessage(BusyText(), kTitle, 0);
    return;
  }
  std::string problem;
  if (const std::optional<OpenTarget> target = StartIn(Path, problem))
    PickTarget(*target, true);
  else
    ShowMessage(problem, kTitle, 0);
}

// What Path opens, its folder entered; nothing and the message when that
// cannot be done, nothing and no message when Path is empty (a start-up
// without an argument).
std::optional<OpenTarget> Form1::StartIn(const std::string& Path, std::string& Problem) {
  if (Path.empty()) return std::nullopt;
  std::optional<OpenTarget> target = Examine(Path, Problem);
  if (target) Problem = EnterFolder(target->Folder);
  if (!Problem.empty()) return std::nullopt;
  return target;
}

// Makes Folder current and shows it in the caption; the message when it
// cannot be entered.
std::string Form1::EnterFolder(const std::string& Folder) {
  if (!SetCurrentDirectoryW(Widen(Folder).c_str()))
    return UnreadableFolderText(Folder, SystemErrorSentence(GetLastError()));
  RemoveLeftovers(CurrentDirectory());
  SetWindowTextW(hwnd_, Widen(FolderCaption(kTitle, CurrentDirectory())).c_str());
  return std::string();
}

// Shows the new folder's files (Relist) and picks the target's file: a script
// is listed under its option and picked in the list, an archive goes to Text5.
// Each shows the page of its job.
void Form1::PickTarget(const OpenTarget& Target, bool Relist) {
  // Selecting a tab selects its option, and a newly selected option lists
  // its files; otherwise the list is read again here.
  const int option = Target.Kind == OpenKind::CompiledScript ? ctl::Option1
                     : Target.Kind == OpenKind::TextScript   ? ctl::Option2
                                                             : 0;
  if (Relist && (option == 0 || IsOptionSelected(option))) ReadFileList();
  switch (Target.Kind) {
    case OpenKind::CompiledScript:
      SelectTab(2);
      PickScript(Target.File);
      break;
    case OpenKind::TextScript:
      SelectTab(3);
      PickScript(Target.File);
      break;
    case OpenKind::Archive:
      SelectTab(4);
      SetText(ctl::Text5, Target.File);
      break;
    default:
      break;
  }
}

// Selects the list entry of the file FileName (as the folder spells it), as
// a click would, and fills the name fields from it. A file the list does not
// show (a hidden one) still fills them.
void Form1::PickScript(const std::string& FileName) {
  const int found = ListedAt(FileName);
  SendMessageW(Control(ctl::List1), LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  if (found >= 0)
    List1_Click();
  else
    FillNameFields(FileName);
}
