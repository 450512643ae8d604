// SmartBuffer: a growable text buffer. Text is appended at the end and taken
// from the front in bounded pieces, whole, or as CR-terminated lines; HasLine
// tells without a search whether a complete line is waiting.
//
// Text is one char per byte. Only CR (13) ends a line; GetLine also drops one
// LF directly after the CR and an LF that stands first in the content.
//
// Capacity() is the buffer's nominal storage size: 0 for a new buffer, then
// grown in whole steps of 1000 characters to fit the content, and brought back
// to 10000 by Flush (and by GetData() with a negative MaxLen) when it is
// larger. The memory actually held may be laid out differently (content taken
// from the front is skipped over and compacted later), but Flush always gives
// memory above 10000 characters back.
//
// Failure: Append throws when the buffer cannot grow, std::length_error when
// the content would pass MaxLength (2,147,483,000 characters: the capacity,
// in whole steps, must stay within an int32_t) and std::bad_alloc when
// memory runs out; the content, Length, HasLine and Capacity are then exactly
// as before the call. No other operation throws except std::bad_alloc from
// building a result string. Out-of-range counts are clamped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SmartBuffer {
 public:
  // The most the buffer holds: the largest whole step of capacity in an int32_t.
  static constexpr int32_t MaxLength = 2147483000;

  SmartBuffer();
  SmartBuffer(const SmartBuffer& Other);
  SmartBuffer(SmartBuffer&& Other) noexcept;
  SmartBuffer& operator=(const SmartBuffer& Other);
  SmartBuffer& operator=(SmartBuffer&& Other) noexcept;
  ~SmartBuffer() = default;

  // Adds Text at the end. An empty Text changes nothing.
  void Append(const std::string& Text);

  // Removes up to Spaces characters from the end and returns Spaces lowered
  // to Length(); a Spaces of 0 or less removes nothing and is returned as is.
  int32_t Backspace(int32_t Spaces = 1);

  // Removes up to MaxLen characters from the front; nothing when MaxLen <= 0.
  void DeleteData(int32_t MaxLen);

  // Empties the buffer and trims a capacity above 10000 to 10000.
  void Flush();

  // Takes characters from the front: everything when MaxLen is negative
  // (then Flush), nothing when it is 0, at most MaxLen otherwise.
  std::string GetData(int32_t MaxLen = -1);

  // Takes the first CR-terminated line without its line end; an empty
  // string, and no change, when no complete line is waiting.
  std::string GetLine();

  bool HasLine() const { return lineFlag_; }
  int32_t Length() const { return length_; }

  // Data receives a copy of the whole content; the buffer is unchanged.
  void PeekBuffer(std::string& Data) const;
  // Data receives a copy of at most MaxLen characters from the front (none
  // when MaxLen <= 0); the buffer is unchanged. Costs what it copies, not
  // the length of the content, so a writer offering the front of a long
  // queue piece by piece stays linear.
  void PeekData(std::string& Data, int32_t MaxLen) const;

  // For tests and diagnostics: the nominal storage size (see above).
  int32_t Capacity() const { return capacity_; }

 private:
  // Removes the first Count characters (0 <= Count <= Length()).
  void ConsumeData(int32_t Count);

  const char* Begin() const { return storage_.get() + start_; }
  // Moves the content to the front of Fresh, which becomes the storage.
  void MoveTo(std::unique_ptr<char[]> Fresh, std::size_t Size);

  std::unique_ptr<char[]> storage_;  // content is [start_, start_ + length_)
  std::size_t storageSize_ = 0;      // allocated chars
  std::size_t start_ = 0;            // chars taken from the front, not yet compacted
  int32_t length_ = 0;
  int32_t capacity_ = 0;
  bool lineFlag_ = false;
  std::size_t lastCr_ = 0;  // index into storage_ of the last CR; valid while lineFlag_
};
