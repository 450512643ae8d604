// The log shows a tool's text right: valid UTF-8 as UTF-8, anything else in
// the system's ANSI code page, a character cut in two by the pipe's reads
// joined. This program runs twice: in the tests' usual Wine prefix (code
// page 1252) and, as log_text_932_tests, in a prefix of its own under a
// Japanese locale generated into the build (LOCPATH, LC_ALL=ja_JP.UTF-8),
// where Wine's ANSI code page is 932, and with a manifest that gives the
// program itself UTF-8 as its code page (GetACP() 65001), as Tolvane's may.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/tests/support/LogFixture.h"
#include "services/SystemServices.h"

namespace tolvane {

using namespace formtest;

namespace {

class LogTextTest : public LogFixture {};

TEST_F(LogTextTest, TheSystemCodePageIsTheOneThisRunIsFor) {
  const char* expected = std::getenv("TOLVANE_EXPECT_ACP");
  if (!expected) GTEST_SKIP() << "code page " << SystemCodePage().Id();
  EXPECT_EQ(SystemCodePage().Id(), static_cast<UINT>(std::atoi(expected)));
  // This program itself runs with UTF-8 as its code page (its manifest).
  if (std::getenv("TOLVANE_EXPECT_UTF8_PROCESS")) {
    EXPECT_EQ(GetACP(), 65001u);
  }
}

TEST_F(LogTextTest, OutputIsShownAsUtf8OrInTheSystemCodePageAndSavedAsUtf8) {
  const UINT codePage = SystemCodePage().Id();
  struct Case {
    UINT CodePage;                    // 0: any
    std::vector<std::string> Writes;  // each read apart from the next
    std::string Text;                 // UTF-8, with the tool's line end
  };
  const Case cases[] = {
      // 日本語 ✓, cut inside 本.
      {0,
       {"\xE6\x97\xA5\xE6", "\x9C\xAC\xE8\xAA\x9E \xE2\x9C\x93\r\n"},
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x9C\x93\r\n"},
      {0, {"\xF0\x9F", "\x98\x80\n"}, "\xF0\x9F\x98\x80\n"},
      // café €5 naïve
      {1252,
       {"caf\xE9 \x80", "5 na\xEFve\r\n"},
       "caf\xC3\xA9 \xE2\x82\xAC"
       "5 na\xC3\xAFve\r\n"},
      // 日本語 (93FA 967B 8CEA), cut after the lead byte of 本; half-width ｱ (B1).
      {932, {"\x93\xFA\x96", "\x7B\x8C\xEA \xB1\r\n"}, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xEF\xBD\xB1\r\n"},
      // A second byte that is also a lead byte (81 81: ＝, the wide equals sign), cut before it.
      {932,
       {"a\x81",
        "\x81"
        "b\n"},
       "a\xEF\xBC\x9D"
       "b\n"},
  };
  Open();
  int run = 0;
  for (const Case& c : cases) {
    if (c.CodePage != 0 && c.CodePage != codePage) continue;
    ++run;
    SCOPED_TRACE(c.Text);
    RunChild(Writes(c.Writes));
    std::string shown = c.Text;
    shown.erase(shown.find_first_of("\r\n"));
    EXPECT_EQ(BeforeTimeLine(NewLog()), shown + "\r");
    const std::string path = dir_.File("text " + std::to_string(run) + ".txt");
    ASSERT_TRUE(SaveLogAs(*form_, path));
    const std::string saved = ReadBytes(path);
    EXPECT_NE(saved.find(c.Text), std::string::npos) << saved;
  }
  if (codePage == 1252 || codePage == 932) {
    EXPECT_EQ(run, codePage == 1252 ? 3 : 4);
  }
}

}  // namespace

}  // namespace tolvane
