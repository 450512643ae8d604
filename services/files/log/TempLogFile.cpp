#include "services/files/log/TempLogFile.h"

#include <algorithm>

namespace tolvane {

namespace {
// The most one WriteFile or ReadFile call is given.
constexpr std::size_t kMaxCall = 64u << 20;

OVERLAPPED At(std::uint64_t Offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(Offset);
  at.OffsetHigh = static_cast<DWORD>(Offset >> 32);
  return at;
}
}  // namespace

std::unique_ptr<TempLogFile> TempLogFile::Create() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return nullptr;
  for (int n = 1; n <= 100; ++n) {
    const std::wstring path = std::wstring(folder, length) + L"Tolvane-log-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(n) + L".tmp";
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) return std::unique_ptr<TempLogFile>(new TempLogFile(std::move(file)));
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

// Every call says where it reads or writes, so reading for a save never
// moves where the next output goes.
std::size_t TempLogFile::Write(std::string_view Text) {
  std::size_t done = 0;
  while (done < Text.size()) {
    OVERLAPPED at = At(size_);
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(std::min(Text.size() - done, kMaxCall));
    if (!WriteFile(file_.get(), Text.data() + done, count, &written, &at) || written == 0) break;
    done += written;
    size_ += written;
  }
  return done;
}

bool TempLogFile::Read(std::uint64_t Offset, char* Into, std::size_t Count) {
  while (Count > 0) {
    OVERLAPPED at = At(Offset);
    DWORD read = 0;
    const DWORD count = static_cast<DWORD>(std::min(Count, kMaxCall));
    if (!ReadFile(file_.get(), Into, count, &read, &at) || read == 0) return false;
    Offset += read;
    Into += read;
    Count -= read;
  }
  return true;
}

bool TempLogFile::Empty() {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get())) return false;
  size_ = 0;
  return true;
}

}  // namespace tolvane
