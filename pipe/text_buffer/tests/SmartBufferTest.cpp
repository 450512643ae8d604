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

namespace {

const std::string CR = "\r";
const std::string LF = "\n";

enum class Op { Append, Backspace, DeleteData, Flush, GetData, GetLine, State };

struct Step {
  Op op;
  std::string text;  // Append: the text; GetData/GetLine: the expected result
  int32_t arg = 0;   // Backspace/DeleteData/GetData argument
  int32_t ret = 0;   // Backspace: expected result
  // Expected state after the step (State steps only): content, line flag, capacity.
  bool hasLine = false;
  int32_t capacity = -1;  // -1: not checked
};

Step Append(std::string t) { return {Op::Append, std::move(t)}; }
Step GetLine(std::string expected) { return {Op::GetLine, std::move(expected)}; }
Step GetData(int32_t maxLen, std::string expected) { return {Op::GetData, std::move(expected), maxLen}; }
Step GetAll(std::string expected) { return {Op::GetData, std::move(expected), -1}; }
Step Delete(int32_t maxLen) { return {Op::DeleteData, {}, maxLen}; }
Step Backspace(int32_t spaces, int32_t ret) { return {Op::Backspace, {}, spaces, ret}; }
Step Flush() { return {Op::Flush, {}}; }
Step Is(std::string content, bool hasLine, int32_t capacity = -1) {
  return {Op::State, std::move(content), 0, 0, hasLine, capacity};
}

struct Case {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Xs(size_t n) { return std::string(n, 'x'); }

const std::vector<Case> kCases = {
    {"NewBufferIsEmpty",
     {Is("", false, 0), GetLine(""), Is("", false, 0), GetAll(""), Is("", false, 0), GetData(5, ""), Is("", false, 0)}},
    {"EmptyAppendChangesNothing",
     {Append(""), Is("", false, 0), Append("ab" + CR), Append(""), Is("ab" + CR, true, 1000)}},
    {"GrowthInWholeSteps",
     {Append(Xs(999)), Is(Xs(999), false, 1000), Append("x"), Is(Xs(1000), false, 1000), Append("x"),
      Is(Xs(1001), false, 2000)}},
    {"AppendOf2500GrowsTo3000", {Append(Xs(2500)), Is(Xs(2500), false, 3000)}},
    {"OneBigAppendGrowsToTheNeededStep", {Append("a"), Append(Xs(123456)), Is("a" + Xs(123456), false, 124000)}},
    {"CrLfEndsALine",
     {Append("abc" + CR + LF + "def"), Is("abc" + CR + LF + "def", true), GetLine("abc"), Is("def", false), GetLine(""),
      Is("def", false), GetAll("def"), Is("", false)}},
    {"CrLfSplitAcrossAppends",
     {Append("abc" + CR), GetLine("abc"), Is("", false, 1000), Append(LF + "xyz" + CR + LF), GetLine("xyz"),
      Is("", false, 1000)}},
    {"LfInsideALineIsOrdinary", {Append("a" + LF + "b" + CR + "c"), GetLine("a" + LF + "b"), Is("c", false)}},
    {"LeadingLfIsDropped",
     {Append(LF + "abc" + CR), GetLine("abc"), Is("", false), Append(LF + "abc"), GetLine(""), Is(LF + "abc", false)}},
    {"LfOnlyLinesNeverMakeALine",
     {Append("abc" + LF + "def" + LF), Is("abc" + LF + "def" + LF, false), GetLine(""),
      Is("abc" + LF + "def" + LF, false)}},
    {"EmptyLines",
     {Append(CR + CR), GetLine(""), Is(CR, true), GetLine(""), Is("", false), Append(CR + LF + CR + LF), GetLine(""),
      Is(CR + LF, true), GetLine(""), Is("", false)}},
    {"OnlyOneLfLeavesWithTheLine",
     {Append("abc" + CR + LF + LF + "x"), GetLine("abc"), Is(LF + "x", false), GetLine(""), Is(LF + "x", false),
      Append(CR), GetLine("x"), Is("", false)}},
    {"FlagFollowsTheRemainingContent",
     {Append("a" + CR + "b"), Append("c" + CR + "d"), GetLine("a"), Is("bc" + CR + "d", true), GetLine("bc"),
      Is("d", false)}},
    {"GetDataBounded",
     {Append("abcd"), GetData(2, "ab"), Is("cd", false), GetData(0, ""), Is("cd", false), GetData(10, "cd"),
      Is("", false, 1000)}},
    {"GetDataTakesTheLine",
     {Append("ab" + CR + "cd" + CR), GetData(3, "ab" + CR), Is("cd" + CR, true), GetData(3, "cd" + CR), Is("", false)}},
    {"GetAllTrimsLargeStorage",
     {Append(Xs(14500)), Is(Xs(14500), false, 15000), GetAll(Xs(14500)), Is("", false, 10000)}},
    {"GetAllKeepsSmallStorage", {Append(Xs(2500)), GetAll(Xs(2500)), Is("", false, 3000)}},
    {"BoundedGetDataNeverTrims",
     {Append(Xs(14500)), GetData(14499, Xs(14499)), Is("x", false, 15000), GetData(1, "x"), Is("", false, 15000)}},
    {"FlushTrimsToTrimSizeOnly",
     {Append(Xs(9500) + CR), Flush(), Is("", false, 10000), Append(Xs(10001)), Is(Xs(10001), false, 11000), Flush(),
      Is("", false, 10000), Append(Xs(10000)), Is(Xs(10000), false, 10000), Flush(), Is("", false, 10000)}},
    {"DeleteDataBounds",
     {Append("abc"), Delete(0), Is("abc", false), Delete(-5), Is("abc", false), Delete(100), Is("", false, 1000),
      Delete(1), Is("", false, 1000)}},
    {"DeleteDataOfTheOnlyCr",
     {Append("a" + CR + "b"), Delete(2), Is("b", false), Append(CR + "x" + CR), Delete(2), Is("x" + CR, true)}},
    // Taking from the front, then appending: the line flag must follow the
    // content when it is moved down in place or into a larger storage.
    {"FlagAfterMovingTheContentDown",
     {Append(Xs(900) + CR + "ab"), GetData(500, Xs(500)), Append(Xs(200)),
      Is(Xs(400) + CR + "ab" + Xs(200), true, 1000), Delete(400), Is(CR + "ab" + Xs(200), true), Delete(1),
      Is("ab" + Xs(200), false, 1000)}},
    {"FlagAfterRegrowingTheStorage",
     {Append(Xs(900) + CR + "ab"), GetData(100, Xs(100)), Append(Xs(150)),
      Is(Xs(800) + CR + "ab" + Xs(150), true, 1000), Delete(800), Is(CR + "ab" + Xs(150), true), Delete(1),
      Is("ab" + Xs(150), false, 1000), Append(Xs(2000)), Is("ab" + Xs(2150), false, 3000)}},
    {"BackspaceRemovesFromTheEnd",
     {Append("ab" + CR), Backspace(1, 1), Is("ab", false), Backspace(0, 0), Is("ab", false), Backspace(-2, -2),
      Is("ab", false), Backspace(10, 2), Is("", false, 1000), Backspace(3, 0), Backspace(-1, -1), Is("", false)}},
    {"BackspaceFindsAnEarlierCr",
     {Append("a" + CR + "b" + CR + "c"), Backspace(2, 2), Is("a" + CR + "b", true), Backspace(1, 1), Is("a" + CR, true),
      Backspace(1, 1), Is("a", false), Append("b" + CR), Backspace(1, 1), Is("ab", false)}},
    {"BackspaceAfterTakingFromTheFront",
     {Append("ab" + CR + "cd" + CR + "ef"), GetLine("ab"), Backspace(3, 3), Is("cd", false), Append(CR),
      Is("cd" + CR, true), Backspace(3, 3), Is("", false)}},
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
      case Op::Backspace:
        EXPECT_EQ(buffer.Backspace(s.arg), s.ret);
        break;
      case Op::DeleteData:
        buffer.DeleteData(s.arg);
        break;
      case Op::Flush:
        buffer.Flush();
        break;
      case Op::GetData:
        EXPECT_EQ(buffer.GetData(s.arg), s.text);
        break;
      case Op::GetLine:
        EXPECT_EQ(buffer.GetLine(), s.text);
        break;
      case Op::State: {
        std::string content = "junk";
        buffer.PeekBuffer(content);
        EXPECT_EQ(content, s.text);
        EXPECT_EQ(buffer.Length(), static_cast<int32_t>(s.text.size()));
        EXPECT_EQ(buffer.HasLine(), s.hasLine);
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

TEST(SmartBuffer, DefaultArguments) {
  SmartBuffer buffer;
  buffer.Append("abc");
  EXPECT_EQ(buffer.Backspace(), 1);
  EXPECT_EQ(buffer.GetData(), "ab");
  EXPECT_EQ(buffer.Length(), 0);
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
    ASSERT_EQ(buffer.HasLine(), expected.find('\r') != std::string::npos);
  }
  EXPECT_EQ(buffer.GetData(), expected);
}

TEST(SmartBuffer, PeekDataCopiesABoundedFront) {
  SmartBuffer buffer;
  std::string peeked = "old";
  buffer.PeekData(peeked, 5);
  EXPECT_EQ(peeked, "");
  buffer.Append("abcdef" + CR + "gh");
  buffer.GetData(2);  // the content no longer starts at the storage's front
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
    EXPECT_TRUE(buffer.HasLine());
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

TEST(SmartBuffer, LinesSurviveArbitraryChunking) {
  // A stream of numbered lines arrives in chunks that cut anywhere (also
  // between CR and LF) while lines are taken, so the content is moved down
  // and regrown with lines part-way taken.
  std::string stream;
  for (int i = 0; i < 3000; ++i) stream += std::to_string(i) + CR + LF;
  SmartBuffer buffer;
  int expected = 0;
  size_t offset = 0;
  for (int round = 0; offset < stream.size(); ++round) {
    const size_t chunk = 1 + (round * 7919) % 1500;
    buffer.Append(stream.substr(offset, chunk));
    offset += chunk;
    for (int i = 0; i < 40 && buffer.HasLine(); ++i) ASSERT_EQ(buffer.GetLine(), std::to_string(expected++));
  }
  while (buffer.HasLine()) ASSERT_EQ(buffer.GetLine(), std::to_string(expected++));
  EXPECT_EQ(expected, 3000);
  EXPECT_EQ(buffer.Length(), 0);
}

TEST(SmartBuffer, CopiesAreIndependent) {
  SmartBuffer original;
  original.Append(Xs(1500) + CR + "tail");
  original.GetData(100);
  SmartBuffer copy(original);
  EXPECT_EQ(copy.Capacity(), 2000);
  EXPECT_EQ(copy.Length(), original.Length());
  EXPECT_TRUE(copy.HasLine());
  EXPECT_EQ(copy.GetLine(), Xs(1400));
  EXPECT_EQ(copy.GetData(), "tail");
  EXPECT_EQ(original.GetData(), Xs(1400) + CR + "tail");

  SmartBuffer moved(std::move(copy));
  moved.Append("z" + CR);
  SmartBuffer assigned;
  assigned = moved;
  EXPECT_EQ(assigned.GetLine(), "z");
  EXPECT_EQ(moved.GetLine(), "z");
}

}  // namespace
