// "txt file name" following "qb file name": each step is what the window
// tells the type (a pick, a change of either field) and what txtNameField then holds.
#include "core/jobs/fields/FollowingField.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {

namespace {

// txtNameField as the window keeps it: every text the type gives it is set, and the
// setting comes back as a change, as an edit control's EN_CHANGE does.
class FollowingFieldTest : public ::testing::Test {
 protected:
  void Pick(const std::string& qbNameField) {
    field_.Picked();
    Type1(qbNameField);
  }
  void Type1(const std::string& qbNameField) {
    if (const auto follows = field_.LeadChanged(qbNameField)) {
      text2_ = *follows;
      field_.Changed(text2_);
    }
  }
  void Type2(const std::string& txtNameField) {
    text2_ = txtNameField;
    field_.Changed(text2_);
  }

  FollowingField field_{".qb", ".txt"};
  std::string text2_;
};

TEST_F(FollowingFieldTest, TypingInTheQbFieldCarriesTheScriptsNameIntoTheTxtField) {
  struct Step {
    const char* qbNameField;
    const char* txtNameField;
  };
  const Step steps[] = {
      {"l", "l"},
      {"level2", "level2"},
      {"level2.qb", "level2"},  // the script level2.qb: its text is level2.txt
      {"level2.QB", "level2"},  // the extension in any case
      {"a.qb.qb", "a.qb"},      // the script a.qb.qb: a.qb.txt
      {"a.txt", "a.txt.txt"},   // the script a.txt.qb: a.txt.txt
      {"notes.txt.qb", "notes.txt.txt"},
      {"", ""},
  };
  for (const Step& step : steps) {
    Type1(step.qbNameField);
    EXPECT_EQ(text2_, step.txtNameField) << step.qbNameField;
    EXPECT_TRUE(field_.Following());
  }
}

TEST_F(FollowingFieldTest, TheTxtFieldIsTheUsersOnceTypedInUntilTheNextPick) {
  Pick("level1");
  EXPECT_EQ(text2_, "level1");
  Type1("level2");
  EXPECT_EQ(text2_, "level2");

  Type2("mine");
  EXPECT_FALSE(field_.Following());
  Type1("level3");
  EXPECT_EQ(text2_, "mine");
  Type2("level3");  // the same text as qbNameField now, but typed: still the user's
  Type1("level4");
  EXPECT_EQ(text2_, "level3");

  Pick("a.qb.qb");
  EXPECT_TRUE(field_.Following());
  EXPECT_EQ(text2_, "a.qb");
  Type1("b");
  EXPECT_EQ(text2_, "b");
}

// The change that setting txtNameField itself reports is not the user's typing; a
// change of the user's that leaves txtNameField as it was changes nothing either.
TEST_F(FollowingFieldTest, OnlyAnotherTextIsTheUsers) {
  Pick("level1");
  field_.Changed("level1");
  EXPECT_TRUE(field_.Following());
  Type1("level2");
  EXPECT_EQ(text2_, "level2");
  field_.Changed("level2 ");
  EXPECT_FALSE(field_.Following());
}

}  // namespace

}  // namespace tolvane
