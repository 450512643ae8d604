#include "services/shell/FileDialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "base/Base.h"

namespace tolvane {

namespace {

FileDialogAnswer Choose(HWND Owner, const FileDialogRequest& Request, bool Save) {
  // Room for any path the system can give (32,767 characters).
  std::vector<wchar_t> file(32768, L'\0');
  std::copy_n(Request.Initial.begin(), std::min(Request.Initial.size(), file.size() - 1), file.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Owner;
  dialog.lpstrFilter = Request.Filter;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = Request.Folder.empty() ? nullptr : Request.Folder.c_str();
  dialog.lpstrTitle = Request.Title;
  dialog.lpstrDefExt = Request.DefaultExtension;
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                 (Save ? (Request.AskToReplace ? OFN_OVERWRITEPROMPT : 0) : OFN_FILEMUSTEXIST);
  using Dialog = BOOL(WINAPI*)(OPENFILENAMEW*);
  const auto run = SystemDllFunction<Dialog>(L"comdlg32.dll", Save ? "GetSaveFileNameW" : "GetOpenFileNameW");
  if (!run || !run(&dialog)) return {};  // cancelled
  FileDialogAnswer answer;
  answer.Path = file.data();
  answer.FolderLength = std::min<std::size_t>(dialog.nFileOffset, answer.Path.size());
  return answer;
}

}  // namespace

FileDialogAnswer ChooseFileToOpen(HWND Owner, const FileDialogRequest& Request) {
  return Choose(Owner, Request, false);
}

FileDialogAnswer ChooseFileToSave(HWND Owner, const FileDialogRequest& Request) { return Choose(Owner, Request, true); }

}  // namespace tolvane
