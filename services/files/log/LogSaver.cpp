#include "services/files/log/LogSaver.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <string_view>

#include "base/Base.h"
#include "services/SystemServices.h"
#include "services/files/settings/WholeFileWrite.h"

namespace tolvane {

namespace {

// The user's Documents folder; empty when the system has none.
std::wstring DocumentsFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  // shell32 and comdlg32 from the system folder, when first needed (SystemFunction.h).
  const auto known = SystemDllFunction<decltype(&SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
  if (known && SUCCEEDED(known(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

// Folder and Name as one path ("C:\" has its backslash already).
std::wstring Joined(const std::wstring& Folder, const std::wstring& Name) {
  if (Folder.empty()) return Name;
  return Folder.back() == L'\\' || Folder.back() == L'/' ? Folder + Name : Folder + L"\\" + Name;
}

}  // namespace

std::wstring LogSaver::Choose(HWND Owner) {
  if (folder_.empty()) folder_ = DocumentsFolder();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // A path in the file name opens the dialog in its folder (an initial
  // folder of its own would give way to the one the system remembers).
  const std::wstring proposed =
      Joined(folder_, Widen(SavedLogName(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond)));
  FileDialogRequest request;
  request.Title = L"Save Log As";
  request.Filter = L"Log files (*.log)\0*.log\0Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
  request.DefaultExtension = L"log";
  request.Initial = proposed;
  const FileDialogAnswer answer = ChooseFileToSave(Owner, request);
  const std::wstring& path = answer.Path;
  if (path.empty()) return path;  // cancelled
  if (answer.FolderLength > 0) {
    folder_ = path.substr(0, answer.FolderLength);
    if (folder_.size() > 1 && folder_.back() == L'\\' && folder_[folder_.size() - 2] != L':') folder_.pop_back();
  }
  return path;
}

DWORD LogSaver::Save(const LogStore& Store, const std::wstring& Path) {
  WholeFileWrite file(Path);
  if (!file.Write("\xEF\xBB\xBF") || !Store.CopyTo([&](std::string_view Piece) { return file.Write(Piece); }))
    return file.Error() != 0 ? file.Error() : ERROR_WRITE_FAULT;
  return file.Commit();
}

}  // namespace tolvane
