#include "core/files/ProgramArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

using Args = std::vector<std::string>;

// The C runtime's own examples, and what a shortcut or Explorer passes.
TEST(ProgramArguments, SplitsAsTheCRuntimeSplitsForMain) {
  // Backslashes matter only in front of a quote. Three and a quote give one backslash and a
  // literal quote, so the argument goes on to the next blank; four and a quote give two
  // backslashes, and the quote opens a quoted part. In a"b"" c d the doubled quote gives one quote
  // and leaves the quoted part open, so " c d" still belongs to the argument.
  const struct {
    const char* Line;
    Args Expected;
  } cases[] = {
      {"t.exe", {"t.exe"}},
      {"t.exe  ", {"t.exe"}},
      {"\"C:\\Program Files\\Tolvane\\Tolvane.exe\" C:\\scripts",
       {"C:\\Program Files\\Tolvane\\Tolvane.exe", "C:\\scripts"}},
      {"\"C:\\odd\\\"name x", {"C:\\odd\\name", "x"}},  // no escapes in the program's name
      {"t.exe \"a b c\" d e", {"t.exe", "a b c", "d", "e"}},
      {"t.exe \"ab\\\"c\" \"\\\\\" d", {"t.exe", "ab\"c", "\\", "d"}},
      {"t.exe a\\\\\\b d\"e f\"g h", {"t.exe", "a\\\\\\b", "de fg", "h"}},
      {"t.exe a\\\\\\\"b c d", {"t.exe", "a\\\"b", "c", "d"}},
      {"t.exe a\\\\\\\\\"b c\" d e", {"t.exe", "a\\\\b c", "d", "e"}},
      {"t.exe a\"b\"\" c d", {"t.exe", "ab\" c d"}},
      {"t.exe \"\" b", {"t.exe", "", "b"}},
      {"t.exe\ta\t\tb", {"t.exe", "a", "b"}},
      {"t.exe \"C:\\scripts\\\"", {"t.exe", "C:\\scripts\""}},  // a folder's trailing backslash, as cmd completes it
      {"t.exe \"C:\\scripts\\\\\"", {"t.exe", "C:\\scripts\\"}},
      {"t.exe \"C:\\\xE6\x97\xA5\\m\xC4\x81n.qb\"", {"t.exe", "C:\\\xE6\x97\xA5\\m\xC4\x81n.qb"}},
      {"t.exe \"unclosed arg", {"t.exe", "unclosed arg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Expected) << c.Line;
}

// An empty first argument still takes the first place: b.qb after "" is ignored, not opened in its
// stead. OpenPath is "" there just as with no argument at all.
TEST(ProgramArguments, TheFirstIsOpenedAndTheRestIgnored) {
  const struct {
    const char* Line;
    const char* OpenPath;
    Args Ignored;
  } cases[] = {
      {"Tolvane.exe", "", {}},
      {"Tolvane.exe a.qb", "a.qb", {}},
      {"Tolvane.exe \"my scripts\" b.qb \"c d.qb\"", "my scripts", {"b.qb", "c d.qb"}},
      {"Tolvane.exe \"\" b.qb", "", {"b.qb"}},
  };
  for (const auto& c : cases) {
    const ProgramArguments read = ReadProgramArguments(c.Line);
    EXPECT_EQ(read.OpenPath, c.OpenPath) << c.Line;
    EXPECT_EQ(read.Ignored, c.Ignored) << c.Line;
  }
}

TEST(ProgramArguments, TheMessageNamesWhatIsIgnored) {
  EXPECT_EQ(IgnoredArgumentsText({"b.qb", "c.qb"}), "Tolvane opens one folder or file; ignored: b.qb c.qb");
  // An argument that is empty or holds a blank is shown in quotes, so that the reader can tell
  // where each one ends.
  EXPECT_EQ(IgnoredArgumentsText({"my scripts", "", "x"}),
            "Tolvane opens one folder or file; ignored: \"my scripts\" \"\" x");
  // Of thirteen names the first ten are written out and the other three are only counted.
  Args many;
  for (int i = 1; i <= 13; ++i) many.push_back(std::to_string(i) + ".qb");
  EXPECT_EQ(IgnoredArgumentsText(many),
            "Tolvane opens one folder or file; ignored: 1.qb 2.qb 3.qb 4.qb 5.qb 6.qb 7.qb 8.qb 9.qb 10.qb and 3 more");
}

}  // namespace

}  // namespace tolvane
