// The choice of name for the tool, against a system described by a table:
// which names the tool's code page holds and which files have short names.
#include "core/jobs/commands/ToolNames.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tolvane {

namespace {

using toolnames::NameUse;
using toolnames::PassedName;

class TableSystem : public toolnames::NameSystem {
 public:
  TableSystem(unsigned CodePage, std::set<std::string> Held, std::map<std::string, std::string> ShortNames)
      : codePage_(CodePage), held_(std::move(Held)), shortNames_(std::move(ShortNames)) {}
  unsigned CodePage() const override { return codePage_; }
  bool Holds(const std::string& Name) const override {
    if (held_.count(Name)) return true;
    for (unsigned char c : Name)
      if (c >= 0x80) return false;
    return true;  // ASCII
  }
  std::string ShortName(const std::string& Name) const override {
    const auto found = shortNames_.find(Name);
    return found == shortNames_.end() ? std::string() : found->second;
  }

 private:
  unsigned codePage_;
  std::set<std::string> held_;
  std::map<std::string, std::string> shortNames_;
};

const std::string kMan = "m\xC4\x81n";    // mān
const std::string kCafe = "caf\xC3\xA9";  // café, which code page 1252 holds

TEST(PassName, ANameTheCodePageHoldsGoesAsItIs) {
  const TableSystem system(1252, {kCafe + ".qb", kCafe + ".txt"}, {{kMan + ".qb", "M_N~~BAL.QB"}});
  for (NameUse use : {NameUse::ReadOnly, NameUse::NamesOutput}) {
    for (const char* suffix : {".qb", ".txt"}) {
      for (const std::string& name :
           {std::string("level1"), std::string("man"), kCafe, std::string("a b"), std::string()}) {
        const PassedName passed = toolnames::PassName(name, suffix, use, system);
        EXPECT_FALSE(passed.Refused) << name << suffix;
        EXPECT_EQ(passed.Text, name);
      }
    }
  }
}

TEST(PassName, AReadOnlyNameTheCodePageCannotHoldGoesByItsShortName) {
  const TableSystem system(1252, {},
                           {
                               {kMan + ".qb", "M_N~~BAL.QB"},
                               {"sub\\" + kMan + ".qb", "sub\\M_N~~BAL.QB"},
                               {kMan + ".prx", "M_N~~BAL.PRX"},
                               {"lower.qb", "m_n~~bal.qb"},
                           });
  struct Case {
    std::string Field;
    const char* Suffix;
    const char* Text;
  };
  const Case cases[] = {
      {kMan, ".qb", "M_N~~BAL"},  // the job adds ".qb" again
      {"sub\\" + kMan, ".qb", "sub\\M_N~~BAL"},
      {kMan + ".prx", "", "M_N~~BAL.PRX"},  // a name given whole
  };
  for (const Case& c : cases) {
    const PassedName passed = toolnames::PassName(c.Field, c.Suffix, NameUse::ReadOnly, system);
    EXPECT_FALSE(passed.Refused) << c.Field << passed.Refusal;
    EXPECT_EQ(passed.Text, c.Text);
  }
}

TEST(PassName, RefusedWhenTheShortNameCannotStandInForTheName) {
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  const TableSystem system(1252, {},
                           {
                               {kMan + ".txt", "M_N~~BAL.TXT"},     // but Compile names its output after it
                               {nihon + ".qb", nihon + ".qb"},      // no short name: the name itself comes back
                               {"x\xC4\x81.qb", "X\xC4\x81~1.QB"},  // a short name the code page cannot hold either
                               {"y\xC4\x81.qb", "Y_~1.QBX"},        // one that lost the extension
                           });
  struct Case {
    std::string Field;
    const char* Suffix;
    NameUse Use;
    const char* Why;
  };
  const Case cases[] = {
      {kMan, ".txt", NameUse::NamesOutput, "names its output after it"},
      {nihon, ".qb", NameUse::ReadOnly, "no short (8.3) name"},
      {"z\xC4\x81", ".qb", NameUse::ReadOnly, "no short (8.3) name"},  // no such file
      {"x\xC4\x81", ".qb", NameUse::ReadOnly, "no short (8.3) name"},
      {"y\xC4\x81", ".qb", NameUse::ReadOnly, "no short (8.3) name"},
  };
  for (const Case& c : cases) {
    const PassedName passed = toolnames::PassName(c.Field, c.Suffix, c.Use, system);
    ASSERT_TRUE(passed.Refused) << c.Field << c.Suffix;
    EXPECT_NE(passed.Refusal.find("\"" + c.Field + c.Suffix + "\""), std::string::npos) << passed.Refusal;
    EXPECT_NE(passed.Refusal.find("code page 1252"), std::string::npos) << passed.Refusal;
    EXPECT_NE(passed.Refusal.find(c.Why), std::string::npos) << passed.Refusal;
    EXPECT_NE(passed.Refusal.find("Nothing was run."), std::string::npos) << passed.Refusal;
  }
}

TEST(PassName, TheRefusalNamesUtf8ByName) {
  const TableSystem system(65001, {}, {});
  const PassedName passed =
      toolnames::PassName("a\xED\xA0\x80", ".qb", NameUse::ReadOnly, system);  // unpaired surrogate
  ASSERT_TRUE(passed.Refused);
  EXPECT_NE(passed.Refusal.find("in UTF-8,"), std::string::npos) << passed.Refusal;
}

}  // namespace

namespace {

// Explorer's "Copy as path" puts the path in quotes: one pair around the
// whole text goes, nothing else.
TEST(ToolPathText, OnePairOfEnclosingQuotesIsTakenOff) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"C:\\My Tools\\qarn.exe\"", "C:\\My Tools\\qarn.exe"},
      {"qarn.exe", "qarn.exe"},
      {"\"\"qarn.exe\"\"", "\"qarn.exe\""},  // one pair only
      {"\"qarn.exe", "\"qarn.exe"},          // unbalanced: kept, and refused later
      {"qarn\".exe\"", "qarn\".exe\""},
      {"\"\"", ""},
      {"\"", "\""},
      {"", ""},
  };
  for (const auto& [text, path] : cases) EXPECT_EQ(toolnames::ToolPathText(text), path) << text;
}

TEST(ToolNotFoundLine, NamesTheToolAndTheFolder) {
  EXPECT_EQ(toolnames::ToolNotFoundLine("qarn.exe", "C:\\mods"),
            "qarn.exe was not found beside Tolvane.exe, on the PATH or in C:\\mods. Set the tool on the Exe page.");
}

}  // namespace

}  // namespace tolvane
