// The job fixture with the stand-in editor (editor_stub, which records what
// it was given, a line a start) set as the user's editor: the tests of
// Edit Script, the error links and the problems list read its records.
#pragma once

#include <string>
#include <vector>

#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

namespace jobstest {

class EditorStubFixture : public JobsFixture {
 protected:
  void SetUp() override {
    JobsFixture::SetUp();
    record_ = dir_.File("record.log");
    UseEditor("\"" + ExeDir() + "\\editor_stub.exe\" \"" + record_ + "\" -n%l \"%f\"");
  }

  void UseEditor(const std::string& Command) const {
    SettingsStore(root_).SaveSetting(kAppName, EditorSetting::Section, EditorSetting::Key, Command);
  }

  // What the stand-in editor was given, a line a start.
  std::vector<std::string> Records() const { return EditorStubRecords(record_); }
  // Pumps until the stand-in has been started Count times in all.
  bool WaitRecords(std::size_t Count) {
    return PumpUntil(
        form_.get(), [&] { return Records().size() >= Count; }, 20000);
  }
  // A record of Name opened at Line.
  std::string Opened(int Line, const std::string& Name) const {
    return "-n" + std::to_string(Line) + "|" + dir_.File(Name);
  }

  std::string record_;
};

}  // namespace jobstest

}  // namespace tolvane
