// Behaviour of SmartBuffer, case by case: each case is a script of operations
// with their expected results and the expected state after each step.
#include "SmartBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

const std::string CR = "\r";
const std::string LF = "\n";

enum class Op { Append, DeleteData, Flush, GetAll, Take, State };

struct Step {
  Op op;
  std::string text;  // Append: the text; GetAll/Take: the expected result
  int32_t arg = 0;   // DeleteData/Take: the count
  // Expected capacity after the step (State steps only); -1: not checked.
  int32_t capacity = -1;
};

Step Append(std::string t) { return {Op::Append, std::move(t)}; }
// The write queue's way of taking from the front: a bounded peek, then
// DeleteData of as much.
Step Take(int32_t maxLen, std::string expected) { return {Op::Take, std::move(expected), maxLen}; }
Step GetAll(std::string expected) { return {Op::GetAll, std::move(expected)}; }
Step Delete(int32_t maxLen) { return {Op::DeleteData, {}, maxLen}; }
Step Flush() { return {Op::Flush, {}}; }
Step Is(std::string content, int32_t capacity = -1) { return {Op::State, std::move(content), 0, capacity}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Xs(size_t n) { return std::string(n, 'x'); }

const std::vector<Case> kCases = {
    {"NewBufferIsEmpty", {Is("", 0), GetAll(""), Is("", 0), Take(5, ""), Is("", 0)}},
    {"EmptyAppendChangesNothing", {Append(""), Is("", 0), Append("ab" + CR), Append(""), Is("ab" + CR, 1000)}},
    {"GrowthInWholeSteps",
     {Append(Xs(999)), Is(Xs(999), 1000), Append("x"), Is(Xs(1000), 1000), Append("x"), Is(Xs(1001), 2000)}},
    {"AppendOf2500GrowsTo3000", {Append(Xs(2500)), Is(Xs(2500), 3000)}},
    {"OneBigAppendGrowsToTheNeededStep", {Append("a"), Append(Xs(123456)), Is("a" + Xs(123456), 124000)}},
    {"LineEndsAreOrdinaryText", {Append("a" + CR + LF + "b" + LF), Take(3, "a" + CR + LF), Is("b" + LF)}},
    {"TakeBounded", {Append("abcd"), Take(2, "ab"), Is("cd"), Take(0, ""), Is("cd"), Take(10, "cd"), Is("", 1000)}},
    {"GetAllTrimsLargeStorage", {Append(Xs(14500)), Is(Xs(14500), 15000), GetAll(Xs(14500)), Is("", 10000)}},
    {"GetAllKeepsSmallStorage", {Append(Xs(2500)), GetAll(Xs(2500)), Is("", 3000)}},
    {"TakingNeverTrims", {Append(Xs(14500)), Take(14499, Xs(14499)), Is("x", 15000), Take(1, "x"), Is("", 15000)}},
    {"FlushTrimsToTrimSizeOnly",
     {Append(Xs(9500) + CR), Flush(), Is("", 10000), Append(Xs(10001)), Is(Xs(10001), 11000), Flush(), Is("", 10000),
      Append(Xs(10000)), Is(Xs(10000), 10000), Flush(), Is("", 10000)}},
    {"DeleteDataBounds",
     {Append("abc"), Delete(0), Is("abc"), Delete(-5), Is("abc"), Delete(100), Is("", 1000), Delete(1), Is("", 1000)}},
    // Taking from the front, then appending: the content must stay whole when
    // it is moved down in place or into a larger storage.
    {"AfterMovingTheContentDown",
     {Append(Xs(900) + CR + "ab"), Take(500, Xs(500)), Append(Xs(200)), Is(Xs(400) + CR + "ab" + Xs(200), 1000),
      Delete(400), Is(CR + "ab" + Xs(200))}},
    {"AfterRegrowingTheStorage",
     {Append(Xs(900) + CR + "ab"), Take(100, Xs(100)), Append(Xs(150)), Is(Xs(800) + CR + "ab" + Xs(150), 1000),
      Delete(801), Is("ab" + Xs(150), 1000), Append(Xs(2000)), Is("ab" + Xs(2150), 3000)}},
};

class SmartBufferCase : public ::testing::TestWithParam<Case> {};

TEST_P(SmartBufferCase, Steps) {
  SmartBuffer buffer;
  const auto& steps = GetParam().steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (s.op) {
      case Op::Append:
        buffer.Append(s.text);
        break;
      case Op::DeleteData:
        buffer.DeleteData(s.arg);
        break;
      case Op::Flush:
        buffer.Flush();
        break;
      case Op::GetAll:
        EXPECT_EQ(buffer.GetData(), s.text);
        break;
      case Op::Take: {
        std::string front = "junk";
        buffer.PeekData(front, s.arg);
        EXPECT_EQ(front, s.text);
        buffer.DeleteData(s.arg);
        break;
      }
      case Op::State: {
        std::string content = "junk";
        buffer.PeekData(content, buffer.Length());
        EXPECT_EQ(content, s.text);
        EXPECT_EQ(buffer.Length(), static_cast<int32_t>(s.text.size()));
        if (s.capacity >= 0) {
          EXPECT_EQ(buffer.Capacity(), s.capacity);
        }
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartBufferCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SmartBuffer, PeekThenDeleteLeavesTheRestInOrder) {
  // The write queue's pattern: peek everything, remove what the pipe took.
  SmartBuffer buffer;
  std::string expected;
  for (int round = 0; round < 200; ++round) {
    std::string piece = "line " + std::to_string(round) + CR + LF;
    buffer.Append(piece);
    expected += piece;
    std::string peeked;
    buffer.PeekData(peeked, buffer.Length());
    ASSERT_EQ(peeked, expected);
    const int32_t accepted = static_cast<int32_t>(peeked.size() * (round % 3) / 3);
    buffer.DeleteData(accepted);
    expected.erase(0, static_cast<size_t>(accepted));
    ASSERT_EQ(buffer.Length(), static_cast<int32_t>(expected.size()));
  }
  EXPECT_EQ(buffer.GetData(), expected);
}

TEST(SmartBuffer, PeekDataCopiesABoundedFront) {
  SmartBuffer buffer;
  std::string peeked = "old";
  buffer.PeekData(peeked, 5);
  EXPECT_EQ(peeked, "");
  buffer.Append("abcdef" + CR + "gh");
  buffer.DeleteData(2);  // the content no longer starts at the storage's front
  struct Case {
    int32_t maxLen;
    std::string expected;
  };
  const Case cases[] = {{-1, ""},
                        {INT32_MIN, ""},
                        {0, ""},
                        {1, "c"},
                        {5, "cdef" + CR},
                        {7, "cdef" + CR + "gh"},
                        {8, "cdef" + CR + "gh"},
                        {INT32_MAX, "cdef" + CR + "gh"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLen);
    peeked = "old";
    buffer.PeekData(peeked, c.maxLen);
    EXPECT_EQ(peeked, c.expected);
    EXPECT_EQ(buffer.Length(), 7);
  }
}

TEST(SmartBuffer, BoundedPeekThenDeleteDrainsALongQueueInOrder) {
  // The write queue's pattern: offer a bounded front, remove what the pipe
  // took, while more is queued behind; the queue is far longer than an offer.
  SmartBuffer buffer;
  std::string expected, written;
  for (int i = 0; i < 2000; ++i) {
    const std::string piece = std::to_string(i) + Xs(static_cast<size_t>(i % 700)) + CR + LF;
    buffer.Append(piece);
    expected += piece;
  }
  for (int round = 0; buffer.Length() > 0; ++round) {
    std::string offer;
    buffer.PeekData(offer, 4096);
    ASSERT_EQ(offer, expected.substr(written.size(), 4096));
    const int32_t accepted = static_cast<int32_t>(offer.size()) * (round % 4) / 3;  // none, part, or all
    written += offer.substr(0, std::min<size_t>(static_cast<size_t>(accepted), offer.size()));
    buffer.DeleteData(accepted);
    if (round % 5 == 0) {
      const std::string more = "more " + std::to_string(round) + CR;
      buffer.Append(more);
      expected += more;
    }
    ASSERT_EQ(buffer.Length(), static_cast<int32_t>(expected.size() - written.size()));
  }
  EXPECT_EQ(written, expected);
}

}  // namespace

}  // namespace tolvane
