#include "core/kill/ProcessMatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvane {

// The two names are not interchangeable: wanted "qarn" matches reported "qarn.exe", but not the
// other way round.
struct MatchCase {
  const char* reported;
  const char* wanted;
  bool matches;
};

TEST(ExeNameMatches, PrefixWithoutRegardToCase) {
  // The reported name is cut to the wanted name's length and then compared whole: "qarnview.exe"
  // cut to 8 characters is "qarnview", which is not "qarn.exe". '@' and '`', like '[' and '{',
  // differ by the same bit as a capital and its small letter, so folding by that bit alone would
  // wrongly match them.
  const MatchCase cases[] = {
      {"qarn.exe", "qarn.exe", true},
      {"QARN.EXE", "qarn.exe", true},
      {"qarn.exe", "QARN.exe", true},
      {"qarn.exe", "qarn", true},
      {"qarnview.exe", "qarn", true},
      {"qarnview.exe", "qarn.exe", false},
      {"qarn.exe", "qarn.exe.bak", false},  // wanted longer than reported
      {"qarn.exe", "", false},              // empty wanted name matches nothing
      {"", "", false},
      {"", "q", false},
      {"myqarn.exe", "qarn", false},               // must begin at the first position
      {"qarn.exe", "C:\\tools\\qarn.exe", false},  // directory part is not removed
      {"C:\\tools\\qarn.exe", "c:\\TOOLS\\", true},
      {"q@rn.exe", "Q`RN", false},  // only letters fold: '@'/'`' are not a case pair
      {"[x].exe", "{X}", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExeNameMatches(c.reported, c.wanted), c.matches)
        << "reported \"" << c.reported << "\", wanted \"" << c.wanted << "\"";
  }
}

TEST(ExeNameMatches, StopsAtTheReportedLength) {
  // The reported name is a view into a fixed buffer; bytes past it must not count.
  const char buffer[] = "qarn.exeXYZ";
  EXPECT_TRUE(ExeNameMatches(std::string_view(buffer, 8), "qarn.exe"));
  // The wanted name has 9 characters and the view 8. The buffer's next byte is the very 'X' that
  // is wanted, so a read past the view would turn this into a match.
  EXPECT_FALSE(ExeNameMatches(std::string_view(buffer, 8), "qarn.exeX"));
}

namespace {
using Entry = std::pair<std::uint32_t, const char*>;

// Offers the entries in order; returns the ids Offer said to kill and the result.
std::pair<std::vector<std::uint32_t>, std::int32_t> RunSearch(std::uint32_t own, const std::string& wanted,
                                                              const std::vector<Entry>& list) {
  // A new search for each list, as the lowest id is carried from one Offer to the next.
  ProcessSearch search(own, wanted);
  std::vector<std::uint32_t> picked;
  for (const auto& [id, name] : list) {
    if (search.Offer(id, name)) picked.push_back(id);
  }
  return {picked, search.Result()};
}
}  // namespace

TEST(ProcessSearch, PicksEveryMatchAndReportsTheLowestId) {
  const std::vector<Entry> list = {{40, "qarn.exe"},     {12, "explorer.exe"}, {36, "QARN.EXE"},
                                   {52, "qarnview.exe"}, {8, "qarn.exe"},      {60, "x.exe"}};
  // The own id 1000 is not in the list, so only names decide here. The result goes 40, 36, 8 as
  // the matches arrive, while the picked ids stay in list order.
  auto [picked, result] = RunSearch(1000, "qarn.exe", list);
  EXPECT_EQ(picked, (std::vector<std::uint32_t>{40, 36, 8}));
  EXPECT_EQ(result, 8);

  // The shorter name also takes in qarnview.exe; its id 52 is above the 36 held by then and leaves
  // the result alone.
  std::tie(picked, result) = RunSearch(1000, "qarn", list);
  EXPECT_EQ(picked, (std::vector<std::uint32_t>{40, 36, 52, 8}));
  EXPECT_EQ(result, 8);
}

// The program knows itself by process id, not by name: other running copies of it, 20 and 30, are
// still picked.
TEST(ProcessSearch, NeverPicksItself) {
  const std::vector<Entry> list = {{4, "tolvane.exe"}, {20, "Tolvane.exe"}, {30, "tolvane.exe"}};
  auto [picked, result] = RunSearch(4, "tolvane.exe", list);
  EXPECT_EQ(picked, (std::vector<std::uint32_t>{20, 30}));
  EXPECT_EQ(result, 20);

  std::tie(picked, result) = RunSearch(4, "tolvane.exe", {{4, "tolvane.exe"}});
  EXPECT_TRUE(picked.empty());
  EXPECT_EQ(result, 0);
}

TEST(ProcessSearch, NoMatchGivesZero) {
  const std::vector<Entry> list = {{40, "qarn.exe"}, {8, "qarn.exe"}};
  // "arn" occurs inside "qarn.exe" but not at its start. The empty name must match nothing, since
  // as a prefix it would fit every process.
  for (const char* wanted : {"", "qarn.exe.bak", "arn"}) {
    auto [picked, result] = RunSearch(1, wanted, list);
    EXPECT_TRUE(picked.empty()) << wanted;
    EXPECT_EQ(result, 0) << wanted;
  }
  auto [picked, result] = RunSearch(1, "qarn", {});
  EXPECT_TRUE(picked.empty());
  EXPECT_EQ(result, 0);
}

// The cut comes after the last backslash, slash or colon, so "C:qarn.exe" loses its drive as well.
// A field that ends with a separator gives an empty name, which no process matches.
TEST(WantedExeName, AToolPathIsSearchedByItsFileName) {
  EXPECT_EQ(WantedExeName("qarn.exe"), "qarn.exe");
  EXPECT_EQ(WantedExeName("C:\\tools\\qarn.exe"), "qarn.exe");
  EXPECT_EQ(WantedExeName(".\\QARN.exe"), "QARN.exe");
  EXPECT_EQ(WantedExeName("tools/qarn"), "qarn");
  EXPECT_EQ(WantedExeName("C:qarn.exe"), "qarn.exe");
  EXPECT_EQ(WantedExeName("C:\\tools\\"), "");  // a folder: nothing to search for
  EXPECT_EQ(WantedExeName(""), "");
}

TEST(ProcessSearch, APathInTheToolFieldMatchesByFileName) {
  // The entry "tools" bears the folder's name, to show that the folder part of the field is never
  // searched for.
  const std::vector<Entry> list = {{40, "qarn.exe"}, {52, "qarnview.exe"}, {60, "tools"}};
  auto [picked, result] = RunSearch(1, "C:\\tools\\qarn.exe", list);
  EXPECT_EQ(picked, (std::vector<std::uint32_t>{40}));
  EXPECT_EQ(result, 40);
  std::tie(picked, result) = RunSearch(1, "C:\\tools\\", list);
  EXPECT_TRUE(picked.empty());
}

TEST(ProcessSearch, NeverPicksTheShellOrTheSystemsOwnProcesses) {
  // toolField "e" once ended explorer.exe, and the desktop with it.
  const std::vector<Entry> list = {
      {4, "System"},        {8, "smss.exe"},     {12, "csrss.exe"},          {16, "wininit.exe"},  {20, "winlogon.exe"},
      {24, "services.exe"}, {28, "lsass.exe"},   {32, "svchost.exe"},        {36, "explorer.exe"}, {40, "EXPLORER.EXE"},
      {44, "dwm.exe"},      {48, "conhost.exe"}, {52, "winedevice.exe"},     {56, "plugplay.exe"}, {60, "rpcss.exe"},
      {64, "editor.exe"},   {68, "Registry"},    {72, "System Idle Process"}};
  // Short prefixes reach many system names at once, and the last two wanted names show that even a
  // full name does not lift the protection.
  for (const char* wanted : {"e", "s", "c", "w", "l", "d", "p", "r", "System", "explorer.exe"}) {
    auto [picked, result] = RunSearch(1000, wanted, list);
    // Only "e" picks anything, editor.exe with id 64; for the other wanted names the picked list
    // is empty.
    for (std::uint32_t id : picked) EXPECT_EQ(id, 64u) << wanted;  // only the ordinary editor.exe
  }
  EXPECT_TRUE(IsProtectedProcessName("Explorer.EXE"));
  // Protection compares the whole name, unlike the prefix match, so a longer name that merely
  // starts or ends like a protected one stays eligible.
  EXPECT_FALSE(IsProtectedProcessName("explorer.exe.bak"));
  EXPECT_FALSE(IsProtectedProcessName("myexplorer.exe"));
  EXPECT_FALSE(IsProtectedProcessName("qarn.exe"));
}

TEST(EndProcessesQuestion, ListsEveryProcessWithItsId) {
  EXPECT_EQ(EndProcessesQuestion({{1234, "qarn.exe"}, {5678, "qarn.exe"}}),
            "End 2 processes: qarn.exe (1234), qarn.exe (5678)?");
  EXPECT_EQ(EndProcessesQuestion({{42, "qarnview.exe"}}), "End 1 process: qarnview.exe (42)?");

  std::vector<ProcessMatch> many;
  // Three more than the limit of 20, ids 1 to 23: the total counts all of them, the names stop at
  // id 20 and the rest appear as "3 more".
  for (std::uint32_t id = 1; id <= kListedInQuestion + 3; ++id) many.push_back({id, "q.exe"});
  const std::string question = EndProcessesQuestion(many);
  // rfind from position 0 can match only at the start, so this tests how the question begins.
  EXPECT_EQ(question.rfind("End 23 processes: q.exe (1), q.exe (2), ", 0), 0u) << question;
  EXPECT_NE(question.find("q.exe (20), and 3 more?"), std::string::npos) << question;
  EXPECT_EQ(question.find("q.exe (21)"), std::string::npos) << question;
}

TEST(EndedProcessesLine, SaysHowManyWereEnded) {
  EXPECT_EQ(EndedProcessesLine(2, 2), "Ended 2 processes.");
  EXPECT_EQ(EndedProcessesLine(1, 1), "Ended 1 process.");
  EXPECT_EQ(EndedProcessesLine(1, 2), "Ended 1 of 2 processes.");
  // In the "of" form the noun follows the number asked, not the number ended: 0 of 1 is "process",
  // 1 of 2 "processes".
  EXPECT_EQ(EndedProcessesLine(0, 1), "Ended 0 of 1 process.");
}

TEST(NoProcessLine, NamesTheFileNameSearchedFor) {
  struct Case {
    const char* Field;
    const char* Line;
  };
  // The name is shown in the case it was typed in, as only the comparison ignores case. An empty
  // field and a bare folder both come down to an empty name and share one message.
  const Case cases[] = {
      {"qarn.exe", "No process named qarn.exe is running."},
      {"C:\\Tools\\QARN", "No process named QARN is running."},
      {"", "No process to look for: the tool name (\"Exe\" page) names no program."},
      {"C:\\tools\\", "No process to look for: the tool name (\"Exe\" page) names no program."},
  };
  for (const Case& c : cases) EXPECT_EQ(NoProcessLine(c.Field), c.Line) << c.Field;
}

}  // namespace tolvane
