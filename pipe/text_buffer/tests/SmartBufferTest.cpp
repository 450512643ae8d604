// Behaviour of SmartBuffer, case by case: each case is a script of operations
// with their expected results and the expected state after each step.
#include "pipe/text_buffer/SmartBuffer.h"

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

enum class Op { Append, DeleteData, Flush, Get, GetLine, Backspace, Take, State };

struct Step {
  Op op;
  std::string text;  // Append: the text; Get/GetLine/Take: the expected result
  int32_t arg = 0;   // DeleteData/Get/Take/Backspace: the count
  // State: the expected capacity (-1: not checked); Backspace: its result.
  int32_t expected = -1;
};

Step Append(std::string t) { return {Op::Append, std::move(t)}; }
// GetData(MaxLen); -1 is its default.
Step Get(std::string expected, int32_t maxLen = -1) { return {Op::Get, std::move(expected), maxLen}; }
Step Line(std::string expected) { return {Op::GetLine, std::move(expected)}; }
Step Back(int32_t spaces, int32_t returns) { return {Op::Backspace, {}, spaces, returns}; }
// The write queue's way of taking from the front: a bounded peek, then
// DeleteData of as much.
Step Take(int32_t maxLen, std::string expected) { return {Op::Take, std::move(expected), maxLen}; }
Step Delete(int32_t maxLen) { return {Op::DeleteData, {}, maxLen}; }
Step Flush() { return {Op::Flush, {}}; }
// The whole content (PeekBuffer), Length, the line flag (a CR in the
// content) and, when given, the capacity.
Step Is(std::string content, int32_t capacity = -1) { return {Op::State, std::move(content), 0, capacity}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Xs(size_t n) { return std::string(n, 'x'); }

const std::vector<Case> kCases = {
    {"NewBufferIsEmpty",
     {Is("", 0), Get(""), Line(""), Back(1, 0), Take(5, ""), Is("", 0), Get("", 3), Get("", 0), Is("", 0)}},
    {"EmptyAppendChangesNothing", {Append(""), Is("", 0), Append("ab" + CR), Append(""), Is("ab" + CR, 1000)}},
    {"GrowthInWholeSteps",
     {Append(Xs(999)), Is(Xs(999), 1000), Append("x"), Is(Xs(1000), 1000), Append("x"), Is(Xs(1001), 2000)}},
    {"AppendOf2500GrowsTo3000", {Append(Xs(2500)), Is(Xs(2500), 3000)}},
    {"OneBigAppendGrowsToTheNeededStep", {Append("a"), Append(Xs(123456)), Is("a" + Xs(123456), 124000)}},

    // Lines end at CR; one LF after it leaves with the line.
    {"LineThenTheRest", {Append("abc" + CR + LF + "def"), Line("abc"), Is("def"), Get("def"), Is("")}},
    {"CRLFSplitAcrossTwoAppends",
     {Append("abc" + CR), Line("abc"), Is("", 1000), Append(LF + "xyz" + CR + LF), Line("xyz"), Is("", 1000)}},
    {"LFInsideALineIsText", {Append("a" + LF + "b" + CR + "c"), Line("a" + LF + "b"), Is("c")}},
    {"LeadingLF", {Append(LF + "abc" + CR), Line("abc"), Is(""), Append(LF + "abc"), Line(""), Is(LF + "abc")}},
    {"LFOnlyLineEndsMakeNoLine", {Append("abc" + LF + "def" + LF), Line(""), Is("abc" + LF + "def" + LF)}},
    {"EmptyLines", {Append(CR + CR), Line(""), Is(CR), Line(""), Is(""), Line(""), Is("")}},
    {"OnlyOneLFLeavesWithItsLine",
     {Append("a" + CR + LF + LF + "b" + CR), Line("a"), Is(LF + "b" + CR), Line("b"), Is("")}},
    {"LinesMadeOfManyAppends",
     {Append("ab"), Line(""), Append("c" + CR + "d"), Append("e" + CR), Line("abc"), Is("de" + CR), Line("de"),
      Is("")}},

    {"GetDataBounded", {Append("abcd"), Get("ab", 2), Is("cd"), Get("", 0), Is("cd"), Get("cd", 10), Is("", 1000)}},
    {"GetDataBoundedTakesLineEndsAsText",
     {Append("a" + CR + LF + "b" + CR), Get("a" + CR, 2), Is(LF + "b" + CR), Get(LF + "b", 2), Is(CR)}},
    {"GetAllTrimsLargeStorage", {Append(Xs(14500)), Is(Xs(14500), 15000), Get(Xs(14500)), Is("", 10000)}},
    {"GetAllOfAnyNegativeCount", {Append("ab" + CR), Get("ab" + CR, INT32_MIN), Is("", 1000)}},
    {"GetAllKeepsSmallStorage", {Append(Xs(2500)), Get(Xs(2500)), Is("", 3000)}},
    {"TakingNeverTrims",
     {Append(Xs(14500)), Take(14499, Xs(14499)), Is("x", 15000), Take(1, "x"), Is("", 15000), Append(Xs(14500)),
      Get(Xs(14500), INT32_MAX), Is("", 15000), Append(Xs(14500) + CR), Line(Xs(14500)), Is("", 15000)}},
    {"FlushTrimsToTrimSizeOnly",
     {Append(Xs(9500) + CR), Flush(), Is("", 10000), Append(Xs(10001)), Is(Xs(10001), 11000), Flush(), Is("", 10000),
      Append(Xs(10000)), Is(Xs(10000), 10000), Flush(), Is("", 10000)}},
    {"DeleteDataBounds",
     {Append("abc"), Delete(0), Is("abc"), Delete(-5), Is("abc"), Delete(100), Is("", 1000), Delete(1), Is("", 1000)}},
    {"DeletingTheOnlyCR", {Append("a" + CR + "b" + CR + "c"), Delete(2), Is("b" + CR + "c"), Delete(2), Is("c")}},

    // Backspace: from the end, clamped to the length, the flag recomputed.
    {"BackspaceOverTheCR", {Append("ab" + CR), Back(1, 1), Is("ab"), Line(""), Is("ab")}},
    {"BackspaceWhileAnEarlierCRStays",
     {Append("ab" + CR + "c" + CR + "d"), Back(2, 2), Is("ab" + CR + "c"), Back(1, 1), Is("ab" + CR), Back(1, 1),
      Is("ab")}},
    {"BackspaceClamps",
     {Append("abc"), Back(10, 3), Is("", 1000), Back(1, 0), Append("abc"), Back(0, 0), Back(-2, -2),
      Back(INT32_MIN, INT32_MIN), Is("abc"), Back(INT32_MAX, 3), Is("")}},
    {"BackspaceAfterTakingFromTheFront",
     {Append(Xs(900) + CR + "ab"), Take(500, Xs(500)), Back(3, 3), Is(Xs(400)), Append("yz" + CR), Line(Xs(400) + "yz"),
      Is("")}},

    // Taking from the front, then appending: the content must stay whole when
    // it is moved down in place or into a larger storage.
    {"AfterMovingTheContentDown",
     {Append(Xs(900) + CR + "ab"), Take(500, Xs(500)), Append(Xs(200)), Is(Xs(400) + CR + "ab" + Xs(200), 1000),
      Delete(400), Is(CR + "ab" + Xs(200)), Line(""), Is("ab" + Xs(200))}},
    {"AfterRegrowingTheStorage",
     {Append(Xs(900) + CR + "ab"), Take(100, Xs(100)), Append(Xs(150)), Is(Xs(800) + CR + "ab" + Xs(150), 1000),
      Delete(801), Is("ab" + Xs(150), 1000), Append(Xs(2000) + CR), Is("ab" + Xs(2150) + CR, 3000),
      Line("ab" + Xs(2150))}},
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
      case Op::Get:
        EXPECT_EQ(buffer.GetData(s.arg), s.text);
        break;
      case Op::GetLine:
        EXPECT_EQ(buffer.GetLine(), s.text);
        break;
      case Op::Backspace:
        EXPECT_EQ(buffer.Backspace(s.arg), s.expected);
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
        buffer.PeekBuffer(content);
        EXPECT_EQ(content, s.text);
        EXPECT_EQ(buffer.Length(), static_cast<int32_t>(s.text.size()));
        EXPECT_EQ(buffer.HasLine(), s.text.find('\r') != std::string::npos);
        if (s.expected >= 0) {
          EXPECT_EQ(buffer.Capacity(), s.expected);
        }
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartBufferCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SmartBuffer, BackspaceDefaultsToOne) {
  SmartBuffer buffer;
  buffer.Append("ab" + CR);
  EXPECT_EQ(buffer.Backspace(), 1);
  EXPECT_FALSE(buffer.HasLine());
  EXPECT_EQ(buffer.GetData(), "ab");
}

TEST(SmartBuffer, PeekThenDeleteLeavesTheRestInOrder) {
  // The write queue's pattern: peek everything, remove what the pipe took.
  SmartBuffer buffer;
  std::string expected;
  for (int round = 0; round < 200; ++round) {
    std::string piece = "line " + std::to_string(round) + CR + LF;
    buffer.Append(piece);
    expected += piece;
    std::string peeked;
    buffer.PeekBuffer(peeked);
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
