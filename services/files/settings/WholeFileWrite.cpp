#include "services/files/settings/WholeFileWrite.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "services/files/FileChange.h"
#include "core/jobs/JobRules.h"
#include "services/files/TemporaryRemoval.h"

namespace tolvane {

namespace {

// The last error, or Fallback when a failed call left none.
DWORD LastErrorOr(DWORD Fallback) {
  const DWORD error = GetLastError();
  return error != 0 ? error : Fallback;
}

}  // namespace

WholeFileWrite::WholeFileWrite(std::wstring Path) : path_(std::move(Path)) {
  const std::size_t cut = path_.find_last_of(L"\\/:");
  const std::wstring folder = cut == std::wstring::npos ? std::wstring() : path_.substr(0, cut + 1);
  // A serial number not in use yet; after ten thousand names something else is wrong.
  for (std::uint32_t serial = 1; serial <= 10000; ++serial) {
    temporary_ = folder + Widen(TemporaryFileBeside("", GetCurrentProcessId(), serial));
    file_.reset(CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    error_ = file_ ? 0 : LastErrorOr(ERROR_FILE_EXISTS);
    if (file_) return;
    if (error_ != ERROR_FILE_EXISTS) break;
  }
  temporary_.clear();
}

WholeFileWrite::~WholeFileWrite() { Discard(); }

bool WholeFileWrite::Write(std::string_view Bytes) {
  if (!file_) return false;
  while (!Bytes.empty()) {
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(Bytes.size(), 1u << 24));
    if (!WriteFile(file_.get(), Bytes.data(), count, &written, nullptr) || written == 0) {
      error_ = LastErrorOr(ERROR_WRITE_FAULT);
      Discard();
      return false;
    }
    Bytes.remove_prefix(written);
  }
  return true;
}

DWORD WholeFileWrite::Commit() {
  if (!file_) return error_ != 0 ? error_ : ERROR_INVALID_HANDLE;
  if (!FlushFileBuffers(file_.get())) {
    error_ = LastErrorOr(ERROR_WRITE_FAULT);
    Discard();
    return error_;
  }
  file_.reset();
  // While any program has the file open (a Tolvane starting reads it, a
  // virus scanner looks at it) the rename is refused, as "access denied":
  // tried again for a while; a read-only file's refusal is final.
  error_ = RetryWhileInUse(!IsReadOnlyFile(path_), [&] {
    return MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  });
  if (error_ != 0) RemoveTemporary(temporary_);
  temporary_.clear();
  return error_;
}

void WholeFileWrite::Discard() {
  file_.reset();
  if (!temporary_.empty()) RemoveTemporary(temporary_);
  temporary_.clear();
}

DWORD WriteWholeFile(const std::wstring& Path, std::string_view Bytes) {
  WholeFileWrite file(Path);
  if (!file.Write(Bytes)) return file.Error();
  return file.Commit();
}

}  // namespace tolvane
