#include "SmartBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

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

}  // namespace

SmartBuffer::SmartBuffer() = default;

SmartBuffer::SmartBuffer(const SmartBuffer& Other)
    : length_(Other.length_), capacity_(Other.capacity_), lineFlag_(Other.lineFlag_) {
  if (Other.storageSize_ > 0) {
    storageSize_ = std::max<std::size_t>(static_cast<std::size_t>(capacity_), kGrowthStep);
    storage_.reset(new char[storageSize_]);
    if (length_ > 0) std::memcpy(storage_.get(), Other.Begin(), static_cast<std::size_t>(length_));
  }
  if (lineFlag_) lastCr_ = Other.lastCr_ - Other.start_;
}

SmartBuffer::SmartBuffer(SmartBuffer&& Other) noexcept
    : storage_(std::move(Other.storage_)),
      storageSize_(std::exchange(Other.storageSize_, 0)),
      start_(std::exchange(Other.start_, 0)),
      length_(std::exchange(Other.length_, 0)),
      capacity_(std::exchange(Other.capacity_, 0)),
      lineFlag_(std::exchange(Other.lineFlag_, false)),
      lastCr_(std::exchange(Other.lastCr_, 0)) {}

SmartBuffer& SmartBuffer::operator=(const SmartBuffer& Other) {
  if (this != &Other) *this = SmartBuffer(Other);
  return *this;
}

SmartBuffer& SmartBuffer::operator=(SmartBuffer&& Other) noexcept {
  if (this != &Other) {
    storage_ = std::move(Other.storage_);
    storageSize_ = std::exchange(Other.storageSize_, 0);
    start_ = std::exchange(Other.start_, 0);
    length_ = std::exchange(Other.length_, 0);
    capacity_ = std::exchange(Other.capacity_, 0);
    lineFlag_ = std::exchange(Other.lineFlag_, false);
    lastCr_ = std::exchange(Other.lastCr_, 0);
  }
  return *this;
}

void SmartBuffer::Append(const std::string& Text) {
  const std::size_t n = Text.size();
  if (n == 0) return;
  const std::size_t length = static_cast<std::size_t>(length_);
  if (n > kMaxCapacity - length) throw std::length_error(kTooLong);
  const std::size_t newLength = length + n;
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
      if (lineFlag_) lastCr_ -= start_;
      start_ = 0;
    }
  }

  char* end = storage_.get() + start_ + length;
  std::memcpy(end, Text.data(), n);
  const std::size_t cr = Text.rfind('\r');
  if (cr != std::string::npos) {
    lastCr_ = start_ + length + cr;
    lineFlag_ = true;
  }
  capacity_ = static_cast<int32_t>(newCapacity);
  length_ = static_cast<int32_t>(newLength);
}

void SmartBuffer::MoveTo(std::unique_ptr<char[]> Fresh, std::size_t Size) {
  if (length_ > 0) std::memcpy(Fresh.get(), Begin(), static_cast<std::size_t>(length_));
  if (lineFlag_) lastCr_ -= start_;
  storage_ = std::move(Fresh);
  storageSize_ = Size;
  start_ = 0;
}

int32_t SmartBuffer::Backspace(int32_t Spaces) {
  if (Spaces > length_) Spaces = length_;
  if (Spaces > 0) {
    length_ -= Spaces;
    if (length_ == 0) {
      start_ = 0;
      lineFlag_ = false;
    } else if (lineFlag_) {
      const std::size_t end = start_ + static_cast<std::size_t>(length_);
      if (lastCr_ >= end) {
        lineFlag_ = false;
        for (std::size_t i = end; i > start_; --i) {
          if (storage_[i - 1] == '\r') {
            lastCr_ = i - 1;
            lineFlag_ = true;
            break;
          }
        }
      }
    }
  }
  return Spaces;
}

void SmartBuffer::DeleteData(int32_t MaxLen) {
  if (MaxLen <= 0) return;
  ConsumeData(std::min(MaxLen, length_));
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
  lineFlag_ = false;
}

std::string SmartBuffer::GetData(int32_t MaxLen) {
  if (MaxLen < 0) {
    std::string all;
    PeekBuffer(all);
    Flush();
    return all;
  }
  const int32_t n = std::min(MaxLen, length_);
  if (n == 0) return std::string();
  std::string part(Begin(), static_cast<std::size_t>(n));
  ConsumeData(n);
  return part;
}

std::string SmartBuffer::GetLine() {
  if (!lineFlag_) return std::string();
  const char* content = Begin();
  const std::size_t length = static_cast<std::size_t>(length_);
  const std::size_t skip = content[0] == '\n' ? 1 : 0;
  // The line flag guarantees a CR, and a leading LF is not one.
  const char* cr = static_cast<const char*>(std::memchr(content + skip, '\r', length - skip));
  const std::size_t lineEnd = static_cast<std::size_t>(cr - content);
  std::string line(content + skip, lineEnd - skip);
  std::size_t taken = lineEnd + 1;
  if (taken < length && content[taken] == '\n') ++taken;
  ConsumeData(static_cast<int32_t>(taken));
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

void SmartBuffer::ConsumeData(int32_t Count) {
  if (Count <= 0) return;
  length_ -= Count;
  if (length_ == 0) {
    start_ = 0;
    lineFlag_ = false;
    return;
  }
  // Taking from the front only moves the start; the content is moved down
  // lazily by Append when it needs the room.
  start_ += static_cast<std::size_t>(Count);
  if (lineFlag_ && lastCr_ < start_) lineFlag_ = false;
}
