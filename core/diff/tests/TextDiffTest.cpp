#include "core/diff/TextDiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

// A line with its marked spans in brackets: "let [x] = 1;".
std::string Bracketed(std::string_view Line, const std::vector<MarkedSpan>& Spans) {
  std::string out;
  std::size_t at = 0;
  for (const MarkedSpan& span : Spans) {
    out.append(Line.substr(at, span.Begin - at)).append("[");
    out.append(Line.substr(span.Begin, span.End - span.Begin)).append("]");
    at = span.End;
  }
  return out.append(Line.substr(at));
}

// Each row as its mark and both sides: "=a|a", "-x|", "+|y", "~[x]|[y]".
std::vector<std::string> Rendered(const TextDiff& Diff) {
  std::vector<std::string> out;
  for (const DiffRow& row : Diff.Rows()) {
    const char mark = "=-+~"[static_cast<int>(row.Mark)];
    const std::string left = row.Left == DiffRow::kNoLine ? "" : Bracketed(Diff.LeftLine(row.Left), row.LeftSpans);
    const std::string right =
        row.Right == DiffRow::kNoLine ? "" : Bracketed(Diff.RightLine(row.Right), row.RightSpans);
    out.push_back(mark + left + "|" + right);
  }
  return out;
}

TEST(TextDiff, MarksLinesAndCharactersOnATableOfPairs) {
  struct Case {
    const char* Name;
    std::string Existing, Decompiled;
    std::vector<std::string> Rows;
    std::vector<std::size_t> Changes;
  };
  const Case cases[] = {
      {"identical", "a\r\nb\r\n", "a\r\nb\r\n", {"=a|a", "=b|b"}, {}},
      {"CR LF against LF", "a\r\nb\r\n", "a\nb\n", {"=a|a", "=b|b"}, {}},
      {"last line without its end", "a\nb", "a\nb\n", {"=a|a", "=b|b"}, {}},
      {"both empty", "", "", {}, {}},
      {"an empty file", "", "a\r\nb\r\n", {"+|a", "+|b"}, {0}},
      {"emptied", "x\r\n", "", {"-x|"}, {0}},
      {"a changed character", "int a;\r\nlet x = 1;\r\nend\r\n", "int a;\r\nlet y = 1;\r\nend\r\n",
       {"=int a;|int a;", "~let [x] = 1;|let [y] = 1;", "=end|end"}, {1}},
      {"a run of two removed and three added: paired in order, the rest added", "a\r\nold1\r\nold2\r\nz\r\n",
       "a\r\nold1x\r\nnew\r\nnew3\r\nz\r\n",
       {"=a|a", "~old1|old1[x]", "~[old2]|[new]", "+|new3", "=z|z"}, {1}},
      {"a moved block: removed where it was, added where it went", "h\nA\nB\n1\n2\n3\n4\nt\n",
       "h\n1\n2\n3\n4\nA\nB\nt\n",
       {"=h|h", "-A|", "-B|", "=1|1", "=2|2", "=3|3", "=4|4", "+|A", "+|B", "=t|t"}, {1, 7}},
      // Whole UTF-8 characters: é and è share their first byte.
      {"UTF-8", "caf\xC3\xA9 ok\n", "caf\xC3\xA8 ok\n", {"~caf[\xC3\xA9] ok|caf[\xC3\xA8] ok"}, {0}},
      {"a code page's bytes, one by one", "caf\xE9\xE9\n", "caf\xE9\xE8\n", {"~caf\xE9[\xE9]|caf\xE9[\xE8]"}, {0}},
      {"an added blank line", "a\n\nb\n", "a\n\n\nb\n", {"=a|a", "=|", "+|", "=b|b"}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TextDiff diff(c.Existing, c.Decompiled);
    EXPECT_EQ(Rendered(diff), c.Rows);
    EXPECT_EQ(diff.Changes(), c.Changes);
    EXPECT_EQ(diff.OnlyLineEndsDiffer(), c.Changes.empty() && c.Existing != c.Decompiled);
  }
}

TEST(TextDiff, TellsTheLineEndsEachSideUses) {
  EXPECT_EQ(TextDiff("a\r\nb\r\n", "").LeftEnds(), LineEnds::CrLf);
  EXPECT_EQ(TextDiff("a\nb", "").LeftEnds(), LineEnds::Lf);
  EXPECT_EQ(TextDiff("a\r\nb\n", "").LeftEnds(), LineEnds::Mixed);
  EXPECT_EQ(TextDiff("", "one line").RightEnds(), LineEnds::None);
}

TEST(TextDiff, TheDialogsTexts) {
  const TextDiff three("a\nb\nc\nd\ne\n", "A\nb\nC\nd\nE\n"), one("a\n", "b\n");
  const std::size_t second = 1;
  EXPECT_EQ(ChangesText(three, nullptr), "3 changes");
  EXPECT_EQ(ChangesText(three, &second), "Change 2 of 3");
  EXPECT_EQ(ChangesText(one, nullptr), "1 change");
  EXPECT_EQ(ChangesText(TextDiff("a\r\n", "a\n"), nullptr), "Only the line ends differ.");
  EXPECT_EQ(ChangesText(TextDiff("a\n", "a\n"), nullptr), "The texts are the same.");
  EXPECT_EQ(ListedText("level1.txt", three), "level1.txt (3 changes)");
  EXPECT_EQ(ListedText("level1.txt", one), "level1.txt (1 change)");
  EXPECT_EQ(ListedText("level1.txt", TextDiff("a\r\n", "a\n")), "level1.txt (line ends only)");
  EXPECT_EQ(ListedText("level1.txt", TextDiff("a\n", "a\n")), "level1.txt (the same)");
  EXPECT_EQ(SideHeading("level1.txt", LineEnds::CrLf, LineEnds::Lf), "level1.txt (CR LF)");
  EXPECT_EQ(SideHeading("level1.txt", LineEnds::Mixed, LineEnds::Lf), "level1.txt (CR LF and LF)");
  EXPECT_EQ(SideHeading("level1.txt", LineEnds::Lf, LineEnds::Lf), "level1.txt");
  EXPECT_EQ(SideHeading("level1.txt", LineEnds::None, LineEnds::Lf), "level1.txt");
}

// A changed line too long to compare character by character is marked whole.
TEST(TextDiff, AVeryLongChangedLineIsMarkedWhole) {
  const std::string left(TextDiff::kLongestComparedLine + 1, 'a'), right = left + "b";
  const TextDiff diff(left + "\n", right + "\n");
  ASSERT_EQ(diff.Rows().size(), 1u);
  EXPECT_EQ(diff.Rows()[0].Mark, RowMark::Changed);
  EXPECT_EQ(diff.Rows()[0].LeftSpans, (std::vector<MarkedSpan>{{0, left.size()}}));
  EXPECT_EQ(diff.Rows()[0].RightSpans, (std::vector<MarkedSpan>{{0, right.size()}}));
}

// A 20,000-line script with three changes: a changed line, a removed one and
// an added one, each its own change at its own row, every other row the same.
TEST(TextDiff, ALongScriptWithThreeChanges) {
  std::string existing, decompiled;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "  script_" + std::to_string(i) + " = { value = " + std::to_string(i * 7) + " }\r\n";
    existing += line;
    if (i == 100)
      decompiled += "  script_100 = { value = 701 }\r\n";
    else if (i != 10000)
      decompiled += line;
    if (i == 19000) decompiled += "  added = 1\r\n";
  }
  const TextDiff diff(existing, decompiled);
  ASSERT_EQ(diff.Rows().size(), 20001u);
  ASSERT_EQ(diff.Changes(), (std::vector<std::size_t>{100, 10000, 19001}));
  const DiffRow& changed = diff.Rows()[100];
  EXPECT_EQ(changed.Mark, RowMark::Changed);
  EXPECT_EQ(Bracketed(diff.RightLine(changed.Right), changed.RightSpans), "  script_100 = { value = 70[1] }");
  EXPECT_EQ(diff.Rows()[10000].Mark, RowMark::Removed);
  EXPECT_EQ(diff.Rows()[10000].Left, 10000u);
  EXPECT_EQ(diff.Rows()[19001].Mark, RowMark::Added);
  EXPECT_EQ(diff.RightLine(diff.Rows()[19001].Right), "  added = 1");
  std::size_t same = 0;
  for (const DiffRow& row : diff.Rows()) same += row.Mark == RowMark::Same;
  EXPECT_EQ(same, 19998u);
}

}  // namespace

}  // namespace tolvane
