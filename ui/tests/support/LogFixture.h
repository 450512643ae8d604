// The window under test with its log fed by the test child: the start-up
// run prints nothing, then each test starts the child with the output it
// wants, as a job would, and reads the log back.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/Form1.h"
#include "ui/tests/support/FormFixture.h"
#include "ui/tests/support/FormTestSupport.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace formtest {

// The log tests' name for the shared reader (FormTestSupport.h).
// The note a trimmed box starts with (LogView::TrimNote, which may say how
// many lines came faster than the box showed them), "" when Log has none.
inline std::string TrimNoteIn(const std::string& Log) {
  const std::string start = utf8::FromUtf16(LogView::kTrimNote);
  if (Log.rfind(start.substr(0, start.size() - 2), 0) != 0) return std::string();  // up to its ")\r"
  return Log.substr(0, Log.find('\r') + 1);
}

inline std::string ReadBytes(const std::string& Path) { return ReadFileBytes(Path); }

class LogFixture : public FormFixture {
 protected:
  LogFixture() : FormFixture("log") {}

  void TearDown() override {
    FormFixture::TearDown();
    SetEnvironmentVariableA("FORM_TEST_CHILD", nullptr);
  }

  // The window, its start-up run ended; its box holds what Bounds let it.
  void Open(const LogView::Limits& Bounds = LogView::Limits()) {
    SetEnvironmentVariableA("FORM_TEST_CHILD", "sleep 0");
    SettingsStore(root_).SaveSetting(kAppName, ToolSetting::Section, ToolSetting::Key, "form_test_child.exe");
    Form1Options options;
    options.AppName = kAppName;
    options.LogBounds = Bounds;
    CreateForm(options);
    ASSERT_TRUE(WaitDone());
  }

  // Starts the test child with Words as a job of the window (the Unpack job,
  // with the child as the tool and Words as the archive), from an empty
  // status bar. The job's first red line names it; NewLog() starts after it.
  void Start(const std::string& Words) {
    SendMessageA(C(ctl::statusBar), SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(""));
    mark_ = Log().size();
    SetWindowTextW(C(ctl::toolField), Widen(ExeDir() + "\\form_test_child.exe").c_str());
    SetWindowTextW(C(ctl::archiveField), Widen(Words).c_str());
    Click(ctl::unpackButton);
    ASSERT_TRUE(form_->JobRunning());
    std::string started = NewLog();  // (in pieces when longer than the box's 512 characters)
    started.erase(std::remove(started.begin(), started.end(), '\r'), started.end());
    ASSERT_TRUE(IsTimeLine(started, " Unpack " + Words)) << started;
    mark_ = Log().size();
  }
  void RunChild(const std::string& Words, int TimeoutMs = 20000) {
    Start(Words);
    WaitDone(TimeoutMs);
  }
  // The log since the last Start (before the box was trimmed).
  std::string NewLog() const { return Log().substr(mark_); }

  // Text up to the red time line that ends it, which is checked.
  std::string BeforeTimeLine(const std::string& Text) const {
    const std::size_t end = Text.size() > 1 ? Text.rfind('\r', Text.size() - 2) : std::string::npos;
    const std::size_t start = end == std::string::npos ? 0 : end + 1;
    EXPECT_TRUE(Text.size() > start && IsTimeLine(Text.substr(start, Text.size() - start - 1)))
        << Text.substr(Text.size() > 300 ? Text.size() - 300 : 0);
    return Text.substr(0, start);
  }

  static constexpr const char* kAppName = "TolvaneLogTest";
  std::size_t mark_ = 0;
};

}  // namespace formtest

}  // namespace tolvane
