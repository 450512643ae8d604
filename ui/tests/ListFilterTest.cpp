// The filter line above the list in the real window under Wine: keys typed
// into it (Ctrl+L reaches it), the count beside it, the pick kept, and Esc,
// which clears it there and stays Job > Stop elsewhere.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/tests/support/FormFixture.h"
#include "core/jobs/JobRules.h"
#include "services/SystemServices.h"

namespace tolvane {

using namespace formtest;

namespace {

class ListFilterTest : public FormFixture {
 protected:
  ListFilterTest() : FormFixture("filter") {}

  void TearDown() override {
    FormFixture::TearDown();
    SetEnvironmentVariableA("FORM_TEST_CHILD", nullptr);
  }

  // The window; its start-up run does what Action says.
  void Open(const std::string& Action) {
    SetEnvironmentVariableA("FORM_TEST_CHILD", Action.c_str());
    SettingsStore(root_).SaveSetting(ApplicationName(ModulePath()), ToolSetting::Section, ToolSetting::Key,
                                     ExeDir() + "\\form_test_child.exe");
    CreateForm();
    SetForegroundWindow(form_->Hwnd());
  }
  // A key as pressed where the focus is, through the window's loop.
  void Press(UINT Key, bool Control = false) { PressKey(form_.get(), GetFocus(), Key, Control ? VK_CONTROL : 0); }
  // Text typed where the focus is, one character after another.
  void Type(const std::string& Text) {
    TypeText(GetFocus(), Text);
    Settle(form_.get());
  }
  std::string Picked() const {
    const LRESULT at = SendMessageW(C(ctl::fileList), LB_GETCURSEL, 0, 0);
    return at == LB_ERR ? std::string() : ListItems(C(ctl::fileList))[static_cast<std::size_t>(at)];
  }
};

TEST_F(ListFilterTest, TypingKeepsTheNamesThatContainItWithACountAndThePick) {
  for (const char* name : {"level1.qb", "Level2.qb", "menu.qb", u8"Ärger.qb", u8"жук.qb"}) dir_.Touch(name);
  Open("sleep 0");
  ASSERT_TRUE(WaitDone());
  const std::vector<std::string> all = Sorted(ListItems(C(ctl::fileList)));
  ASSERT_EQ(all.size(), 5u);
  ClickListItem(C(ctl::fileList),
                static_cast<int>(SendMessageW(C(ctl::fileList), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(L"Level2"))));
  ASSERT_EQ(Picked(), "Level2");
  Press('L', true);  // Ctrl+L
  ASSERT_EQ(GetFocus(), C(ctl::filterField));

  const struct {
    const char* Typed;  // nullptr: a key
    UINT Key;
    std::vector<std::string> Listed;
    const char* Count;
    const char* Pick;
  } steps[] = {
      {"EL", 0, {"Level2", "level1"}, "2 of 5", "Level2"},
      {"2", 0, {"Level2"}, "1 of 5", "Level2"},
      {nullptr, VK_BACK, {"Level2", "level1"}, "2 of 5", "Level2"},
      {"x", 0, {}, "0 of 5", ""},
      {nullptr, VK_ESCAPE, all, "", ""},  // the pick went with its entry
      {u8"äR", 0, {u8"Ärger"}, "1 of 5", ""},
      {nullptr, VK_ESCAPE, all, "", ""},
      {u8"ЖУ", 0, {u8"жук"}, "1 of 5", ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Typed ? s.Typed : std::to_string(s.Key));
    if (s.Typed)
      Type(s.Typed);
    else
      Press(s.Key);
    EXPECT_EQ(Sorted(ListItems(C(ctl::fileList))), s.Listed);
    EXPECT_EQ(Text(ctl::filterCount), s.Count);
    EXPECT_EQ(Picked(), s.Pick);
  }
  EXPECT_EQ(GetFocus(), C(ctl::filterField));
}

// While a job runs, Esc in a filter line holding text clears it and the job
// goes on; in an empty one, and elsewhere, Esc is Job > Stop.
TEST_F(ListFilterTest, EscClearsTheFilterAndOtherwiseStopsTheJob) {
  dir_.Touch("level1.qb");
  Open("sleep 60000");
  ASSERT_TRUE(form_->JobRunning());
  SetFocus(C(ctl::filterField));
  Type("zz");
  EXPECT_TRUE(ListItems(C(ctl::fileList)).empty());
  Press(VK_ESCAPE);
  EXPECT_EQ(Text(ctl::filterField), "");
  EXPECT_EQ(ListItems(C(ctl::fileList)), std::vector<std::string>{"level1"});
  EXPECT_TRUE(form_->JobRunning());
  Press(VK_ESCAPE);
  ASSERT_TRUE(WaitStatus(" Stopped."));
}

}  // namespace

}  // namespace tolvane
