#include "core/log/LogBlocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log/tests/LogTestText.h"

namespace tolvane {

namespace {

// Bytes are taken as they are (every test text is ASCII or UTF-8).
class PlainCodePage : public AnsiCodePage {
 public:
  bool IsLeadByte(unsigned char) const override { return false; }
  std::string ToUtf8(std::string_view Bytes) const override { return std::string(Bytes); }
};

// A file stand-in that counts what was written to it, so a test sees that a
// job's output went to its medium and not into memory.
class CountingMedium : public LogStore::Medium {
 public:
  explicit CountingMedium(std::uint64_t& Written) : written_(Written) {}
  std::size_t Write(std::string_view Text) override {
    written_ += Text.size();
    bytes_.append(Text);
    return Text.size();
  }
  bool Read(std::uint64_t At, char* Into, std::size_t Count) override {
    if (At + Count > bytes_.size()) return false;
    bytes_.copy(Into, Count, static_cast<std::size_t>(At));
    return true;
  }
  bool Empty() override {
    bytes_.clear();
    return true;
  }

 private:
  std::uint64_t& written_;
  std::string bytes_;
};

class LogBlocksTest : public ::testing::Test {
 protected:
  PlainCodePage ansi_;
  LogFeed feed_{ansi_};
  LogBlocks blocks_;
};

// Two jobs writing at once, the second ending first: each block whole, in
// end order, a character split across one job's writes kept whole while the
// other's came between, and the tool's unfinished last line ended before the
// red end line.
TEST_F(LogBlocksTest, EachJobIsOneBlockInTheOrderTheJobsEnd) {
  blocks_.Open(1, "12:00 Decompile a.qb -> a.txt");
  blocks_.Open(2, "12:00 Decompile b.qb -> b.txt");
  EXPECT_TRUE(blocks_.Tool(1, "a one\n\xE2\x82"));
  EXPECT_TRUE(blocks_.Tool(2, "b one\nb two"));
  EXPECT_TRUE(blocks_.Tool(1, "\xAC two\n"));
  EXPECT_EQ(Stored(feed_), "");  // nothing before a job ends
  EXPECT_TRUE(blocks_.Close(2, "12:01 complete."));
  EXPECT_TRUE(blocks_.Close(1, "12:02 failed, exit code 1."));
  EXPECT_FALSE(blocks_.Join(feed_, static_cast<std::size_t>(-1)));
  EXPECT_EQ(Stored(feed_),
            "12:00 Decompile b.qb -> b.txt\r\nb one\nb two\r\n12:01 complete.\r\n"
            "12:00 Decompile a.qb -> a.txt\r\na one\n\xE2\x82\xAC two\n12:02 failed, exit code 1.\r\n");
  EXPECT_EQ(blocks_.Count(), 0u);
  // Each block's own lines, though both joined in one step: a job's errors
  // are read from them (two blocks counted 9 errors of 5 when each read on
  // to the log's end).
  const std::vector<LogBlocks::Joined> joined = blocks_.TakeJoined();
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0].Id, 2u);
  EXPECT_EQ(joined[0].LinesBefore, 0u);
  EXPECT_EQ(joined[0].LinesAfter, 4u);
  EXPECT_EQ(joined[1].Id, 1u);
  EXPECT_EQ(joined[1].LinesBefore, 4u);
  EXPECT_EQ(joined[1].LinesAfter, 8u);
  EXPECT_TRUE(blocks_.TakeJoined().empty());
}

// What is not kept apart is not taken (the window writes it straight into
// the log), and a block without lines of its own holds just the output.
TEST_F(LogBlocksTest, OnlyJobsKeptApartAreTaken) {
  EXPECT_FALSE(blocks_.Tool(7, "x"));
  EXPECT_FALSE(blocks_.Close(7, "end"));
  EXPECT_FALSE(blocks_.Joining());
  blocks_.Open(3, "");
  blocks_.Tool(3, "out\n");
  EXPECT_EQ(blocks_.Kept(), 4u);
  blocks_.Close(3, "");
  blocks_.Join(feed_, 100);
  EXPECT_EQ(Stored(feed_), "out\n");
  EXPECT_FALSE(blocks_.Holds(3));
}

// A flood from a job still running goes to its file, not into memory.
TEST(LogBlocksFlood, AJobsOutputIsKeptOnItsFile) {
  std::uint64_t written = 0;
  LogBlocks blocks([&written] { return std::make_unique<CountingMedium>(written); });
  blocks.Open(1, "start");
  const std::string line(1023, 'x');
  for (int i = 0; i < 4096; ++i) blocks.Tool(1, line + "\n");
  EXPECT_EQ(written, 4096u * 1024u);
  EXPECT_EQ(blocks.Kept(), written);
  PlainCodePage ansi;
  LogFeed feed(ansi);
  blocks.Close(1, "end");
  while (blocks.Join(feed, 1 << 20)) {
  }
  EXPECT_EQ(feed.Store().Size(), std::string("start\r\n").size() + written + std::string("end\r\n").size());
}

// A batch of small jobs makes no file for their blocks; a block that passes
// what is kept in memory moves to a file of its own with every byte, in
// order, and after it is shown so far (it waits for input) its rest starts
// in memory again.
TEST(LogBlocksFlood, OnlyABlockPastTheMemoryBoundMakesAFile) {
  std::uint64_t written = 0;
  int made = 0;
  LogBlocks blocks([&] {
    ++made;
    return std::make_unique<CountingMedium>(written);
  });
  PlainCodePage ansi;
  LogFeed feed(ansi);
  const auto join = [&] {
    while (blocks.Join(feed, 4096)) {
    }
  };
  std::string expected;
  for (std::uint32_t job = 1; job <= 20; ++job) {
    blocks.Open(job, "start");
    blocks.Tool(job, "a few lines\n");
    blocks.Close(job, "end");
    expected += "start\r\na few lines\nend\r\n";
  }
  EXPECT_EQ(made, 0);
  std::string wrote;
  blocks.Open(21, "start");
  for (int i = 0; wrote.size() <= LogBlocks::kInMemory + 10; ++i) {
    const std::string piece = std::to_string(i) + std::string(999, 'y') + "\n";
    blocks.Tool(21, piece);
    wrote += piece;
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(written, wrote.size());
  EXPECT_EQ(blocks.Kept(), wrote.size());
  blocks.ShowSoFar(21, "waits");
  blocks.Tool(21, "rest\n");
  blocks.Close(21, "end");
  join();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Stored(feed), expected + "waits\r\n" + wrote + "start\r\nrest\nend\r\n");
}

// An ended block joins in steps of about the budget asked for, and what
// comes for the log meanwhile (lines, output, input) waits behind it, in the
// order it came.
TEST_F(LogBlocksTest, ABlockJoinsInStepsAndWhatComesMeanwhileWaitsBehindIt) {
  blocks_.Open(1, "start");
  blocks_.Tool(1, "0123456789abcdef\n");
  blocks_.Close(1, "end");
  ASSERT_TRUE(blocks_.Joining());
  blocks_.Later(LogInk::Tool, "single ");
  blocks_.Later(LogInk::Tool, "job\n");
  blocks_.Later(LogInk::Message, "summary");
  blocks_.Later(LogInk::Input, "typed");
  EXPECT_TRUE(blocks_.Join(feed_, 10));
  EXPECT_EQ(Stored(feed_), "start\r\n0123456789");
  EXPECT_TRUE(blocks_.Join(feed_, 7));
  EXPECT_EQ(Stored(feed_), "start\r\n0123456789abcdef\nend\r\n");
  EXPECT_FALSE(blocks_.Join(feed_, 100));
  EXPECT_FALSE(blocks_.Joining());
  EXPECT_EQ(Stored(feed_), "start\r\n0123456789abcdef\nend\r\nsingle job\nsummary\r\ntyped\r\n");
}

// A job that waits for input, twice, while another ends: each time what it
// wrote so far joins under the line that says it waits, in order with the
// other's block and the answers sent meanwhile, and its end block holds only
// the rest. Every byte once, in order, in steps smaller than a block (kept
// in memory: each is small); a job not kept apart is not taken.
TEST(LogBlocksWaiting, AWaitingJobIsShownSoFarAndItsRestAtItsEnd) {
  std::uint64_t written = 0;
  LogBlocks blocks([&written] { return std::make_unique<CountingMedium>(written); });
  PlainCodePage ansi;
  LogFeed feed(ansi);
  const auto join = [&] {
    while (blocks.Join(feed, 3)) {
    }
  };
  EXPECT_FALSE(blocks.ShowSoFar(9, "never"));
  blocks.Open(1, "12:00 Decompile a.qb -> a.txt");
  blocks.Open(2, "12:00 Decompile b.qb -> b.txt");
  blocks.Tool(1, "a one\nOverwrite? ");
  blocks.Tool(2, "b one\n");
  blocks.Close(2, "12:01 complete.");
  EXPECT_TRUE(blocks.ShowSoFar(1, "12:02 a is waiting for input:"));
  EXPECT_EQ(blocks.Kept(), 0u);
  EXPECT_TRUE(blocks.Holds(1));
  blocks.Later(LogInk::Input, "y");
  join();
  EXPECT_EQ(Stored(feed),
            "12:00 Decompile b.qb -> b.txt\r\nb one\n12:01 complete.\r\n"
            "12:02 a is waiting for input:\r\na one\nOverwrite? y\r\n");
  blocks.Tool(1, "a two\nAgain? ");
  EXPECT_TRUE(blocks.ShowSoFar(1, "12:03 a is waiting for input:"));
  join();
  feed.Input("n");
  blocks.Tool(1, "a three\n");
  blocks.Close(1, "12:04 complete.");
  join();
  EXPECT_EQ(Stored(feed),
            "12:00 Decompile b.qb -> b.txt\r\nb one\n12:01 complete.\r\n"
            "12:02 a is waiting for input:\r\na one\nOverwrite? y\r\n"
            "12:03 a is waiting for input:\r\na two\nAgain? n\r\n"
            "12:00 Decompile a.qb -> a.txt\r\na three\n12:04 complete.\r\n");
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(blocks.Joining());
}

}  // namespace

}  // namespace tolvane
