// The list of trusted tools as stored, and the texts that name a tool.
#include "core/jobs/TrustedTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

const std::string kA(64, 'a'), kB(64, 'b'), kC = std::string(63, 'c') + "C";

TEST(TrustedTools, AStoredListIsReadNewestFirstAndWhatIsNoEntryPassedBy) {
  struct Case {
    const char* What;
    std::vector<std::string> Stored;
    std::vector<std::string> Kept;
  };
  const Case cases[] = {
      {"two places",
       {kA + " C:\\mod\\qarn.exe", kB + " C:\\other\\qarn.exe"},
       {kA + " C:\\mod\\qarn.exe", kB + " C:\\other\\qarn.exe"}},
      {"one place twice, letter case aside: the newer",
       {kA + " C:\\Mod\\qarn.exe", kB + " c:\\mod\\QARN.EXE"},
       {kA + " C:\\Mod\\qarn.exe"}},
      {"upper-case digits kept lower", {kC + " C:\\mod\\qarn.exe"}, {std::string(64, 'c') + " C:\\mod\\qarn.exe"}},
      {"garbage",
       {"", kA, kA + " ", kA + "C:\\x.exe", std::string(63, 'a') + " C:\\x.exe", std::string(63, 'a') + "g C:\\x.exe",
        " " + kA + " C:\\x.exe", kB + " C:\\mod\\qarn.exe"},
       {kB + " C:\\mod\\qarn.exe"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TrustedTools::FromStored(c.Stored).Stored(), c.Kept) << c.What;
}

TEST(TrustedTools, BytesAreTrustedWhereverTheyLieAndAChangedToolReplacesItsEntry) {
  TrustedTools tools;
  EXPECT_FALSE(tools.TrustsBytes(kA));
  tools.Add("C:\\mod\\qarn.exe", kA);
  tools.Add("C:\\other\\qarn.exe", kB);
  EXPECT_TRUE(tools.TrustsBytes(kA));
  EXPECT_TRUE(tools.TrustsBytes(std::string(64, 'A')));
  EXPECT_FALSE(tools.TrustsBytes(""));  // bytes that could not be read
  EXPECT_FALSE(tools.TrustsBytes(std::string(64, 'c')));

  // A byte of the first tool changed, and the user said Yes again.
  tools.Add("C:\\MOD\\qarn.exe", std::string(64, 'c'));
  EXPECT_EQ(tools.Stored(),
            (std::vector<std::string>{std::string(64, 'c') + " C:\\MOD\\qarn.exe", kB + " C:\\other\\qarn.exe"}));
  EXPECT_FALSE(tools.TrustsBytes(kA));
  tools.Add("", kA);
  tools.Add("C:\\x.exe", "not a hash");
  EXPECT_EQ(tools.Entries().size(), 2u);
}

TEST(TrustedTools, TheOldestGoBeyondTheMostKept) {
  std::vector<std::string> stored;
  for (std::size_t i = 0; i < TrustedTools::kMostKept + 3; ++i)
    stored.push_back(kA + " C:\\mod" + std::to_string(i) + "\\qarn.exe");
  TrustedTools tools = TrustedTools::FromStored(stored);
  ASSERT_EQ(tools.Entries().size(), TrustedTools::kMostKept);
  EXPECT_EQ(tools.Entries().front().Path, "C:\\mod0\\qarn.exe");
  EXPECT_EQ(tools.Entries().back().Path, "C:\\mod" + std::to_string(TrustedTools::kMostKept - 1) + "\\qarn.exe");
  tools.Add("C:\\new\\qarn.exe", kB);
  EXPECT_EQ(tools.Entries().front().Path, "C:\\new\\qarn.exe");
  EXPECT_EQ(tools.Entries().size(), TrustedTools::kMostKept);
}

TEST(TrustedTools, TheTextsNameTheToolAndItsFolder) {
  EXPECT_EQ(FolderToolQuestion("C:\\Downloads\\mod\\qarn.exe"),
            "qarn.exe in C:\\Downloads\\mod came with this folder. Run it as the script tool?");
  EXPECT_EQ(FolderToolQuestion("D:\\qarn.com"), "qarn.com in D:\\ came with this folder. Run it as the script tool?");
  EXPECT_EQ(FolderToolRefusedLine("C:\\mod\\qarn.bat"),
            "qarn.bat in C:\\mod came with this folder and was not allowed to run. Nothing was run.");
  EXPECT_EQ(FolderToolNotAskedLine("C:\\mod\\qarn.exe"),
            "qarn.exe in C:\\mod came with this folder and was not run: the next job you start asks whether to run "
            "it.");
}

}  // namespace

}  // namespace tolvane
