#include "LogSaver.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Base.h"
#include "JobRules.h"
#include "SystemServices.h"
#include "TemporaryRemoval.h"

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

bool WriteAll(HANDLE File, std::string_view Bytes) {
  while (!Bytes.empty()) {
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(Bytes.size(), 1u << 24));
    if (!WriteFile(File, Bytes.data(), count, &written, nullptr) || written == 0) return false;
    Bytes.remove_prefix(written);
  }
  return true;
}

// A new empty file beside Path, named by this process and a serial number
// not in use yet, into Temporary; none when it cannot be made (the error is
// the system's last).
UniqueHandle CreateTemporaryBeside(const std::wstring& Path, std::wstring& Temporary) {
  const std::size_t cut = Path.find_last_of(L"\\/:");
  const std::wstring folder = cut == std::wstring::npos ? std::wstring() : Path.substr(0, cut + 1);
  // After ten thousand names something else is wrong.
  for (std::uint32_t serial = 1; serial <= 10000; ++serial) {
    Temporary = folder + Widen(tolvane::TemporaryFileBeside("", GetCurrentProcessId(), serial));
    UniqueHandle file(
        CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return UniqueHandle();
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
  std::wstring temporary;
  UniqueHandle file = CreateTemporaryBeside(Path, temporary);
  if (!file) {
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_FILE_EXISTS;
  }
  const bool written = WriteAll(file.get(), "\xEF\xBB\xBF") &&
                       Store.CopyTo([&](std::string_view Piece) { return WriteAll(file.get(), Piece); }) &&
                       FlushFileBuffers(file.get());
  DWORD error = written ? 0 : GetLastError();
  if (!written && error == 0) error = ERROR_WRITE_FAULT;
  file.reset();
  if (written && !MoveFileExW(temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error != 0) RemoveTemporary(temporary);
  return error;
}

}  // namespace tolvane
