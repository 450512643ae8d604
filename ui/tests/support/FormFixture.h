// The common ground of the window's in-process tests: a fresh folder as the
// current directory, a settings root of the test's own (clean at the start
// and the end, as process ids come round again in a Wine prefix), message
// boxes answered, and the window read back through its control ids.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <regex>
#include <string>

#include "ui/Form1.h"
#include "ui/tests/support/FormTestSupport.h"
#include "ui/layout/WindowLayout.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

namespace formtest {

class FormFixture : public ::testing::Test {
 protected:
  // RootName names the settings root: Software\TolvaneTests\<RootName>-<pid>.
  explicit FormFixture(const std::string& RootName)
      : root_("Software\\TolvaneTests\\" + RootName + "-" + std::to_string(GetCurrentProcessId())) {}

  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
    cwd_ = std::make_unique<CurrentDir>(dir_.Path());
  }

  void TearDown() override {
    form_.reset();
    cwd_.reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
  }

  // Creates the window with the test's settings root.
  Form1& CreateForm(Form1Options Options = Form1Options()) {
    form_ = std::make_unique<Form1>();
    Options.SettingsRoot = root_;
    EXPECT_NE(form_->Create(Options), nullptr);
    return *form_;
  }

  HWND C(int Id) const { return form_->Control(Id); }
  std::string Text(int Id) const { return WindowText(C(Id)); }
  std::string Status() const { return StatusText(C(ctl::statusBar)); }
  std::string Log() const { return LogText(C(ctl::logBox)); }
  void Click(int Id) { SendMessageA(C(Id), BM_CLICK, 0, 0); }

  // Pumps until the status bar shows " Done."; says why not when it does not.
  bool WaitDone(int TimeoutMs = 20000) { return WaitStatus(" Done.", TimeoutMs); }
  // Pumps until the status bar shows Wanted, this window's job has ended and
  // the log shows everything.
  bool WaitStatus(const std::string& Wanted, int TimeoutMs = 20000) {
    const bool done = PumpUntil(
        form_.get(), [&] { return Status() == Wanted && !form_->JobRunning() && Form1TestAccess::LogShown(*form_); },
        TimeoutMs);
    if (!done) ADD_FAILURE() << "waiting for [" << Wanted << "]: " << WhyNotDone();
    return done;
  }

  // The red line that ends a job: the time of day, then Ending.
  static bool IsTimeLine(const std::string& Line, const std::string& Ending = " complete.") {
    return Line.size() > Ending.size() && Line.compare(Line.size() - Ending.size(), Ending.size(), Ending) == 0 &&
           std::regex_match(Line.substr(0, Line.size() - Ending.size()), std::regex(R"(\S*\d{1,2}.\d{2}.\d{2}.*)"));
  }

  TempDir dir_;
  std::string root_;
  std::unique_ptr<CurrentDir> cwd_;
  MessageBoxWatcher boxes_;
  std::unique_ptr<Form1> form_;

 private:
  std::string WhyNotDone() const {
    const std::string log = Log();
    std::string why =
        "status [" + Status() + "] log end: [" + log.substr(log.size() > 100 ? log.size() - 100 : 0) + "]";
    if (ShellPipe* pipe = Form1TestAccess::Pipe(*form_)) {
      why += pipe->Active() ? " child active" : " child not active";
      if (std::exception_ptr e = pipe->LastTickError()) {
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& x) {
          why += std::string(" tick error: ") + x.what();
        }
      }
    }
    return why;
  }
};

}  // namespace formtest

}  // namespace tolvane
