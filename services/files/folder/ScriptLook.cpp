#include "services/files/folder/ScriptLook.h"

#include <cstdint>

#include "base/Base.h"

namespace tolvane {

bool IsOrdinaryFile(DWORD Attributes) {
  return (Attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) == 0;
}

namespace {

bool IsScript(const std::string& Name, const WIN32_FILE_ATTRIBUTE_DATA& Data) {
  return MatchesPattern(Name, "*.txt") && IsOrdinaryFile(Data.dwFileAttributes);
}

FileStamp StampOf(const WIN32_FILE_ATTRIBUTE_DATA& Data) {
  return {(static_cast<std::uint64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow,
          (static_cast<std::uint64_t>(Data.ftLastWriteTime.dwHighDateTime) << 32) | Data.ftLastWriteTime.dwLowDateTime};
}

}  // namespace

std::optional<FileStamp> StampOfFile(const std::string& File) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Widen(File).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return StampOf(data);
}

SaveSettler::Look LookAtScript(const std::string& File) {
  SaveSettler::Look look;
  const std::wstring path = Widen(File);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) || !IsScript(File, data)) {
    look.Is = SaveSettler::Look::Gone;
    return look;
  }
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    look.Is = SaveSettler::Look::Busy;
    return look;
  }
  CloseHandle(file);
  // The stamp after the open: a write that ended in between is in it.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) look.Is = SaveSettler::Look::Gone;
  look.Stamp = StampOf(data);
  return look;
}

}  // namespace tolvane
