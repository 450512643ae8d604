// Job > Jobs at once on its own: a real menu and the user's settings under a
// test root of the registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/parts/FormParts.h"
#include "runner/JobRunner.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

class JobsAtOncePartTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str()); }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str()); }

  unsigned Stored() const { return settings_.GetNumber(kApp, JobsAtOnceSetting::Section, JobsAtOnceSetting::Key, 99); }
  // The one choice checked in Menu, by its id; 0 when none or more.
  static int Checked(HMENU Menu) {
    int checked = 0, count = 0;
    for (int id = menu::jobsAtOnce1; id <= menu::jobsPerProcessor; ++id)
      if (GetMenuState(Menu, id, MF_BYCOMMAND) & MF_CHECKED) checked = id, ++count;
    return count == 1 ? checked : 0;
  }

  static constexpr const char* kApp = "TolvaneJobsAtOnce";
  const std::string root_ = "Software\\TolvaneTests\\jobs-at-once-" + std::to_string(GetCurrentProcessId());
  SettingsStore settings_{root_};
  JobsAtOncePart part_;
  std::vector<unsigned> told_;
};

// Each choice is kept as the DWORD JobsAtOnce, told to the runner and checked
// in the menu; one per processor (0) is the default and names its count.
TEST_F(JobsAtOncePartTest, AChoiceIsKeptToldAndChecked) {
  part_.Attach(settings_, kApp, [this](unsigned Count) { told_.push_back(Count); });
  EXPECT_EQ(told_, std::vector<unsigned>{0});
  const UniqueMenu menu(part_.CreateMenu());
  EXPECT_EQ(Checked(menu.get()), menu::jobsPerProcessor);
  wchar_t text[64] = L"";
  GetMenuStringW(menu.get(), menu::jobsPerProcessor, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"One per &processor (" + std::to_wstring(JobRunner::PerProcessor()) + L")");
  struct Case {
    int Id;
    unsigned Count;
  } cases[] = {{menu::jobsAtOnce4, 4}, {menu::jobsAtOnce1, 1}, {menu::jobsAtOnce8, 8}, {menu::jobsPerProcessor, 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(part_.OnJobsAtOnceClicked(c.Id));
    EXPECT_EQ(Stored(), c.Count);
    EXPECT_EQ(told_.back(), c.Count);
    part_.UpdateMenu(menu.get());
    EXPECT_EQ(Checked(menu.get()), c.Id);
  }
  EXPECT_FALSE(part_.OnJobsAtOnceClicked(menu::stop));  // not one of its own
  EXPECT_EQ(told_.size(), 5u);
}

// A stored count that is no choice (written by hand) reads as the default.
TEST_F(JobsAtOncePartTest, AStoredCountThatIsNoChoiceReadsAsOnePerProcessor) {
  for (const unsigned stored : {2u, 3u, 1000u}) {
    settings_.SaveNumber(kApp, JobsAtOnceSetting::Section, JobsAtOnceSetting::Key, stored);
    part_.Attach(settings_, kApp, [this](unsigned Count) { told_.push_back(Count); });
    EXPECT_EQ(part_.Count(), stored == 2 ? 2u : 0u) << stored;
  }
}

}  // namespace

}  // namespace tolvane
