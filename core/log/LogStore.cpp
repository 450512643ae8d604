#include "core/log/LogStore.h"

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

bool LogStore::CopyTo(std::uint64_t From, std::uint64_t Count,
                      const std::function<bool(std::string_view)>& Sink) const {
  const std::uint64_t end = std::min(Size(), From + std::min(Count, Size()));
  if (From < std::min(end, onFile_)) {
    const std::uint64_t fileEnd = std::min(end, onFile_);
    std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(fileEnd - From, kCopyPiece)));
    for (std::uint64_t at = From; at < fileEnd;) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(fileEnd - at, piece.size()));
      if (!file_->Read(at, piece.data(), count) || !Sink(std::string_view(piece.data(), count))) return false;
      at += count;
    }
  }
  for (std::uint64_t at = std::max(From, onFile_); at < end; at += kCopyPiece) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, kCopyPiece));
    if (!Sink(std::string_view(memory_).substr(static_cast<std::size_t>(at - onFile_), count))) return false;
  }
  return true;
}

}  // namespace tolvane
