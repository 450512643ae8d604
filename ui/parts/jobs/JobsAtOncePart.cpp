#include "ui/parts/jobs/JobsAtOncePart.h"

#include <iterator>
#include <utility>

#include "runner/JobRunner.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {
struct Choice {
  int Id;
  unsigned Count;
  const wchar_t* Text;
};
// The first and last rows bound the id range in which UpdateMenu moves the radio mark, so the ids
// between them have to lie in that range.
constexpr Choice kChoices[] = {
    {menu::jobsAtOnce1, 1, L"&1"},
    {menu::jobsAtOnce2, 2, L"&2"},
    {menu::jobsAtOnce4, 4, L"&4"},
    {menu::jobsAtOnce8, 8, L"&8"},
    {menu::jobsPerProcessor, 0, L"One per &processor"},
};

// A stored count that is none of the choices reads as the default.
unsigned Known(unsigned Count) {
  for (const Choice& choice : kChoices)
    if (choice.Count == Count) return Count;
  return JobsAtOnceSetting::Default;
}
}  // namespace

void JobsAtOncePart::Attach(const SettingsStore& Settings, std::string AppName, std::function<void(unsigned)> Chosen) {
  settings_ = &Settings;
  appName_ = std::move(AppName);
  chosen_ = std::move(Chosen);
  count_ = Known(
      Settings.GetNumber(appName_, JobsAtOnceSetting::Section, JobsAtOnceSetting::Key, JobsAtOnceSetting::Default));
  if (chosen_) chosen_(count_);
}

HMENU JobsAtOncePart::CreateMenu() const {
  HMENU menu = CreatePopupMenu();
  for (const Choice& choice : kChoices) {
    std::wstring text = choice.Text;
    // Worked out as the menu is made: with a result of 6 the entry ends in "(6)".
    if (choice.Count == 0) text += L" (" + std::to_wstring(JobRunner::PerProcessor()) + L")";
    AppendMenuW(menu, MF_STRING, choice.Id, text.c_str());
  }
  UpdateMenu(menu);
  return menu;
}

void JobsAtOncePart::UpdateMenu(HMENU Menu) const {
  for (const Choice& choice : kChoices)
    if (choice.Count == count_)
      CheckMenuRadioItem(Menu, kChoices[0].Id, std::end(kChoices)[-1].Id, choice.Id, MF_BYCOMMAND);
}

bool JobsAtOncePart::OnJobsAtOnceClicked(int Id) {
  for (const Choice& choice : kChoices) {
    if (choice.Id != Id) continue;
    count_ = choice.Count;
    // Before Attach a choice still changes count_ but is not stored.
    if (settings_) settings_->SaveNumber(appName_, JobsAtOnceSetting::Section, JobsAtOnceSetting::Key, count_);
    if (chosen_) chosen_(count_);
    return true;
  }
  return false;
}

}  // namespace tolvane
