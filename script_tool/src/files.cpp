#include "script_tool/include/qarn/files.h"

#include "script_tool/include/qarn/formats.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>

#include "base/Base.h"

using namespace tolvane;
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qarn {
namespace {

constexpr std::uint64_t kMaxFileSize = 512ull << 20;

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

std::atomic<unsigned> temp_counter{0};

#ifdef _WIN32
std::string Why(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return "no such file";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "the file is in use";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "the disk is full";
    case ERROR_WRITE_PROTECT:
      return "the disk is write-protected";
    default:
      return "system error " + std::to_string(code);
  }
}

#else
std::string Why(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return "no such file";
    case EACCES:
    case EPERM:
      return "access denied";
    case ENOSPC:
      return "the disk is full";
    case EROFS:
      return "the disk is write-protected";
    default:
      return std::strerror(code);
  }
}

struct Fd {
  int fd;
  explicit Fd(int v) : fd(v) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  bool Close() {
    int r = ::close(fd);
    fd = -1;
    return r == 0;
  }
};
#endif

std::string TempName(const std::string& path) {
#ifdef _WIN32
  unsigned long pid = GetCurrentProcessId();
#else
  unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  return DirPart(path) + ".qarn-" + std::to_string(pid) + "-" + std::to_string(temp_counter++) + ".tmp";
}

}  // namespace

std::string BaseName(const std::string& path) {
  std::size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  return path.substr(i);
}

std::string DirPart(const std::string& path) { return path.substr(0, path.size() - BaseName(path).size()); }

#ifdef _WIN32

bool ReadWholeFile(const std::string& path, std::string& data, std::string& error) {
  // Opening a device could wait for a console or a serial port.
  if (IsDeviceName(BaseName(path))) {
    error = "cannot read: a device, not a file";
    return false;
  }
  // Names are UTF-8 here and UTF-16 to the system, so any name a folder can
  // hold is read, whatever the system's ANSI code page.
  const std::wstring wide = Widen(path);
  DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    error = "cannot read: it is a directory";
    return false;
  }
  UniqueHandle f(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) {
    error = "cannot open: " + Why(GetLastError());
    return false;
  }
  if (GetFileType(f.get()) != FILE_TYPE_DISK) {
    error = "cannot read: not a regular file";
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f.get(), &size)) {
    error = "cannot read: " + Why(GetLastError());
    return false;
  }
  if (static_cast<std::uint64_t>(size.QuadPart) > kMaxFileSize) {
    error = "cannot read: larger than 512 MiB";
    return false;
  }
  data.assign(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD got = 0;
    if (!ReadFile(f.get(), &data[done], static_cast<DWORD>(data.size() - done), &got, nullptr)) {
      error = "cannot read: " + Why(GetLastError());
      return false;
    }
    if (got == 0) break;
    done += got;
  }
  data.resize(done);
  return true;
}

namespace {

// Marks an open file for deletion when its last handle closes, or takes the
// mark back. The system honours the mark also when the process is ended, so a
// temporary file marked this way never outlives a killed qarn.
bool MarkForDeletion(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// Renames the open file `file` to `path`, replacing a file of that name. By
// handle, so nothing can open the temporary file by its name between the end
// of writing and the rename.
bool RenameOpenFile(HANDLE file, const std::string& path) {
  // An absolute path: a relative one is taken from the current directory,
  // not from the file's folder.
  const std::wstring name = Widen(FullPath(path));
  if (name.empty()) return false;
  std::string buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(&buffer[0]);
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace

bool SaveFile(const std::string& path, const std::string& data, std::string& error) {
  if (IsDeviceName(BaseName(path))) {
    error = "cannot write: a device, not a file";
    return false;
  }
  std::wstring temp;
  UniqueHandle f;
  for (int attempt = 0; attempt < 100 && !f; ++attempt) {
    temp = Widen(TempName(path));
    // DELETE access lets this handle set the deletion mark and rename the file.
    f.reset(
        CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!f && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!f) {
    error = "cannot create: " + Why(GetLastError());
    return false;
  }
  // Until the rename, the temporary file goes with its handle: ended at any
  // moment, qarn leaves nothing behind. A file system without the mark (none
  // that Windows writes to lacks it) falls back to removing the file on error.
  const bool marked = MarkForDeletion(f.get(), true);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 24));
    DWORD wrote = 0;
    ok = WriteFile(f.get(), data.data() + done, chunk, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  // Write-back errors (a network share, a full disk) show here, while the
  // file can still be dropped; closing after the rename can lose nothing.
  if (ok && !FlushFileBuffers(f.get())) ok = false;
  DWORD code = ok ? 0 : GetLastError();
  bool in_the_way = false;
  // The mark is taken back only for the rename, which follows at once: a
  // file marked for deletion cannot be renamed on Windows.
  if (ok && marked && !MarkForDeletion(f.get(), false)) {
    ok = false;
    code = GetLastError();
  }
  if (ok && !RenameOpenFile(f.get(), path)) {
    ok = false;
    code = GetLastError();
    DWORD attrs = GetFileAttributesW(Widen(path).c_str());
    in_the_way = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
  }
  if (!ok) {
    MarkForDeletion(f.get(), true);
    f.reset();
    DeleteFileW(temp.c_str());
    error = in_the_way ? "cannot write: a directory of that name is in the way" : "cannot write: " + Why(code);
    return false;
  }
  return true;
}

#else

bool ReadWholeFile(const std::string& path, std::string& data, std::string& error) {
  Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (f.fd < 0) {
    error = "cannot open: " + Why(errno);
    return false;
  }
  struct stat st;
  if (fstat(f.fd, &st) != 0) {
    error = "cannot read: " + Why(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot read: it is a directory";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot read: not a regular file";
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
    error = "cannot read: larger than 512 MiB";
    return false;
  }
  data.clear();
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(f.fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = "cannot read: " + Why(errno);
      return false;
    }
    if (got == 0) break;
    data.append(buf, static_cast<std::size_t>(got));
    if (data.size() > kMaxFileSize) {
      error = "cannot read: larger than 512 MiB";
      return false;
    }
  }
  return true;
}

bool SaveFile(const std::string& path, const std::string& data, std::string& error) {
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = TempName(path);
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) {
    error = "cannot create: " + Why(errno);
    return false;
  }
  Fd f(raw);
  std::size_t done = 0;
  int code = 0;
  while (code == 0 && done < data.size()) {
    ssize_t wrote = ::write(f.fd, data.data() + done, data.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0)
      code = wrote < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(wrote);
  }
  if (!f.Close() && code == 0) code = errno;
  if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    code = errno;
    if (code == EISDIR) {
      ::unlink(temp.c_str());
      error = "cannot write: a directory of that name is in the way";
      return false;
    }
  }
  if (code != 0) {
    ::unlink(temp.c_str());
    error = "cannot write: " + Why(code);
    return false;
  }
  return true;
}

#endif

}  // namespace qarn
