// Names beyond ASCII in the real window: the table of names the tests use,
// the stand-in tools that report what they received (arg_echo, ansi_echo),
// and reading their reports back.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_programs/arg_echo/Escaped.h"
#include "base/Base.h"
#include "ui/tests/support/JobsFixture.h"
#include "pipe/ShellPipe.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

namespace unicodetest {

using namespace jobstest;

// Each a name a Windows folder can hold; mān and man are the pair that the
// system's best-fit conversion to code page 1252 makes one.
inline const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      u8"mān", u8"man", u8"日本", u8"Привет", u8"😀", u8"café", u8"Ελλάδα x",
  };
  return names;
}

// The value arg_echo reported for Key ("argv[2]", "opens[2]"), still escaped;
// "<none>" when the report has no such line. Lines may end with \n or \r.
inline std::string Reported(const std::string& Report, const std::string& Key) {
  const std::string start = Key + "=[";
  for (std::size_t at = Report.find(start); at != std::string::npos; at = Report.find(start, at + 1)) {
    if (at != 0 && Report[at - 1] != '\n' && Report[at - 1] != '\r') continue;
    const std::size_t end = Report.find_first_of("\r\n", at);
    const std::string line = Report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.back() == ']') return line.substr(start.size(), line.size() - start.size() - 1);
  }
  return "<none>";
}

// The name in the system's ANSI code page, as a tool without a UTF-8
// manifest receives it.
inline std::string InSystemCodePage(const std::string& Name) {
  const std::wstring wide = Widen(Name);
  std::string bytes(wide.size() * 4 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

class UnicodeFixture : public JobsFixture {
 protected:
  std::string Tool(const char* Name) const { return ExeDir() + "\\" + Name; }

  // The window with the test's application name, not waiting for start-up's run.
  Form1& OpenWithoutWaiting(Form1Options Options = Form1Options()) {
    Options.AppName = kAppName;
    return CreateForm(Options);
  }

  bool NoChild() {
    return !Form1TestAccess::Pipe(*form_)->Active() && ChildProcesses(GetCurrentProcessId(), "cmd.exe").empty();
  }

  // Runs the job of Button on the page Tab (from 0) and returns its new log.
  std::string RunJobOn(int Tab, int Button, const char* StartText) {
    ShowTab(Tab);
    RunJob(Button, StartText);
    return NewLog();
  }

  // Presses Button and expects a refusal naming File: one message box, no
  // child, nothing logged.
  void ExpectRefused(int Tab, int Button, const std::string& File, const char* Why) {
    ShowTab(Tab);
    const std::size_t before = boxes_.Seen().size();
    const std::string log = Log();
    Click(Button);
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().Title, "Tolvane");
    EXPECT_NE(seen.back().Text.find("\"" + File + "\""), std::string::npos) << seen.back().Text;
    EXPECT_NE(seen.back().Text.find(Why), std::string::npos) << seen.back().Text;
    EXPECT_NE(seen.back().Text.find("Nothing was run."), std::string::npos) << seen.back().Text;
    EXPECT_TRUE(NoChild());
    Settle(form_.get());
    EXPECT_EQ(Log(), log);
  }
};

}  // namespace unicodetest

}  // namespace tolvane
