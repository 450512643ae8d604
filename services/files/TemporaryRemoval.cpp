#include "services/files/TemporaryRemoval.h"

#include <windows.h>

#include "base/Base.h"

#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L  // not in mingw-w64's headers
#endif

namespace tolvane {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Where the system says Handle's file is; empty when it cannot tell (some
// file systems on Windows do not; Wine always does).
std::wstring FinalPath(HANDLE Handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(Handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    const bool fits = length < path.size();
    path.resize(length);
    if (fits) return path;
  }
}

bool SamePath(const std::wstring& A, const std::wstring& B) {
  return CompareStringOrdinal(A.c_str(), static_cast<int>(A.size()), B.c_str(), static_cast<int>(B.size()), TRUE) ==
         CSTR_EQUAL;
}

std::wstring Within(const std::wstring& Folder, const std::wstring& Name) {
  return !Folder.empty() && Folder.back() == L'\\' ? Folder + Name : Folder + L'\\' + Name;
}

// The entry as the system shows it once opened as itself.
struct Entry {
  enum Kind { File, Folder, Link, Elsewhere } Is = File;
  UniqueHandle Handle;
  DWORD Attributes = 0;
  DWORD Names = 1;    // a file's hard links
  std::wstring Final;  // empty when the system cannot tell
};

// Opens Path, the entry Name of the folder whose final path is FolderFinal
// (empty: unknown); false with the system's error when it cannot be opened.
bool Open(const std::wstring& Path, const std::wstring& Name, const std::wstring& FolderFinal, Entry& Into) {
  const DWORD byName = GetFileAttributesW(Path.c_str());
  // A folder is listed through this handle too: opening it once more by
  // name could reach something else, and a listing of its own would not be
  // let in beside this handle's delete access (Wine).
  const bool folder = byName != INVALID_FILE_ATTRIBUTES && (byName & FILE_ATTRIBUTE_DIRECTORY);
  Into.Handle.reset(CreateFileW(Path.c_str(),
                                DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | (folder ? FILE_LIST_DIRECTORY : 0),
                                kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!Into.Handle) return false;
  // (Not GetFileInformationByHandle: its volume serial number cost Wine
  // 0.5 ms a file, five times the rest of a removal.)
  FILE_ATTRIBUTE_TAG_INFO tag{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(Into.Handle.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
      !GetFileInformationByHandleEx(Into.Handle.get(), FileStandardInfo, &standard, sizeof standard))
    return false;
  Into.Attributes = tag.FileAttributes;
  Into.Names = standard.NumberOfLinks;
  Into.Final = FinalPath(Into.Handle.get());
  // Where the handle is, first: a link the system followed (Wine), or a
  // folder on the way swapped for a link, puts it somewhere else. Where
  // either path is unknown the handle is the entry itself (Windows).
  if (!Into.Final.empty() && !FolderFinal.empty() && !SamePath(Into.Final, Within(FolderFinal, Name)))
    Into.Is = Entry::Elsewhere;
  else if (Into.Attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    Into.Is = Entry::Link;
  else if (byName != INVALID_FILE_ATTRIBUTES && (byName & FILE_ATTRIBUTE_REPARSE_POINT))
    Into.Is = Entry::Elsewhere;  // a link by its name, followed all the same
  else
    Into.Is = Into.Attributes & FILE_ATTRIBUTE_DIRECTORY ? Entry::Folder : Entry::File;
  return true;
}

// Removed once the last handle to it closes: ours at the end of the step.
bool Unlink(HANDLE Handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(Handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

bool ClearReadOnly(HANDLE Handle, DWORD Attributes) {
  FILE_BASIC_INFO basic{};  // times of 0: left as they are
  basic.FileAttributes = Attributes & ~FILE_ATTRIBUTE_READONLY;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(Handle, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool RemoveEntry(const std::wstring& Path, const std::wstring& Name, const std::wstring& FolderFinal, bool Descend);

// The files and links in the folder Path, listed through its handle Folder
// (final path Final), each checked as itself; its real subfolders stay. 0,
// or the first failure's error.
DWORD RemoveContents(const std::wstring& Path, HANDLE Folder, const std::wstring& Final) {
  DWORD failure = 0;
  alignas(8) char listing[16384];
  for (FILE_INFO_BY_HANDLE_CLASS part = FileFullDirectoryRestartInfo;
       GetFileInformationByHandleEx(Folder, part, listing, sizeof listing); part = FileFullDirectoryInfo) {
    for (std::size_t at = 0;;) {
      const auto* item = reinterpret_cast<const FILE_FULL_DIR_INFO*>(listing + at);
      const std::wstring name(item->FileName, item->FileNameLength / sizeof(wchar_t));
      const DWORD attributes = item->FileAttributes;
      // The tool makes no folder; "." and ".." are ones too.
      const bool realFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
      if (!realFolder && !RemoveEntry(Within(Path, name), name, Final, false) && failure == 0)
        failure = GetLastError();
      if (item->NextEntryOffset == 0) break;
      at += item->NextEntryOffset;
    }
  }
  return failure;
}

bool RemoveEntry(const std::wstring& Path, const std::wstring& Name, const std::wstring& FolderFinal, bool Descend) {
  Entry entry;
  if (!Open(Path, Name, FolderFinal, entry)) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  switch (entry.Is) {
    case Entry::Link:
      return Unlink(entry.Handle.get());
    case Entry::Elsewhere:
      SetLastError(ERROR_STOPPED_ON_SYMLINK);
      return false;
    case Entry::File:
      if (entry.Attributes & FILE_ATTRIBUTE_READONLY) {
        // The flag is the file's, which has another name too: kept.
        if (entry.Names > 1) {
          SetLastError(ERROR_FILE_READ_ONLY);
          return false;
        }
        if (!ClearReadOnly(entry.Handle.get(), entry.Attributes)) return false;
      }
      return Unlink(entry.Handle.get());
    case Entry::Folder: {
      if (!Descend) {
        SetLastError(ERROR_DIR_NOT_EMPTY);
        return false;
      }
      const DWORD failure = RemoveContents(Path, entry.Handle.get(), entry.Final);
      if (Unlink(entry.Handle.get())) return true;
      if (failure != 0) SetLastError(failure);  // what kept the folder full
      return false;
    }
  }
  return false;
}

}  // namespace

bool RemoveTemporary(const std::wstring& Path) {
  const std::size_t slash = Path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::wstring folder = Path.substr(0, slash);
  if (folder.empty() || folder.back() == L':') folder.push_back(L'\\');  // a drive's root, not its current folder
  // The folder as the user reached it (through links or not): only what is
  // inside it counts.
  const UniqueHandle parent(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::wstring folderFinal = parent ? FinalPath(parent.get()) : std::wstring();
  return RemoveEntry(Path, Path.substr(slash + 1), folderFinal, true);
}

}  // namespace tolvane
