#include "pipe/text_buffer/SmartBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace tolvane {

namespace {

constexpr std::size_t kGrowthStep = 1000;
constexpr std::size_t kTrimSize = 10000;
constexpr std::size_t kMaxCapacity = static_cast<std::size_t>(SmartBuffer::MaxLength);
// Capacity() is an int32_t and grows in whole steps, so the most the buffer
// holds is the largest whole step an int32_t can count.
static_assert(kMaxCapacity ==
              static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) / kGrowthStep * kGrowthStep);
// Append's refusal names that limit (a literal: nothing is built while it throws).
constexpr char kTooLong[] = "SmartBuffer.Append: the buffer would pass its limit of 2147483000 characters";
static_assert(SmartBuffer::MaxLength == 2147483000, "kTooLong names MaxLength");

// memchr skips the stretches between line ends at the library's speed.
int32_t CountCRs(const char* Text, std::size_t Size) {
  int32_t count = 0;
  const char* const end = Text + Size;
  const char* cr = Text;
  while ((cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<std::size_t>(end - cr))))) {
    ++count;
    ++cr;
  }
  return count;
}

}  // namespace

SmartBuffer::SmartBuffer() = default;

void SmartBuffer::Append(const std::string& Text) {
  const std::size_t n = Text.size();
  if (n == 0) return;
  const std::size_t length = static_cast<std::size_t>(length_);
  if (n > kMaxCapacity - length) throw std::length_error(kTooLong);
  const std::size_t newLength = length + n;
  const int32_t crs = CountCRs(Text.data(), n);
  std::size_t newCapacity = static_cast<std::size_t>(capacity_);
  if (newLength > newCapacity) newCapacity = (newLength + kGrowthStep - 1) / kGrowthStep * kGrowthStep;

  // Everything that can throw happens before the first change.
  if (start_ + newLength > storageSize_) {
    const std::size_t grown = std::max(newCapacity, std::min(storageSize_ + storageSize_ / 2, kMaxCapacity));
    const bool fitsAfterCompaction = newLength <= storageSize_;
    // Moving the content down costs its length; it is paid for by the
    // characters taken from the front since the last move (start_), which
    // keeps append/take patterns linear. Otherwise grow geometrically.
    bool compact = fitsAfterCompaction && (start_ >= length / 2 || grown <= storageSize_);
    if (!compact) {
      // Text that fits the storage already held must not fail for want
      // of memory: then the content is moved down after all.
      std::unique_ptr<char[]> fresh(fitsAfterCompaction ? new (std::nothrow) char[grown] : new char[grown]);
      if (fresh)
        MoveTo(std::move(fresh), grown);
      else
        compact = true;
    }
    if (compact) {
      std::memmove(storage_.get(), Begin(), length);
      start_ = 0;
    }
  }

  char* end = storage_.get() + start_ + length;
  std::memcpy(end, Text.data(), n);
  capacity_ = static_cast<int32_t>(newCapacity);
  length_ = static_cast<int32_t>(newLength);
  crCount_ += crs;
}

void SmartBuffer::MoveTo(std::unique_ptr<char[]> Fresh, std::size_t Size) {
  if (length_ > 0) std::memcpy(Fresh.get(), Begin(), static_cast<std::size_t>(length_));
  storage_ = std::move(Fresh);
  storageSize_ = Size;
  start_ = 0;
}

void SmartBuffer::TakeFront(int32_t N) {
  if (N <= 0) return;
  if (crCount_ > 0) {
    const std::size_t n = static_cast<std::size_t>(N), rest = static_cast<std::size_t>(length_ - N);
    crCount_ = n <= rest ? crCount_ - CountCRs(Begin(), n) : CountCRs(Begin() + n, rest);
  }
  length_ -= N;
  // Taking from the front only moves the start; the content is moved down
  // lazily by Append when it needs the room.
  start_ = length_ == 0 ? 0 : start_ + static_cast<std::size_t>(N);
}

void SmartBuffer::TakeBack(int32_t N) {
  if (N <= 0) return;
  if (crCount_ > 0) {
    const std::size_t n = static_cast<std::size_t>(N), rest = static_cast<std::size_t>(length_ - N);
    crCount_ = n <= rest ? crCount_ - CountCRs(Begin() + rest, n) : CountCRs(Begin(), rest);
  }
  length_ -= N;
  if (length_ == 0) start_ = 0;
}

void SmartBuffer::DeleteData(int32_t MaxLen) {
  if (MaxLen > 0) TakeFront(std::min(MaxLen, length_));
}

int32_t SmartBuffer::Backspace(int32_t Spaces) {
  Spaces = std::min(Spaces, length_);
  TakeBack(Spaces);
  return Spaces;
}

void SmartBuffer::Flush() {
  if (capacity_ > static_cast<int32_t>(kTrimSize)) capacity_ = static_cast<int32_t>(kTrimSize);
  if (storageSize_ > kTrimSize) {
    storage_.reset();
    storage_.reset(new (std::nothrow) char[kTrimSize]);
    storageSize_ = storage_ ? kTrimSize : 0;
  }
  start_ = 0;
  length_ = 0;
  crCount_ = 0;
}

std::string SmartBuffer::GetData(int32_t MaxLen) {
  std::string front;
  if (MaxLen < 0) {
    PeekData(front, length_);
    Flush();
  } else {
    PeekData(front, MaxLen);
    TakeFront(static_cast<int32_t>(front.size()));
  }
  return front;
}

std::string SmartBuffer::GetLine() {
  if (crCount_ == 0) return std::string();
  if (*Begin() == '\n') TakeFront(1);
  const char* cr = static_cast<const char*>(std::memchr(Begin(), '\r', static_cast<std::size_t>(length_)));
  const auto lineLength = static_cast<std::size_t>(cr - Begin());
  std::string line(Begin(), lineLength);
  // The line holds no CR; its end is the one removed.
  length_ -= static_cast<int32_t>(lineLength + 1);
  start_ = length_ == 0 ? 0 : start_ + lineLength + 1;
  --crCount_;
  if (length_ > 0 && *Begin() == '\n') TakeFront(1);
  return line;
}

void SmartBuffer::PeekBuffer(std::string& Data) const { PeekData(Data, length_); }

void SmartBuffer::PeekData(std::string& Data, int32_t MaxLen) const {
  const int32_t n = std::min(MaxLen, length_);
  if (n <= 0)
    Data.clear();
  else
    Data.assign(Begin(), static_cast<std::size_t>(n));
}

}  // namespace tolvane
