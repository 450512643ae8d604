// FolderListing: the list's reads of the folder.
#include "services/files/folder/FolderListing.h"

#include <windows.h>

#include "base/Base.h"
#include "services/files/folder/ScriptLook.h"
#include "services/SystemServices.h"

namespace tolvane {

namespace {

bool MeansMissing(DWORD Error) {
  return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND || Error == ERROR_INVALID_NAME ||
         Error == ERROR_BAD_PATHNAME || Error == ERROR_INVALID_DRIVE || Error == ERROR_BAD_NETPATH ||
         Error == ERROR_BAD_NET_NAME;
}

}  // namespace

std::optional<OpenTarget> ExamineOpenTarget(const std::string& Path, std::string& Problem) {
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

bool ListFolder(const std::string& Directory, const std::string& Pattern, std::vector<std::string>& Names) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileExW(Widen(ListingSpec(Directory, Pattern)).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
  }
  do {
    if (!IsOrdinaryFile(data.dwFileAttributes)) continue;
    std::string name = Narrow(data.cFileName);
    if (MatchesPattern(name, Pattern)) Names.push_back(std::move(name));
  } while (FindNextFileW(find.get(), &data));
  return true;
}

bool IsListedFile(const std::string& Path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExW(Widen(Path).c_str(), GetFileExInfoStandard, &data) &&
         IsOrdinaryFile(data.dwFileAttributes);
}

bool PathExists(const std::string& Path) { return GetFileAttributesW(Widen(Path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string SpelledInFolder(const std::string& File) {
  WIN32_FIND_DATAW data;
  const UniqueFind find(FindFirstFileW(Widen(File).c_str(), &data));
  if (!find || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
  // An exact name also finds a file by its short 8.3 name: that is another file.
  const std::string found = Narrow(data.cFileName);
  return SameIgnoringCase(found, File) ? found : std::string();
}

}  // namespace tolvane
