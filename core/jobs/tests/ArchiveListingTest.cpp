#include "core/jobs/ArchiveListing.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {

namespace {

// The pieces in one line each: "raw[...]" or "list[first line|name size lines|...]".
std::string Pieces(const std::string& Output) {
  std::string shown;
  for (const ListingPiece& piece : ReadArchiveListing(Output)) {
    if (!piece.IsListing) {
      shown += "raw[" + piece.Text + "]";
      continue;
    }
    shown += "list[" + piece.Text;
    for (const ListedScript& script : piece.Scripts)
      shown += "|" + script.Name + " " + std::to_string(script.Size) + " " + std::to_string(script.Lines);
    shown += "]";
  }
  return shown;
}

TEST(ArchiveListing, ReadsTheToolsListingAndKeepsTheRestAsItCame) {
  struct Case {
    const char* Output;
    const char* Pieces;
  };
  const Case cases[] = {
      {"qb_scripts.prx: 2 scripts\r\n  intro.qb  312 bytes, 13 lines\r\n  level1.qb  1 byte, 1 line\r\n",
       "list[qb_scripts.prx: 2 scripts|intro.qb 312 13|level1.qb 1 1]"},
      // An empty archive; LF alone ends a line too.
      {"empty.prx: 0 scripts\n", "list[empty.prx: 0 scripts]"},
      // Names with blanks (two in a row, one that reads like a row's end),
      // beyond ASCII, and an archive name with ": " in it.
      {"C:\\m: x.prx: 4 scripts\r\n  my  level 2.qb  10 bytes, 2 lines\r\n"
       "  a  5 bytes, 1 line.qb  7 bytes, 0 lines\r\n  \xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB.qb  3 bytes, 1 line\r\n"
       "  m\xC4\x81n \xF0\x9F\x98\x80.QB  99999 bytes, 12345 lines\r\n",
       "list[C:\\m: x.prx: 4 scripts|my  level 2.qb 10 2|a  5 bytes, 1 line.qb 7 0|"
       "\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB.qb 3 1|m\xC4\x81n \xF0\x9F\x98\x80.QB 99999 12345]"},
      // A diagnostic instead of a listing.
      {"qarn: x.prx: cannot open: no such file\r\n", "raw[qarn: x.prx: cannot open: no such file\r\n]"},
      // Rows without their first line, beyond its count, not UTF-8, not
      // rows; a first line the output cut off.
      {"  a.qb  1 byte, 1 line\r\n", "raw[  a.qb  1 byte, 1 line\r\n]"},
      {"x.prx: 1 script\r\n  a.qb  1 byte, 1 line\r\n  b.qb  1 byte, 1 line\r\n",
       "list[x.prx: 1 script|a.qb 1 1]raw[  b.qb  1 byte, 1 line\r\n]"},
      {"x.prx: 2 scripts\r\n  \xFF.qb  1 byte, 1 line\r\n  a.qb  1 byte, 1 line\r\n",
       "list[x.prx: 2 scripts]raw[  \xFF.qb  1 byte, 1 line\r\n  a.qb  1 byte, 1 line\r\n]"},
      {"x.prx: 3 scripts\r\n  a.qb  5 bytes\r\n  b.qb 5 bytes, 1 line\r\n\tc.qb  5 bytes, 1 line\r\n",
       "list[x.prx: 3 scripts]raw[  a.qb  5 bytes\r\n  b.qb 5 bytes, 1 line\r\n\tc.qb  5 bytes, 1 line\r\n]"},
      {"x.prx: 1 script\r\n  a.qb  1 byte, 1 line", "list[x.prx: 1 script]raw[  a.qb  1 byte, 1 line]"},
      {"x.prx: 1 script", "raw[x.prx: 1 script]"},
      {"x.prx: 12345678901234567890 scripts\r\n", "raw[x.prx: 12345678901234567890 scripts\r\n]"},
      {"x.prx: many scripts\r\n: 1 script\r\n", "raw[x.prx: many scripts\r\n: 1 script\r\n]"},
      // Around a listing, in their places.
      {"usage\r\nx.prx: 1 script\r\n  a.qb  1 byte, 1 line\r\ndone\r\n",
       "raw[usage\r\n]list[x.prx: 1 script|a.qb 1 1]raw[done\r\n]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.Output), c.Pieces) << c.Output;
}

TEST(ArchiveListing, TheTableAlignsItsColumnsAndSaysWhereEachNameStands) {
  ListingPiece listing;
  listing.IsListing = true;
  listing.Text = "qb_scripts.prx: 3 scripts";
  listing.Scripts = {{"intro.qb", 312, 13},
                     {"\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB.qb", 1024, 40},  // three wide characters
                     {"m\xC4\x81n \xF0\x9F\x98\x80.qb", 1234567, 1}};        // an emoji: a surrogate pair
  const ContentsTable table = FormatContents(listing);
  EXPECT_EQ(table.Text,
            "qb_scripts.prx: 3 scripts\r\n"
            "  Name           Bytes  Lines\r\n"
            "  intro.qb         312     13\r\n"
            "  \xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB.qb      1,024     40\r\n"
            "  m\xC4\x81n \xF0\x9F\x98\x80.qb  1,234,567      1\r\n");
  ASSERT_EQ(table.Names.size(), 3u);
  const std::size_t lengths[] = {8, 6, 9};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(table.Names[i].Line, i + 2);
    EXPECT_EQ(table.Names[i].Column, 2u);
    EXPECT_EQ(table.Names[i].Length, lengths[i]);
    EXPECT_EQ(table.Names[i].Script, listing.Scripts[i].Name);
  }
  // An empty archive: its first line alone.
  const ContentsTable empty = FormatContents({true, "empty.prx: 0 scripts", {}});
  EXPECT_EQ(empty.Text, "empty.prx: 0 scripts\r\n");
  EXPECT_TRUE(empty.Names.empty());
}

TEST(ArchiveListing, ColumnsAndTheUnpackedFile) {
  EXPECT_EQ(ColumnWidth("level1.qb"), 9u);
  EXPECT_EQ(ColumnWidth("m\xC4\x81n"), 3u);
  EXPECT_EQ(ColumnWidth("a\xCC\x81"), 1u);                         // a and a combining acute
  EXPECT_EQ(ColumnWidth("\xE3\x83\xAC\xEF\xBC\xA1"), 4u);          // katakana, fullwidth A
  EXPECT_EQ(ColumnWidth("\xF0\x9F\x98\x80\xF0\xA0\x80\x80"), 4u);  // emoji, CJK extension B
  EXPECT_EQ(UnpackedScriptFile("level1.qb", ".qb"), "level1.qb");
  EXPECT_EQ(UnpackedScriptFile("Level1.QB", ".txt"), "Level1.txt");
  EXPECT_EQ(UnpackedScriptFile("my level.qb", ".txt"), "my level.txt");
  EXPECT_EQ(UnpackedScriptFile("odd", ".qb"), "odd.qb");
}

}  // namespace

}  // namespace tolvane
