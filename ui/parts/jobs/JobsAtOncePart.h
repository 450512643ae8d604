// JobsAtOncePart: Job > Jobs at once, how many jobs of a batch run side by
// side: 1, 2, 4, 8 or one per processor (the default: the processor count,
// at most JobRunner::kMostAtOnce, which the menu item shows). The choice is kept per user beside the tool's
// value (Settings.h: JobsAtOnceSetting) and read when the window opens; the
// runner takes it for the next batch. A tool that cannot run twice at once
// wants 1.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "services/SystemServices.h"

namespace tolvane {

class JobsAtOncePart {
 public:
  // Settings and AppName outlive the part; Chosen is told each new count
  // (0: one per processor), the stored one included.
  void Attach(const SettingsStore& Settings, std::string AppName, std::function<void(unsigned)> Chosen);
  // The submenu, its choices checked as they stand.
  HMENU CreateMenu() const;
  // The menu as it opens: the choice in force checked.
  void UpdateMenu(HMENU Menu) const;
  // A menu command: true when it was one of the choices (then kept).
  bool OnJobsAtOnceClicked(int Id);

  unsigned Count() const { return count_; }

 private:
  const SettingsStore* settings_ = nullptr;
  std::string appName_;
  std::function<void(unsigned)> chosen_;
  unsigned count_ = JobsAtOnceSetting::Default;
};

}  // namespace tolvane
