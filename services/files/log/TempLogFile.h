// TempLogFile: where LogStore keeps the log, a file of its own in the user's
// temporary folder ("Tolvane-log-<process id>-<n>.tmp"). It is opened for
// deletion on close, so the system removes it however the program ends
// (closing the window, File > Exit, a crash).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/Base.h"
#include "core/log/LogModel.h"

namespace tolvane {

class TempLogFile : public LogStore::Medium {
 public:
  // A new empty file; null when none can be made.
  static std::unique_ptr<TempLogFile> Create();

  std::size_t Write(std::string_view Text) override;
  bool Read(std::uint64_t Offset, char* Into, std::size_t Count) override;
  bool Empty() override;

 private:
  explicit TempLogFile(UniqueHandle File) : file_(std::move(File)) {}

  UniqueHandle file_;
  std::uint64_t size_ = 0;
};

}  // namespace tolvane
