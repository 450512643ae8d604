// SmartBuffer: a growable text buffer, the console pipe's read buffer and
// write queue. Text is appended at the end and taken from the front: all at
// once or a bounded piece (GetData), as CR-terminated lines (GetLine), or as
// a bounded copy of the front (PeekData) followed by DeleteData of what was
// used; each costs what it copies however long the content (a writer
// offering a long queue piece by piece, or a host taking lines one by one,
// stays linear). Backspace takes from the end.
//
// Lines end at CR. HasLine is true exactly while the content holds a CR; one
// LF right after the CR of a line leaves with it, and an LF that stands first
// when a line is taken is dropped too (a CR LF split across two appends).
// Any other LF is an ordinary character: text with LF-only line ends never
// makes a line.
//
// Capacity() is the nominal storage size: 0 for a new buffer, grown in whole
// steps of 1000 characters to fit the content, brought back to 10000 by Flush
// (and GetData() of everything) when larger, so a finished child's memory is
// given back.
//
// Failure: Append throws std::length_error when the content would pass
// MaxLength and std::bad_alloc when memory runs out; the buffer is then as
// before the call. Text that fits the storage already held never needs
// memory. Nothing else throws but std::bad_alloc from building a result.
// Out-of-range counts are clamped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tolvane {

class SmartBuffer {
 public:
  // The most the buffer holds: the largest whole step of capacity in an int32_t.
  static constexpr int32_t MaxLength = 2147483000;

  SmartBuffer();
  SmartBuffer(const SmartBuffer&) = delete;
  SmartBuffer& operator=(const SmartBuffer&) = delete;

  // Adds Text at the end. An empty Text changes nothing.
  void Append(const std::string& Text);
  // Removes up to MaxLen characters from the front; nothing when MaxLen <= 0.
  void DeleteData(int32_t MaxLen);
  // Empties the buffer and trims a capacity above 10000 to 10000.
  void Flush();
  // Takes characters from the front: all of them when MaxLen is negative
  // (then Flush), none when it is 0, at most MaxLen otherwise (no trim).
  std::string GetData(int32_t MaxLen = -1);
  // Takes the first CR-terminated line without its line end (see above); an
  // empty string, and nothing taken, while no CR waits.
  std::string GetLine();
  // Whether the content holds a CR: a line is waiting.
  bool HasLine() const { return crCount_ > 0; }
  int32_t Length() const { return length_; }
  // Removes up to Spaces characters from the end and returns how many went;
  // a Spaces of 0 or less removes nothing and is returned as it is.
  int32_t Backspace(int32_t Spaces = 1);
  // Data receives a copy of the whole content; the buffer is unchanged.
  void PeekBuffer(std::string& Data) const;
  // Data receives a copy of at most MaxLen characters from the front (none
  // when MaxLen <= 0); the buffer is unchanged.
  void PeekData(std::string& Data, int32_t MaxLen) const;
  // The nominal storage size (see above), for the tests of memory given back.
  int32_t Capacity() const { return capacity_; }

 private:
  const char* Begin() const { return storage_.get() + start_; }
  // Moves the content to the front of Fresh, which becomes the storage.
  void MoveTo(std::unique_ptr<char[]> Fresh, std::size_t Size);
  // Removes N characters (0 <= N <= length) from the front, or from the end.
  void TakeFront(int32_t N);
  void TakeBack(int32_t N);

  std::unique_ptr<char[]> storage_;  // content is [start_, start_ + length_)
  std::size_t storageSize_ = 0;      // allocated chars
  std::size_t start_ = 0;            // chars taken from the front, not yet compacted
  int32_t length_ = 0;
  int32_t capacity_ = 0;
  // CRs in the content: a count, not a flag, so a removal counts only what
  // it removes (or what stays, when that is shorter) instead of searching
  // the rest. It costs a drain in 80-character pieces 4.8 ns a piece against
  // 0.9 without (bench_text_buffer); a rescan of the rest would make it
  // quadratic.
  int32_t crCount_ = 0;
};

}  // namespace tolvane
