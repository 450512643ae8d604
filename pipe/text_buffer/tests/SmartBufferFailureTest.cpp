// An Append that cannot grow throws and leaves the buffer as it was. Memory
// exhaustion is simulated by this program's own global operator new, which
// fails allocations from a chosen size on while armed.
#include "pipe/text_buffer/SmartBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

// The replacements below pair malloc with free; GCC cannot see that once it
// inlines them into the test's own new/delete expressions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::size_t gFailFrom = std::numeric_limits<std::size_t>::max();
}

void* operator new(std::size_t size) {
  if (size >= gFailFrom) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace tolvane {

namespace {

class FailAllocationsFrom {
 public:
  explicit FailAllocationsFrom(std::size_t size) { gFailFrom = size; }
  ~FailAllocationsFrom() { gFailFrom = std::numeric_limits<std::size_t>::max(); }
};

struct State {
  std::string content;
  int32_t length;
  int32_t capacity;
  bool hasLine;
  bool operator==(const State& o) const {
    return content == o.content && length == o.length && capacity == o.capacity && hasLine == o.hasLine;
  }
};

State StateOf(const SmartBuffer& b) {
  State s{{}, b.Length(), b.Capacity(), b.HasLine()};
  b.PeekBuffer(s.content);
  return s;
}

#if defined(__cpp_lib_string_resize_and_overwrite)
// A string of the given length whose characters are never written, so its
// pages are never touched: a test can hand Append gigabytes without using them.
std::string HollowString(std::size_t size) {
  std::string s;
  s.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
  return s;
}
#endif

// The content before a failing Append: partly taken, so it does not start
// at the front of the storage, and its only CR taken with it, so a failed
// Append of CRs must leave no line behind.
void Prepare(SmartBuffer& b) {
  b.Append("\r\n" + std::string(900, 'x') + "rest");
  b.DeleteData(100);
}

TEST(SmartBufferFailure, OutOfMemoryWhileGrowingLeavesTheContent) {
  SmartBuffer b;
  Prepare(b);
  const State before = StateOf(b);
  ASSERT_EQ(before.capacity, 1000);
  const std::string text(5000, '\r');
  {
    FailAllocationsFrom fail(1000);
    EXPECT_THROW(b.Append(text), std::bad_alloc);
  }
  EXPECT_TRUE(StateOf(b) == before);
  b.Append(text);
  EXPECT_EQ(b.Capacity(), 6000);
  EXPECT_EQ(b.GetData(), std::string(802, 'x') + "rest" + text);
}

TEST(SmartBufferFailure, TextThatFitsTheCapacityNeedsNoMemory) {
  SmartBuffer b;
  Prepare(b);
  const std::string text(190, 'y');
  State expected = StateOf(b);
  expected.content += text;
  expected.length += 190;
  {
    FailAllocationsFrom fail(1);
    b.Append(text);
  }
  EXPECT_TRUE(StateOf(b) == expected);
}

TEST(SmartBufferFailure, FlushWithoutMemoryStillEmpties) {
  SmartBuffer b;
  b.Append(std::string(20000, '\r'));
  {
    FailAllocationsFrom fail(1);
    b.Flush();
  }
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.Capacity(), 10000);
  b.Append("ab\r");
  EXPECT_EQ(b.GetData(), "ab\r");
  EXPECT_EQ(b.Capacity(), 10000);
}

class SmartBufferTooLong : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SmartBufferTooLong, AppendThrowsAndLeavesTheContent) {
#if !defined(__cpp_lib_string_resize_and_overwrite)
  GTEST_SKIP() << "needs std::string::resize_and_overwrite to build the text without filling it";
#else
  SmartBuffer b;
  Prepare(b);
  const State before = StateOf(b);
  const std::string text = HollowString(GetParam() - static_cast<std::size_t>(before.length));
  try {
    b.Append(text);
    ADD_FAILURE() << "no std::length_error";
  } catch (const std::length_error& e) {
    // The refusal names the buffer's real limit.
    EXPECT_NE(std::string(e.what()).find(std::to_string(SmartBuffer::MaxLength)), std::string::npos) << e.what();
  }
  EXPECT_TRUE(StateOf(b) == before);
  b.Append("\r");
  EXPECT_EQ(b.Length(), before.length + 1);
  EXPECT_TRUE(b.HasLine());
#endif
}

// Total lengths: the first that no capacity of whole 1000s within 32 bits holds,
// the first past the 32-bit range, and one past 32 bits unsigned.
INSTANTIATE_TEST_SUITE_P(Totals, SmartBufferTooLong,
                         ::testing::Values(std::size_t{2147483001}, std::size_t{2147483648},
                                           std::size_t{4294967296 + 10}));

}  // namespace

}  // namespace tolvane
