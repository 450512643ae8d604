#include "services/files/PendingFile.h"

#include <windows.h>

#include <utility>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "services/files/TemporaryRemoval.h"

namespace tolvane {

namespace {

// Path made absolute, or as given when it cannot be.
std::wstring FullOrGiven(const std::string& Path) {
  const std::string full = FullPath(Path);
  return Widen(full.empty() ? Path : full);
}

}  // namespace

PendingFile::PendingFile(const std::string& Target, std::string Source)
    : target_(Target), source_(std::move(Source)), fullTarget_(FullOrGiven(Target)) {
  // A serial number not in use yet; after ten thousand names something else
  // is wrong, and the writer will meet it too (a missing folder, no rights).
  constexpr uint32_t kSerials = 10000;
  for (uint32_t serial = 1;; ++serial) {
    temporary_ = TemporaryFileBeside(Target, GetCurrentProcessId(), serial);
    fullTemporary_ = FullOrGiven(temporary_);
    UniqueHandle file(
        CreateFileW(fullTemporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    error_ = file ? 0 : GetLastError();
    if (file || error_ != ERROR_FILE_EXISTS || serial == kSerials) break;
  }
  pending_ = error_ == 0;
}

FileChange PendingFile::Compare() const { return CompareFiles(fullTemporary_, fullTarget_); }

PendingFile::~PendingFile() { Discard(); }

uint32_t PendingFile::Commit() { return CommitTo(fullTarget_); }

uint32_t PendingFile::CommitAs(const std::string& Other) { return CommitTo(FullOrGiven(Other)); }

std::string PendingFile::FullTarget() const { return Narrow(fullTarget_); }
std::string PendingFile::FullTemporary() const { return Narrow(fullTemporary_); }

uint32_t PendingFile::CommitTo(const std::wstring& Target) {
  if (!pending_) return ERROR_FILE_NOT_FOUND;
  const uint32_t error = PutInPlace(fullTemporary_, Target);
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
  RetryWhileInUse(true, [this] { return RemoveTemporary(fullTemporary_); });
}

}  // namespace tolvane
