#include "PendingFile.h"

#include <windows.h>

#include "Job.h"
#include "SystemPaths.h"
#include "UniqueHandle.h"
#include "WinText.h"

namespace {

// Path made absolute, or as given when it cannot be.
std::wstring FullOrGiven(const std::string& Path) {
  const std::string full = FullPath(Path);
  return Widen(full.empty() ? Path : full);
}

// Runs Step until it succeeds or fails for another reason than the file
// being in use; 0 or the last error. Removing a file that is being removed
// (a handle to it still open) fails with "access denied" too; renaming over
// a read-only target fails so for good.
template <typename Step>
uint32_t WhileInUse(bool AccessDeniedMeansInUse, Step step) {
  for (int waited = 0;; waited += 10) {
    if (step()) return 0;
    const DWORD error = GetLastError();
    const bool inUse = error == ERROR_SHARING_VIOLATION || (AccessDeniedMeansInUse && error == ERROR_ACCESS_DENIED);
    if (!inUse || waited >= PendingFile::kInUseWaitMs) return error;
    Sleep(10);
  }
}

}  // namespace

PendingFile::PendingFile(const std::string& Target) : target_(Target), fullTarget_(FullOrGiven(Target)) {
  // A serial number not in use yet; after ten thousand names something else
  // is wrong, and the writer will meet it too (a missing folder, no rights).
  constexpr uint32_t kSerials = 10000;
  for (uint32_t serial = 1;; ++serial) {
    temporary_ = tolvane::TemporaryFileBeside(Target, GetCurrentProcessId(), serial);
    fullTemporary_ = FullOrGiven(temporary_);
    UniqueHandle file(
        CreateFileW(fullTemporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file || GetLastError() != ERROR_FILE_EXISTS || serial == kSerials) break;
  }
}

PendingFile::~PendingFile() { Discard(); }

uint32_t PendingFile::Commit() {
  if (!pending_) return ERROR_FILE_NOT_FOUND;
  const uint32_t error = WhileInUse(false, [this] {
    return MoveFileExW(fullTemporary_.c_str(), fullTarget_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  });
  if (error != 0) {
    Discard();
    return error;
  }
  pending_ = false;
  return 0;
}

void PendingFile::Discard() {
  if (!pending_) return;
  pending_ = false;
  WhileInUse(true, [this] { return DeleteFileW(fullTemporary_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; });
}
