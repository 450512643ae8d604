#include "core/log/ErrorLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane {

namespace {

struct Case {
  const char* Line;
  // nullopt when Line must yield no place at all. In a location, Column 0 means that the line gave
  // no column.
  std::optional<ErrorLocation> Want;
};

// gtest prints a failing parameter with this and finds it by argument-dependent lookup, so it has
// to stay in the namespace of Case; without it the report would show the struct's raw bytes.
std::ostream& operator<<(std::ostream& Out, const Case& C) { return Out << "[" << C.Line << "]"; }

class ErrorLineForms : public ::testing::TestWithParam<Case> {};

TEST_P(ErrorLineForms, NameTheirPlace) {
  const std::optional<ErrorLocation> got = ParseErrorLine(GetParam().Line);
  ASSERT_EQ(got.has_value(), GetParam().Want.has_value());
  if (got) {
    EXPECT_EQ(got->File, GetParam().Want->File);
    EXPECT_EQ(got->Line, GetParam().Want->Line);
    EXPECT_EQ(got->Column, GetParam().Want->Column);
    EXPECT_EQ(got->Text, GetParam().Want->Text);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, ErrorLineForms,
                         ::testing::Values(
                             // The four forms, with and without a tool's name first.
                             Case{"level1.txt:3: unknown directive", ErrorLocation{"level1.txt", 3, 0, "unknown directive"}},
                             Case{"level1.txt:3:7: unknown directive", ErrorLocation{"level1.txt", 3, 7, "unknown directive"}},
                             Case{"level1.txt(3): unknown directive", ErrorLocation{"level1.txt", 3, 0, "unknown directive"}},
                             Case{"level1.txt(3,7): unknown directive", ErrorLocation{"level1.txt", 3, 7, "unknown directive"}},
                             // What the stand-in qarn writes for a bad script.
                             Case{"qarn: level1.txt:3: unknown directive \"#qarnx\" (a line of text ...)",
                                  ErrorLocation{"level1.txt", 3, 0, "unknown directive \"#qarnx\" (a line of text ...)"}},
                             Case{"gcc: a.c:12:5: error: expected ';'", ErrorLocation{"a.c", 12, 5, "error: expected ';'"}},
                             Case{"qarn: level1.txt(3): x", ErrorLocation{"level1.txt", 3, 0, "x"}},
                             // Drives, folders, blanks and parentheses in the name; an empty text.
                             Case{"C:\\mods\\level 1.txt:3: x", ErrorLocation{"C:\\mods\\level 1.txt", 3, 0, "x"}},
                             Case{"qarn: C:\\mods\\a.txt:40:", ErrorLocation{"C:\\mods\\a.txt", 40, 0, ""}},
                             Case{"copy (2).txt(4): x", ErrorLocation{"copy (2).txt", 4, 0, "x"}},
                             Case{"  indented.txt:2: x", ErrorLocation{"indented.txt", 2, 0, "x"}},
                             Case{"a & b %x%.txt:9: x", ErrorLocation{"a & b %x%.txt", 9, 0, "x"}},
                             // Not a place: times, ratios, a number without its colon or paren.
                             Case{"12:03:04 complete.", std::nullopt}, Case{"ratio 3:4 done", std::nullopt},
                             Case{"level1.txt:3 no colon", std::nullopt}, Case{"level1.txt:x: letters", std::nullopt},
                             Case{"level1.txt:0: line zero", std::nullopt}, Case{":3: no file", std::nullopt},
                             Case{"level1.txt(3) no colon", std::nullopt}, Case{"level1.txt(3,): x", std::nullopt},
                             Case{"level1.txt:3:7 no colon after the column", std::nullopt},
                             Case{"level1.txt:3:junk", std::nullopt},
                             Case{"level1.txt:12345678901: too long", std::nullopt}, Case{"", std::nullopt},
                             Case{"qarn: level1.qb: 13 lines, 252 bytes of text", std::nullopt}));

TEST(ErrorLine, FailedStatusCountsAndNamesTheFirst) {
  const ErrorLocation first{"level1.txt", 3, 0, "x"};
  EXPECT_EQ(FailedWithErrorsStatus(1, first), " Failed: 1 error (level1.txt:3).");
  EXPECT_EQ(FailedWithErrorsStatus(3, ErrorLocation{"b.txt", 12, 4, "x"}), " Failed: 3 errors (b.txt:12).");
}

}  // namespace

}  // namespace tolvane
