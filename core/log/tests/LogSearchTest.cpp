#include "core/log/LogSearch.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Base.h"
#include "core/log/LogFeed.h"
#include "core/log/tests/LogTestText.h"

namespace tolvane {

namespace {

constexpr std::size_t npos = std::u16string::npos;

// Where a search of the box's text lands, by direction, case and whole word.
TEST(TextFinder, FindsByDirectionCaseAndWholeWord) {
  const std::u16string text = u"Error: error in errors\rERROR_2 Ärger ärger";
  const struct {
    const char* Wanted;
    FindOptions Options;
    std::size_t From;
    bool Down;
    std::size_t At;
  } cases[] = {
      {"error", {}, 0, true, 0},
      {"error", {}, 1, true, 7},
      {"error", {}, 8, true, 16},
      {"error", {}, 17, true, 23},
      {"error", {}, 24, true, npos},
      {"error", {true, false}, 0, true, 7},
      {"ERROR", {true, false}, 1, true, 23},
      {"error", {false, true}, 8, true, npos},  // "errors", "ERROR_2": parts of words
      {"error", {false, true}, 1, true, 7},
      {"error", {}, 23, false, 16},
      {"error", {}, 7, false, 0},
      {"error", {}, 0, false, npos},
      {"error", {false, true}, 100, false, 7},
      {"ärger", {}, 0, true, 31},
      {"ärger", {true, true}, 0, true, 37},
      {"ger", {false, true}, 0, true, npos},
      {"", {}, 0, true, npos},
      {"in errors\r", {}, 0, true, 13},
  };
  for (const auto& c : cases) {
    const TextFinder finder(c.Wanted, c.Options);
    EXPECT_EQ(finder.Find(text, c.From, c.Down), c.At)
        << c.Wanted << " case " << c.Options.MatchCase << " word " << c.Options.WholeWord << " from " << c.From
        << (c.Down ? " down" : " up");
  }
}

std::string Filler(std::size_t Bytes) {
  std::string text;
  while (text.size() < Bytes) text += "filler line of no interest\r\n";
  return text;
}

// The saved log is read in pieces of a megabyte: a match and a character
// may lie across two of them, and a match's line is its line in the file.
TEST(FindInSavedLog, FindsAcrossPiecesWithTheLineOfTheMatch) {
  LogStore store;
  const std::string head = Filler(LogStore::kCopyPiece - 3);  // "é" and "needle" cross the first piece's end
  const std::uint64_t headLines = 1 + static_cast<std::uint64_t>(std::count(head.begin(), head.end(), '\n'));
  store.Append(head + "é needle\r\n" + Filler(1000) + "NEEDLE again\nand needles\n");
  const std::uint64_t first = utf8::ToUtf16(head).size() + 2;
  const struct {
    FindOptions Options;
    std::uint64_t Lines, From;
    bool Down;
    bool Found;
    std::uint64_t Line;
  } cases[] = {
      {{}, 1u << 30, 0, true, true, headLines},
      {{}, 1u << 30, first + 1, true, true, headLines + 37},
      {{true, false}, 1u << 30, first + 1, true, true, headLines + 38},
      {{false, true}, 1u << 30, first + 1, true, true, headLines + 37},
      {{}, headLines, first + 1, true, false, 0},  // beyond the lines looked at
      {{}, headLines - 1, 0, true, false, 0},
      {{}, 1u << 30, ~0ull, false, true, headLines + 38},
      {{true, true}, 1u << 30, ~0ull, false, true, headLines},
      {{}, 1u << 30, first, false, false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<SavedMatch> match =
        FindInSavedLog(store, TextFinder("needle", c.Options), c.Lines, c.From, c.Down);
    ASSERT_EQ(match.has_value(), c.Found) << c.Lines << " " << c.From;
    if (match) {
      EXPECT_EQ(match->Line, c.Line) << c.From;
    }
  }
  const std::optional<SavedMatch> match = FindInSavedLog(store, TextFinder("é NEEDLE", {}), 1u << 30, 0, true);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->At, first - 2);
}

// The lines a trim takes from the box are the saved log's first lines, a
// long line shown in pieces counted once and the program's lines too: the
// box's first line is the saved log's line LinesHidden() + 1.
TEST(FindInSavedLog, TheLinesTheBoxNoLongerShowsAreTheSavedLogsFirst) {
  Latin1 ansi;
  LogView::Limits bounds;
  bounds.Width = 10;
  bounds.MaxLines = 20;
  bounds.KeepLines = 5;
  LogFeed feed(ansi, nullptr, bounds);
  feed.Tool("a long line of thirty characters\r\n");  // four pieces in the box
  feed.Message("the program's line");
  feed.Tool("unfinished");
  feed.Message("ends it");
  for (int i = 0; i < 16; ++i) feed.Tool("line " + std::to_string(i) + "\n");
  ASSERT_TRUE(feed.View().Trimmed());
  const std::uint64_t hidden = feed.View().LinesHidden();
  const std::string shown = utf8::FromUtf16(feed.View().Shown());
  const std::string firstShown =
      shown.substr(shown.find('\r') + 1, shown.find('\r', shown.find('\r') + 1) - shown.find('\r') - 1);
  const std::optional<SavedMatch> match =
      FindInSavedLog(feed.Store(), TextFinder(firstShown, {true, true}), ~0ull, 0, true);
  ASSERT_TRUE(match) << firstShown;
  EXPECT_EQ(match->Line, hidden + 1) << firstShown;
  EXPECT_FALSE(FindInSavedLog(feed.Store(), TextFinder(firstShown, {true, true}), hidden, 0, true));
  EXPECT_EQ(FindInSavedLog(feed.Store(), TextFinder("ends it", {}), hidden, 0, true)->Line, 4u);
}

}  // namespace

}  // namespace tolvane
