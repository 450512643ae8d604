// A portable copy's settings: the file NAME.ini beside the program NAME.exe
// (Tolvane.ini beside Tolvane.exe), which, when it stands there at start-up,
// holds every setting instead of the registry (Settings.h; its lines:
// IniFile.h). Nothing makes the file: the user puts it there (an empty one
// will do), and the setup never does.
//
// The file is read once, when the window opens; what this run saves it sees
// at once. A setting saved is written to the file at once, whole
// (WholeFileWrite.h): the file read again as it is now (another Tolvane of
// the same folder may have changed it since), the one setting changed, every
// other line kept. A setting saved with the value this run already has is not
// written again (every job saves the tool: a batch of 300 compiles wrote the
// file 300 times).
//
// A file that is read-only, or that another program holds open without
// letting it be written, is read and never written; so is one that cannot be
// written for another reason (a full or write-protected stick). The settings
// changed then last until Tolvane closes, and the first time one cannot be
// kept the file tells it once (NotKept), for the whole run:
//   "Tolvane.ini is read-only, so changed settings last only until Tolvane closes."
//   "Tolvane.ini is in use by another program, so changed settings last only until Tolvane closes."
//   "Tolvane.ini cannot be written, so changed settings last only until Tolvane closes. <the system's reason>"
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/settings/IniFile.h"
#include "services/SystemServices.h"

namespace tolvane {

class SettingsFile final : public SettingsFileBacking {
 public:
  // The portable copy's file beside Program (a full path) when that file
  // exists; empty when the settings go to the registry.
  static std::string BesideProgram(const std::string& Program);

  // Reads Path (a full path); a file that cannot be read gives no settings.
  explicit SettingsFile(std::string Path);

  const IniFile& Values() const override { return values_; }
  void Save(const std::function<void(IniFile&)>& Change) override;

  // Tell gets the message the first time a setting cannot be kept (at once
  // when that was before it was given).
  void OnNotKept(std::function<void(const std::string&)> Tell);

  // The message for a setting the file could not keep, Error the system's
  // reason (ERROR_FILE_READ_ONLY for a read-only file).
  static std::string NotKeptText(const std::string& FileName, DWORD Error);

 private:
  // Writes Change into the file as it is now: 0 or the system's error.
  DWORD Write(const std::function<void(IniFile&)>& Change) const;
  void NotKept(DWORD Error);

  std::string path_;
  IniFile values_;
  std::function<void(const std::string&)> tell_;
  std::string untold_;  // the message, until someone is there to tell
  bool notKept_ = false;
};

}  // namespace tolvane
