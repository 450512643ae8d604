#include "qarn/files.h"

#include "qarn/formats.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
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
    case ERROR_BAD_NETPATH: return "no such file";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "the file is in use";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_WRITE_PROTECT: return "the disk is write-protected";
    default: return "system error " + std::to_string(code);
  }
}

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE v) : h(v) {}
  ~Handle() { if (h != INVALID_HANDLE_VALUE) CloseHandle(h); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Close() {
    BOOL ok = CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    return ok != 0;
  }
};
#else
std::string Why(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return "no such file";
    case EACCES:
    case EPERM: return "access denied";
    case ENOSPC: return "the disk is full";
    case EROFS: return "the disk is write-protected";
    default: return std::strerror(code);
  }
}

struct Fd {
  int fd;
  explicit Fd(int v) : fd(v) {}
  ~Fd() { if (fd >= 0) ::close(fd); }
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

std::string DirPart(const std::string& path) {
  return path.substr(0, path.size() - BaseName(path).size());
}

#ifdef _WIN32

bool ReadWholeFile(const std::string& path, std::string& data, std::string& error) {
  // Opening a device could wait for a console or a serial port.
  if (IsDeviceName(BaseName(path))) {
    error = "cannot read: a device, not a file";
    return false;
  }
  DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    error = "cannot read: it is a directory";
    return false;
  }
  Handle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f.h == INVALID_HANDLE_VALUE) {
    error = "cannot open: " + Why(GetLastError());
    return false;
  }
  if (GetFileType(f.h) != FILE_TYPE_DISK) {
    error = "cannot read: not a regular file";
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f.h, &size)) {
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
    if (!ReadFile(f.h, &data[done], static_cast<DWORD>(data.size() - done), &got, nullptr)) {
      error = "cannot read: " + Why(GetLastError());
      return false;
    }
    if (got == 0) break;
    done += got;
  }
  data.resize(done);
  return true;
}

bool SaveFile(const std::string& path, const std::string& data, std::string& error) {
  if (IsDeviceName(BaseName(path))) {
    error = "cannot write: a device, not a file";
    return false;
  }
  std::string temp;
  HANDLE raw = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TempName(path);
    raw = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (raw == INVALID_HANDLE_VALUE) {
    error = "cannot create: " + Why(GetLastError());
    return false;
  }
  Handle f(raw);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 24));
    DWORD wrote = 0;
    ok = WriteFile(f.h, data.data() + done, chunk, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  DWORD code = ok ? 0 : GetLastError();
  if (!f.Close() && ok) {
    ok = false;
    code = GetLastError();
  }
  if (ok && !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ok = false;
    code = GetLastError();
    DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
      DeleteFileA(temp.c_str());
      error = "cannot write: a directory of that name is in the way";
      return false;
    }
  }
  if (!ok) {
    DeleteFileA(temp.c_str());
    error = "cannot write: " + Why(code);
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
    if (wrote <= 0) code = wrote < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(wrote);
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
