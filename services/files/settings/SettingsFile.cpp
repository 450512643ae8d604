#include "services/files/settings/SettingsFile.h"

#include <optional>
#include <utility>

#include "base/Base.h"
#include "services/files/FileChange.h"
#include "core/jobs/JobRules.h"
#include "services/files/settings/WholeFileWrite.h"

namespace tolvane {

namespace {

// The settings are a few hundred bytes; a larger file is no settings file
// and is neither read nor written.
constexpr LONGLONG kMaxBytes = 16 << 20;

// File's bytes; nothing when they cannot be read (the system's last error says why).
std::optional<std::string> ReadAll(HANDLE File) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(File, &size)) return std::nullopt;
  if (size.QuadPart > kMaxBytes) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(File, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr))
      return std::nullopt;
    if (read == 0) break;  // shorter than it was a moment ago
    got += read;
  }
  bytes.resize(got);
  return bytes;
}

std::string FileNameOf(const std::string& Path) { return Path.substr(Path.find_last_of("\\/") + 1); }

constexpr DWORD kAllSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::string SettingsFile::BesideProgram(const std::string& Program) {
  const std::size_t cut = Program.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? std::string() : Program.substr(0, cut + 1);
  const std::string path = folder + ApplicationName(Program) + ".ini";
  return IsFile(path) ? path : std::string();
}

SettingsFile::SettingsFile(std::string Path) : path_(std::move(Path)) {
  UniqueHandle file(CreateFileW(Widen(path_).c_str(), GENERIC_READ, kAllSharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  if (const std::optional<std::string> bytes = ReadAll(file.get())) values_ = IniFile(*bytes);
}

void SettingsFile::Save(const std::function<void(IniFile&)>& Change) {
  const std::string before = values_.Bytes();
  Change(values_);
  if (values_.Bytes() == before) return;
  if (const DWORD error = Write(Change)) NotKept(error);
}

DWORD SettingsFile::Write(const std::function<void(IniFile&)>& Change) const {
  const std::wstring path = Widen(path_);
  // Wine renames over a read-only file; an administrator may open one to write.
  if (IsReadOnlyFile(path)) return ERROR_FILE_READ_ONLY;
  IniFile now;
  {
    // Opened to write as well, though only read: that is refused while
    // another program holds the file open without letting others write it.
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kAllSharing, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return GetLastError();
    const std::optional<std::string> bytes = ReadAll(file.get());
    if (!bytes) return GetLastError() != 0 ? GetLastError() : ERROR_READ_FAULT;
    now = IniFile(*bytes);
  }  // closed before the rename, which an open handle would refuse
  Change(now);
  return WriteWholeFile(path, now.Bytes());
}

void SettingsFile::NotKept(DWORD Error) {
  if (notKept_) return;
  notKept_ = true;
  const std::string text = NotKeptText(FileNameOf(path_), Error);
  if (tell_)
    tell_(text);
  else
    untold_ = text;
}

void SettingsFile::OnNotKept(std::function<void(const std::string&)> Tell) {
  tell_ = std::move(Tell);
  if (tell_ && !untold_.empty()) tell_(std::exchange(untold_, std::string()));
}

std::string SettingsFile::NotKeptText(const std::string& FileName, DWORD Error) {
  const std::string lasting = ", so changed settings last only until Tolvane closes.";
  switch (Error) {
    case ERROR_FILE_READ_ONLY:
      return FileName + " is read-only" + lasting;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileName + " is in use by another program" + lasting;
    default:
      return FileName + " cannot be written" + lasting + " " + SystemErrorSentence(Error);
  }
}

}  // namespace tolvane
