// ArchiveListing: what the tool's listing of an archive (Contents, tool -p l
// ARCHIVE) prints, read back into its scripts, and the table the log shows
// of them. Portable: no Windows header.
//
// The stand-in's listing (script_tool/README.md), lines ending CR LF:
//   qb_scripts.prx: 5 scripts
//     intro.qb  312 bytes, 13 lines
//     my level.qb  1 byte, 1 line
// A name is any plain file name ending in ".qb" (blanks, two in a row, and
// any UTF-8 included), so a row is read from its right: the last two blanks
// followed by exactly "N bytes, M lines" end the name. Whatever is not such a
// listing (a diagnostic, another tool's text, a row that is not UTF-8) is
// kept as it came, in its place: nothing the tool wrote is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct ListedScript {
  std::string Name;  // as stored in the archive, UTF-8: "level1.qb"
  std::uint64_t Size = 0;
  std::uint64_t Lines = 0;
};

// A stretch of the output, in the output's order: lines that are no
// listing, with their line ends as they came, or one listing (its first
// line as it came, without its line end, and the rows that followed it, at
// most as many as that line counts).
struct ListingPiece {
  bool IsListing = false;
  std::string Text;
  std::vector<ListedScript> Scripts;
};

std::vector<ListingPiece> ReadArchiveListing(std::string_view Output);

// A listing as the log shows it, each line ending CR LF: the tool's first
// line, then (when the archive holds scripts) a header and one row a script,
// the columns aligned for the log's fixed-pitch font:
//   qb_scripts.prx: 2 scripts
//     Name         Bytes  Lines
//     intro.qb       312     13
//     level10.qb   1,024     40
struct ContentsTable {
  // Where a script's name stands: its line from the table's first (0), its
  // column and length in UTF-16 units (the log box's).
  struct Name {
    std::size_t Line = 0;
    std::size_t Column = 0;
    std::size_t Length = 0;
    std::string Script;
  };
  std::string Text;
  std::vector<Name> Names;
};

ContentsTable FormatContents(const ListingPiece& Listing);

// The columns Text (UTF-8) takes in a fixed-pitch font: East Asian wide and
// fullwidth characters (and emoji) take two, combining marks none, any other
// one.
std::size_t ColumnWidth(std::string_view Text);

// The file of the folder an archive's script unpacks to, as the list shows
// it under the option of Extension (".qb" or ".txt"): "level1.qb" ->
// "level1.qb" or "level1.txt" (".QB" taken as ".qb").
std::string UnpackedScriptFile(const std::string& Script, const std::string& Extension);

}  // namespace tolvane
