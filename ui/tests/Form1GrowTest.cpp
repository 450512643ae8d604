// The window that grows, with real windows under Wine: sized by the user,
// maximised and restored, it lays its controls out by the anchors
// (FormAnchors.h) at 96 and 144 DPI (moved there, and started there by
// Form1Dpi's copy of this program), never gets smaller than the design, and
// comes back where it was after a restart, on screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/Base.h"
#include "ui/tests/support/FormFixture.h"
#include "core/jobs/JobRules.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

using namespace formtest;

namespace {

SIZE SizeOf(const RECT& R) { return {R.right - R.left, R.bottom - R.top}; }

RECT WindowRect(HWND Hwnd) {
  RECT r;
  GetWindowRect(Hwnd, &r);
  return r;
}

std::string Show(const RECT& R) {
  return std::to_string(R.left) + "," + std::to_string(R.top) + " " + std::to_string(R.right - R.left) + "x" +
         std::to_string(R.bottom - R.top);
}

bool InPageArea(const ControlEntry& Entry) {
  return Entry.ParentId != ctl::Form || Entry.Id == ctl::jobTabs || Entry.Kind == ControlKind::Frame;
}

class Form1Grow : public FormFixture, public ::testing::WithParamInterface<int> {
 protected:
  Form1Grow() : FormFixture("grow") {}

  Form1& Open() {
    Form1& form = CreateForm();
    Settle(&form);
    return form;
  }

  FormGrowth Growth() const {
    RECT client;
    GetClientRect(form_->Hwnd(), &client);
    const int dpi = form_->Dpi();
    return {client.right - TwipsToPixels(kFormClientWidth, dpi), client.bottom - TwipsToPixels(kFormClientHeight, dpi)};
  }

  // Maximised, and still so once the X server has answered what went
  // before: Wine's X11 driver, without a window manager, restores a window
  // maximised in the moment after a move when the move's answer comes in.
  bool Maximise() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      ShowWindow(form_->Hwnd(), SW_MAXIMIZE);
      PumpFor(form_.get(), 300);
      if (IsZoomed(form_->Hwnd())) return true;
    }
    return false;
  }

  void Resize(SIZE Size) {
    SetWindowPos(form_->Hwnd(), nullptr, 0, 0, Size.cx, Size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle(form_.get());
  }

  // The page area where the table puts it; the log from the list's band to
  // the status bar and the client area's right edge; the status bar along
  // the bottom; every other control where its anchors put it.
  void ExpectLaidOut() {
    const int dpi = form_->Dpi();
    RECT client;
    GetClientRect(form_->Hwnd(), &client);
    const FormGrowth grown = Growth();
    for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
      const ControlEntry& entry = kFormLayout[i];
      const PixelRect want = InPageArea(entry) ? ToPixels(entry, dpi) : GrownRect(entry, dpi, grown);
      const RECT got = RectInParent(C(entry.Id));
      EXPECT_EQ(Show(got), Show({want.Left, want.Top, want.Left + want.Width, want.Top + want.Height})) << entry.Id;
    }
    const PixelRect log = ToPixels(*FindControlEntry(ctl::logBox), dpi);
    const RECT gotLog = RectInParent(C(ctl::logBox)), status = RectInParent(C(ctl::statusBar));
    EXPECT_EQ(gotLog.right, client.right);
    EXPECT_EQ(gotLog.bottom, client.bottom - (TwipsToPixels(kFormClientHeight, dpi) - log.Top - log.Height));
    EXPECT_GE(gotLog.bottom - gotLog.top, log.Height + grown.Height * 2 / 3);
    EXPECT_EQ(status.left, 0);
    EXPECT_EQ(status.right, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
  }
};

// Each step acts on the window, which then has Wanted beyond the design (a
// maximised one: more than nothing both ways). Sizes are the design's
// window size plus a number of pixels.
TEST_P(Form1Grow, SizedAndMaximisedTheLogTakesTheRoomAndTheDesignIsTheMinimum) {
  const int dpi = GetParam();
  // In the copy that Form1Dpi starts with the system at a DPI
  // (Form1DpiTest.cpp), the window starts at that DPI: there only that DPI's
  // case runs, with no move.
  const char* startedAt = std::getenv("TOLVANE_EXPECT_DPI");
  if (startedAt && std::atoi(startedAt) != dpi) GTEST_SKIP();
  Open();
  if (form_->Dpi() != dpi) MoveToDpi(*form_, dpi);
  ASSERT_EQ(form_->Dpi(), dpi);
  HWND hwnd = form_->Hwnd();
  const SIZE design = SizeOf(WindowRect(hwnd));
  MINMAXINFO limits{};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, design.cx);
  EXPECT_EQ(limits.ptMinTrackSize.y, design.cy);
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX);

  auto sized = [&](LONG Width, LONG Height) { return [=] { Resize({Width, Height}); }; };
  auto larger = [&](LONG Wider, LONG Higher) { return sized(design.cx + Wider, design.cy + Higher); };
  const struct Step {
    const char* What;
    std::function<void()> Do;
    FormGrowth Wanted;
    bool Maximised;
  } steps[] = {
      {"as it opens", [] {}, {0, 0}, false},
      {"made larger", larger(300, 200), {300, 200}, false},
      {"maximised", [&] { EXPECT_TRUE(Maximise()); }, {1, 1}, true},
      {"restored", [&] { ShowWindow(hwnd, SW_RESTORE); }, {300, 200}, false},
      {"made smaller", larger(40, 10), {40, 10}, false},
      {"a stale size below the minimum", sized(112, 27), {40, 10}, false},
      {"narrower than the minimum, higher", sized(100, design.cy + 80), {40, 80}, false},
      {"to the minimum", larger(0, 0), {0, 0}, false},
      {"below the minimum from there", sized(200, 200), {0, 0}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.What) + " at " + std::to_string(dpi) + " DPI");
    step.Do();
    Settle(form_.get());
    EXPECT_EQ(IsZoomed(hwnd) != FALSE, step.Maximised);
    const FormGrowth grown = Growth();
    if (step.Maximised) {
      EXPECT_GE(grown.Width, step.Wanted.Width);
      EXPECT_GE(grown.Height, step.Wanted.Height);
    } else {
      EXPECT_EQ(grown.Width, step.Wanted.Width);
      EXPECT_EQ(grown.Height, step.Wanted.Height);
    }
    ExpectLaidOut();
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, Form1Grow, ::testing::Values(96, 144));

class Form1Placement : public Form1Grow {};

// Moved to a monitor of another scale, the window keeps its growth, scaled.
TEST_F(Form1Placement, AMoveToAnotherScaleScalesTheGrowth) {
  Open();
  const SIZE design = SizeOf(WindowRect(form_->Hwnd()));
  // At 144 DPI within the screen of the tests (1280 x 1024).
  Resize({design.cx + 200, design.cy + 120});
  const struct {
    int Dpi;
    FormGrowth Wanted;
  } moves[] = {{144, {300, 180}}, {96, {200, 120}}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.Dpi);
    MoveToDpi(*form_, move.Dpi);
    EXPECT_EQ(Growth().Width, move.Wanted.Width);
    EXPECT_EQ(Growth().Height, move.Wanted.Height);
    ExpectLaidOut();
  }
}

// The place and size, and a maximised state, come back when the window
// opens again with the same settings; a place off every screen comes back
// onto the nearest work area; a value the window did not write is passed by.
TEST_F(Form1Placement, PlaceSizeAndMaximisedComeBackAfterARestartOnScreen) {
  Open();
  const SIZE design = SizeOf(WindowRect(form_->Hwnd()));
  const RECT placed{100, 60, 100 + design.cx + 150, 60 + design.cy + 120};
  SetWindowPos(form_->Hwnd(), nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(Maximise());
  const RECT maximised = WindowRect(form_->Hwnd());
  form_.reset();

  Open();
  EXPECT_TRUE(IsZoomed(form_->Hwnd()));
  EXPECT_EQ(Show(WindowRect(form_->Hwnd())), Show(maximised));
  ExpectLaidOut();
  ShowWindow(form_->Hwnd(), SW_RESTORE);
  Settle(form_.get());
  EXPECT_EQ(Show(WindowRect(form_->Hwnd())), Show(placed));
  EXPECT_EQ(Growth().Width, 150);
  EXPECT_EQ(Growth().Height, 120);
  ExpectLaidOut();
  form_.reset();
  const SettingsStore settings(root_);
  const std::string app = ApplicationName(ModulePath());
  EXPECT_EQ(settings.GetSetting(app, PlacementSetting::Section, PlacementSetting::Key, ""),
            std::to_string(placed.left) + " " + std::to_string(placed.top) + " " + std::to_string(design.cx + 150) +
                " " + std::to_string(design.cy + 120) + " normal");

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
  const RECT work = monitor.rcWork;
  const int width = design.cx + 100, height = design.cy + 50;
  const struct {
    std::string Stored;
    RECT Wanted;
  } cases[] = {
      // A monitor to the right and above, since removed: at the work area's right and top edges.
      {std::to_string(work.right + 1500) + " -900 " + std::to_string(width) + " " + std::to_string(height) + " normal",
       {work.right - width, work.top, work.right, work.top + height}},
      // Far to the left and below.
      {"-30000 30000 " + std::to_string(width) + " " + std::to_string(height) + " normal",
       {work.left, work.bottom - height, work.left + width, work.bottom}},
      // Not a placement: the design's size where the window opens.
      {"wide", {0, 0, design.cx, design.cy}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    settings.SaveSetting(app, PlacementSetting::Section, PlacementSetting::Key, c.Stored);
    Open();
    const RECT got = WindowRect(form_->Hwnd());
    EXPECT_FALSE(IsZoomed(form_->Hwnd()));
    if (c.Wanted.left == 0 && c.Wanted.top == 0) {
      EXPECT_EQ(SizeOf(got).cx, design.cx);
      EXPECT_EQ(SizeOf(got).cy, design.cy);
    } else {
      EXPECT_EQ(Show(got), Show(c.Wanted));
    }
    form_.reset();
  }
}

}  // namespace

}  // namespace tolvane
