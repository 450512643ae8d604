/*
 * Splits the log between a file, which holds its first bytes, and memory, which holds the rest.
 * Once memory holds text, Append leaves the file alone until Clear, so reading the file and then
 * memory gives the original order.
 */
#include "LogStore.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tolvane {

std::string SavedLogName(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  char name[64];
  std::snprintf(name, sizeof name, "Tolvane %04d-%02d-%02d %02d-%02d-%02d.log", Year, Month, Day, Hour, Minute, Second);
  return name;
}

void LogStore::Append(std::string_view Text) {
  if (OnFile()) {
    // If 6 of 10 bytes are written, onFile_ grows by 6 and the last 4 go to memory.
    const std::size_t written = std::min(file_->Write(Text), Text.size());
    onFile_ += written;
    Text.remove_prefix(written);
  }
  memory_.append(Text);
}

void LogStore::Clear() {
  // A file given up here leaves later text to memory alone.
  if (file_ && !file_->Empty()) file_.reset();
  onFile_ = 0;
  std::string().swap(memory_);  // gives the memory back
}

bool LogStore::CopyTo(const std::function<bool(std::string_view)>& Sink) const {
  if (onFile_ > 0) {
    std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(onFile_, kCopyPiece)));
    for (std::uint64_t at = 0; at < onFile_;) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(onFile_ - at, piece.size()));
      if (!file_->Read(at, piece.data(), count) || !Sink(std::string_view(piece.data(), count))) return false;
      at += count;
    }
  }
  for (std::size_t at = 0; at < memory_.size(); at += kCopyPiece)
    if (!Sink(std::string_view(memory_).substr(at, kCopyPiece))) return false;
  return true;
}

}  // namespace tolvane
