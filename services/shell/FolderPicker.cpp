#include "services/shell/FolderPicker.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "base/Base.h"
#include "services/shell/ComScope.h"

namespace tolvane {

namespace {

enum class Answer { Chosen, Cancelled, Unavailable };

Answer CommonItemDialog(HWND Owner, const std::wstring& Start, std::wstring& Chosen) {
  ComRef<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              dialog.put_void())))
    return Answer::Unavailable;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  if (FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR)))
    return Answer::Unavailable;
  dialog->SetTitle(L"Open Folder");
  ComRef<IShellItem> start;
  const auto parse =
      SystemDllFunction<decltype(&SHCreateItemFromParsingName)>(L"shell32.dll", "SHCreateItemFromParsingName");
  if (!Start.empty() && parse && SUCCEEDED(parse(Start.c_str(), nullptr, IID_IShellItem, start.put_void())))
    dialog->SetFolder(start.get());
  const HRESULT shown = dialog->Show(Owner);
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return Answer::Cancelled;
  if (FAILED(shown)) return Answer::Unavailable;
  ComRef<IShellItem> item;
  if (FAILED(dialog->GetResult(item.put()))) return Answer::Cancelled;
  wchar_t* path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return Answer::Cancelled;
  Chosen = path;
  CoTaskMemFree(path);
  return Answer::Chosen;
}

int CALLBACK BrowseCallback(HWND Hwnd, UINT Message, LPARAM, LPARAM Start) {
  if (Message == BFFM_INITIALIZED && Start) SendMessageW(Hwnd, BFFM_SETSELECTIONW, TRUE, Start);
  return 0;
}

Answer FolderBrowser(HWND Owner, const std::wstring& Start, std::wstring& Chosen) {
  BROWSEINFOW info{};
  info.hwndOwner = Owner;
  info.lpszTitle = L"Open Folder";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(Start.c_str());
  const auto browse = SystemDllFunction<decltype(&SHBrowseForFolderW)>(L"shell32.dll", "SHBrowseForFolderW");
  const auto pathOf = SystemDllFunction<decltype(&SHGetPathFromIDListEx)>(L"shell32.dll", "SHGetPathFromIDListEx");
  if (!browse || !pathOf) return Answer::Unavailable;
  PIDLIST_ABSOLUTE list = browse(&info);
  if (!list) return Answer::Cancelled;
  std::wstring path(32768, L'\0');
  const BOOL ok = pathOf(list, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  CoTaskMemFree(list);
  if (!ok) return Answer::Cancelled;
  path.resize(wcslen(path.c_str()));
  Chosen = path;
  return Answer::Chosen;
}

}  // namespace

std::optional<std::string> PickFolder(HWND Owner, const std::string& Start) {
  ComScope com;
  const std::wstring start = Widen(Start);
  std::wstring chosen;
  Answer answer = CommonItemDialog(Owner, start, chosen);
  if (answer == Answer::Unavailable) answer = FolderBrowser(Owner, start, chosen);
  if (answer != Answer::Chosen) return std::nullopt;
  return Narrow(chosen);
}

}  // namespace tolvane
