#include "core/log/LogFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Base.h"
#include "core/log/tests/LogTestText.h"

namespace tolvane {

namespace {

// A double-byte code page in little: 0x81-0x9F lead a pair, which decodes to
// U+3000 + its trail byte; a lone lead byte decodes to U+30FB.
class DoubleByte : public AnsiCodePage {
 public:
  bool IsLeadByte(unsigned char Byte) const override { return Byte >= 0x81 && Byte <= 0x9F; }
  std::string ToUtf8(std::string_view Bytes) const override {
    std::u16string wide;
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(Bytes[i]);
      if (!IsLeadByte(byte))
        wide += static_cast<char16_t>(byte);
      else if (i + 1 == Bytes.size())
        wide += u'\u30FB';
      else
        wide += static_cast<char16_t>(0x3000 + static_cast<unsigned char>(Bytes[++i]));
    }
    return utf8::FromUtf16(wide);
  }
};

// What the box is given, as UTF-8 runs of one ink ("T:" tool, "M:" message,
// "I:" input sent to the tool).
std::vector<std::string> BoxRuns(LogFeed& Feed) {
  std::vector<std::string> runs;
  for (LogEdit edit = Feed.View().Next(); edit.Changes(); edit = Feed.View().Next())
    for (const LogRun& run : edit.Insert) {
      const char* ink = run.Ink == LogInk::Tool ? "T:" : run.Ink == LogInk::Message ? "M:" : "I:";
      runs.push_back(ink + utf8::FromUtf16(run.Text));
    }
  return runs;
}

// The end of a character cut off by a read comes before the program's line,
// in the store and in the box alike, and not after it.
TEST(LogFeed, ACharacterHeldBackComesBeforeTheProgramsLine) {
  struct Case {
    const char* Name;
    std::string Read;  // the tool's last read, ending in a cut-off character
    std::string Text;  // what it becomes
  };
  const Case cases[] = {
      {"UTF-8 cut in two", "done \xC3", "done \xC3\x83"},      // alone, not UTF-8: U+00C3
      {"a lone lead byte", "done \x93", "done \xE3\x83\xBB"},  // U+30FB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoubleByte ansi;
    LogFeed feed(ansi);
    EXPECT_TRUE(feed.Tool("ok\r\n"));
    EXPECT_TRUE(feed.Tool(c.Read));
    feed.Message("12:00:00 complete.");
    EXPECT_EQ(Stored(feed), "ok\r\n" + c.Text + "\r\n12:00:00 complete.\r\n");
    EXPECT_EQ(BoxRuns(feed), (std::vector<std::string>{"T:ok\r" + c.Text + "\r", "M:12:00:00 complete.\r"}));
  }
}

// The saved log puts the program's line on a line of its own as the box
// does, with a line end of the program's: CR LF, or the LF that completes a
// CR the tool ended with.
TEST(LogFeed, TheProgramsLineStartsOnANewLineInTheStore) {
  struct Case {
    std::vector<std::string> Before;  // the tool's reads, and "!" for a line of the program's
    std::string Stored;
  };
  const Case cases[] = {
      {{}, "10:21:59 PM stopped.\r\n"},
      {{"Overwrite? [y/N] "}, "Overwrite? [y/N] \r\n10:21:59 PM stopped.\r\n"},
      {{"done\r\n"}, "done\r\n10:21:59 PM stopped.\r\n"},
      {{"done\n"}, "done\n10:21:59 PM stopped.\r\n"},
      {{"50%\r"}, "50%\r\n10:21:59 PM stopped.\r\n"},
      {{"!"}, "Ended 1 process.\r\n10:21:59 PM stopped.\r\n"},
      {{"a", "!", "b"}, "a\r\nEnded 1 process.\r\nb\r\n10:21:59 PM stopped.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Before));
    DoubleByte ansi;
    LogFeed feed(ansi);
    for (const std::string& read : c.Before) {
      if (read == "!")
        feed.Message("Ended 1 process.");
      else
        feed.Tool(read);
    }
    feed.Message("10:21:59 PM stopped.");
    EXPECT_EQ(Stored(feed), c.Stored);
  }
  // After Clear the next line has nothing to end.
  DoubleByte ansi;
  LogFeed feed(ansi);
  feed.Tool("unfinished");
  feed.Clear();
  feed.Message("first");
  EXPECT_EQ(Stored(feed), "first\r\n");
}

// A line sent to the tool shows where a console echoes it: after the prompt
// the tool left unfinished, at the end of that line even when a CR made the
// tool's next character overwrite it, on a line of its own after a CR the
// tool left waiting; it ends its line, in the box and in the store alike,
// and the tool's answer starts below it.
TEST(LogFeed, InputFollowsThePromptAndEndsItsLine) {
  struct Case {
    std::string Before;  // the tool's read before the input "y"
    std::string Stored;
    std::vector<std::string> Box;
  };
  const Case cases[] = {
      {"Overwrite? [y/N] ", "Overwrite? [y/N] y\r\ndone\r\n", {"T:Overwrite? [y/N] ", "I:y\r", "T:done\r"}},
      {"", "y\r\ndone\r\n", {"I:y\r", "T:done\r"}},
      {"asked\r\n", "asked\r\ny\r\ndone\r\n", {"T:asked\r", "I:y\r", "T:done\r"}},
      {"50%\r", "50%\r\ny\r\ndone\r\n", {"T:50%\r", "I:y\r", "T:done\r"}},
      {"abc\rX", "abc\rXy\r\ndone\r\n", {"T:Xbc", "I:y\r", "T:done\r"}},
      {"done \xC3", "done \xC3\x83y\r\ndone\r\n", {"T:done \xC3\x83", "I:y\r", "T:done\r"}},  // held back: U+00C3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Before));
    DoubleByte ansi;
    LogFeed feed(ansi);
    feed.Tool(c.Before);
    feed.Input("y");
    feed.Tool("done\r\n");
    EXPECT_EQ(Stored(feed), c.Stored);
    EXPECT_EQ(BoxRuns(feed), c.Box);
  }
}

// A read made only of the start of a character adds nothing yet; the next
// read completes it.
TEST(LogFeed, AReadOfHalfACharacterAddsNothingUntilTheRest) {
  DoubleByte ansi;
  LogFeed feed(ansi);
  EXPECT_FALSE(feed.Tool("\xE2\x82"));
  EXPECT_EQ(feed.Store().Size(), 0u);
  EXPECT_TRUE(feed.View().BoxCurrent());
  EXPECT_TRUE(feed.Tool("\xAC!"));
  EXPECT_EQ(Stored(feed), "\xE2\x82\xAC!");
  EXPECT_EQ(BoxRuns(feed), std::vector<std::string>{"T:\xE2\x82\xAC!"});
}

// Clear empties the store and the box, and drops what the decoder held: the
// next run's first bytes are not joined to the last run's cut-off character.
TEST(LogFeed, ClearEmptiesStoreViewAndDecoder) {
  DoubleByte ansi;
  LogFeed feed(ansi);
  feed.Tool("old output \x93");
  feed.Message("failed");
  feed.Tool("\x93");
  BoxRuns(feed);
  feed.Clear();
  EXPECT_EQ(feed.Store().Size(), 0u);
  EXPECT_TRUE(feed.View().Shown().empty());
  EXPECT_TRUE(feed.Tool("\x41new"));  // would be one character with a held 0x93
  EXPECT_EQ(Stored(feed), "Anew");
  const LogEdit edit = feed.View().Next();
  EXPECT_TRUE(edit.Rebuild);
  EXPECT_EQ(utf8::FromUtf16(feed.View().Shown()), "Anew");
}

}  // namespace

}  // namespace tolvane
