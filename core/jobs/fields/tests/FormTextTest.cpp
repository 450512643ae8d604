#include "core/jobs/fields/FormText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tolvane {

namespace {

TEST(PipeErrorText, UpperCaseHexWithoutLeadingZerosAndNegativesAsEightDigits) {
  struct Case {
    int32_t Number;
    const char* Hex;
  };
  const Case cases[] = {
      {0, "0"},
      {232, "E8"},
      {109, "6D"},
      {0x7FFFFFFF, "7FFFFFFF"},
      {-1, "FFFFFFFF"},
      {static_cast<int32_t>(0x80042B00u), "80042B00"},
      {std::numeric_limits<int32_t>::min(), "80000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PipeErrorText(c.Number, "ShellPipe.WriteData"),
              std::string("ShellPipe error ") + c.Hex + " in ShellPipe.WriteData")
        << c.Number;
  EXPECT_EQ(PipeErrorText(232, "ShellPipe.WriteData"), "ShellPipe error E8 in ShellPipe.WriteData");
}

TEST(CompleteText, TimeThenComplete) { EXPECT_EQ(CompleteText("14:05:09"), "14:05:09 complete."); }

TEST(ApplicationName, FileNameWithoutDirectoryAndExtension) {
  EXPECT_EQ(ApplicationName("C:\\Program Files\\Tolvane\\Tolvane.exe"), "Tolvane");
  EXPECT_EQ(ApplicationName("Z:/tmp/form1_tests.exe"), "form1_tests");
  EXPECT_EQ(ApplicationName("C:\\a.b\\tool.v2.exe"), "tool.v2");
  EXPECT_EQ(ApplicationName("Tolvane"), "Tolvane");
  EXPECT_EQ(ApplicationName("C:Tolvane.EXE"), "Tolvane");
}

}  // namespace

}  // namespace tolvane
