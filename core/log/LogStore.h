// LogStore: everything the log was given since the window opened (or since
// the last Clear), in order, as UTF-8: the tools' text as they wrote it
// (decoded, line ends untouched) and the program's own lines with CR LF.
// File > Save Log As... writes it out. Portable: no Windows header.
//
// The rich-text box shows only the newest part of the log (LogView.h); this
// store keeps all of it, at about one byte per byte: on a file (a Medium; on
// Windows TempLogFile.h, in the user's temporary folder) so that hundreds of
// megabytes of output cost no memory, or in memory when there is no file.
// Should a write to the file fail (a full disk), what it did not take, and
// everything after it, is kept in memory instead: nothing is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tolvane {

// The name File > Save Log As... proposes for a log saved at that local
// time: "Tolvane 2026-12-24 23-05-09.log" (no character a file name cannot
// hold; a ".log", which the file list never shows).
std::string SavedLogName(int Year, int Month, int Day, int Hour, int Minute, int Second);

class LogStore {
 public:
  // Where the store keeps its text.
  class Medium {
   public:
    virtual ~Medium() = default;
    // Appends Text at the end; returns how many bytes were written (all of
    // them, unless the medium failed).
    virtual std::size_t Write(std::string_view Text) = 0;
    // Reads Count bytes from offset At; false when that fails.
    virtual bool Read(std::uint64_t At, char* Into, std::size_t Count) = 0;
    // Drops everything; false when that fails.
    virtual bool Empty() = 0;
  };

  // Pieces in which CopyTo hands out the text.
  static constexpr std::size_t kCopyPiece = 1 << 20;

  // File may be null: the store keeps everything in memory.
  explicit LogStore(std::unique_ptr<Medium> File = nullptr) : file_(std::move(File)) {}

  void Append(std::string_view Text);
  // Drops everything (a file that cannot be emptied is given up).
  void Clear();
  std::uint64_t Size() const { return onFile_ + memory_.size(); }
  // Whether the text is (still) kept on the file alone.
  bool OnFile() const { return file_ && memory_.empty(); }

  // Hands the whole text to Sink, in order, in pieces of at most kCopyPiece
  // bytes. False when a read or Sink failed (Sink returns false to stop).
  bool CopyTo(const std::function<bool(std::string_view)>& Sink) const { return CopyTo(0, Size(), Sink); }
  // The same for Count bytes from offset From (what there is of them).
  bool CopyTo(std::uint64_t From, std::uint64_t Count, const std::function<bool(std::string_view)>& Sink) const;

 private:
  std::unique_ptr<Medium> file_;
  std::uint64_t onFile_ = 0;  // the first bytes, on file_
  std::string memory_;        // the bytes after them
};

}  // namespace tolvane
