// Form1's layout at 120 and 144 DPI, reached two ways that must agree: a
// start at that DPI (the system DPI is read once per process, so the test
// sets it in the registry of its own Wine prefix and runs the start in a new
// copy of this program), and a window started at 96 DPI that is told by
// WM_DPICHANGED that it now shows at that DPI (a move to another monitor).
// Either way every caption fits its control, and the heading is an outline font.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/Form1.h"
#include "ui/tests/support/FormTestSupport.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

using namespace formtest;

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";
const char kExpectVariable[] = "TOLVANE_EXPECT_DPI";
const char kSnapshotVariable[] = "TOLVANE_DPI_SNAPSHOT";

void SetSystemDpi(DWORD Dpi) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Dpi), sizeof Dpi);
  RegCloseKey(key);
}

// A window of the test's own: a fresh folder as the current directory and a
// settings root of its own.
class OpenForm {
 public:
  OpenForm() : inside_(dir_.Path()), form_(std::make_unique<Form1>()) {
    options_.SettingsRoot = "Software\\TolvaneTests\\dpi-" + std::to_string(GetCurrentProcessId());
    EXPECT_NE(form_->Create(options_), nullptr);
    Settle(form_.get());
  }
  ~OpenForm() {
    form_.reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, options_.SettingsRoot.c_str());
  }
  Form1& operator*() { return *form_; }
  Form1* operator->() { return form_.get(); }

 private:
  TempDir dir_;
  CurrentDir inside_;
  Form1Options options_;
  std::unique_ptr<Form1> form_;
};

LOGFONTW FontOf(HWND Control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// Everything of the layout that a DPI decides, as text: the client area, and
// each control's rectangle and font; the closed drop-down's field and the
// tabs' rectangles, which follow from the font.
std::string LayoutSnapshot(Form1& Form) {
  std::ostringstream out;
  RECT client;
  GetClientRect(Form.Hwnd(), &client);
  out << "client " << client.right << "x" << client.bottom << "\n";
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const int id = kFormLayout[i].Id;
    HWND control = Form.Control(id);
    const RECT r = RectInParent(control);
    const LOGFONTW font = FontOf(control);
    out << "control " << id << " at " << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top
        << " font " << font.lfHeight << " " << font.lfWeight << " " << Narrow(font.lfFaceName) << "\n";
  }
  HWND combo = Form.Control(ctl::decompileOption);
  out << "combo field " << SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) << " items "
      << SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0) << "\n";
  HWND tabs = Form.Control(ctl::jobTabs);
  out << "tab rows " << SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0);
  for (int i = 0; i < 4; ++i) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    out << " " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
  }
  out << "\n";
  return out.str();
}

// The extent of Text in Control's font: one line, or word-wrapped to Width.
SIZE TextExtent(HWND Control, const std::wstring& Text, int WrapWidth = 0) {
  HDC dc = GetDC(Control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, WrapWidth, 0};
  DrawTextW(dc, Text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (WrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(Control, dc);
  return {r.right - r.left, r.bottom - r.top};
}

// The width a control can show its caption in: its own, less what a sibling
// to its right covers (the layout lets txtOption overlap qbOption's last pixels).
int FreeWidth(Form1& Form, const ControlEntry& Entry) {
  const RECT self = RectInParent(Form.Control(Entry.Id));
  int right = self.right;
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const ControlEntry& other = kFormLayout[i];
    if (other.Id == Entry.Id || other.ParentId != Entry.ParentId || !*other.Caption) continue;
    const RECT r = RectInParent(Form.Control(other.Id));
    if (r.left > self.left && r.left < right && r.top < self.bottom && r.bottom > self.top) right = r.left;
  }
  return right - self.left;
}

// Every caption that does not fit its control at the window's DPI, with the
// room it needs and the room it has. Buttons and option buttons are asked
// for their ideal size (the control's own measure: text, check mark, edges);
// labels are measured in their font.
std::vector<std::string> CaptionsThatDoNotFit(Form1& Form) {
  std::vector<std::string> problems;
  auto check = [&](const ControlEntry& Entry, SIZE Needs, int Width, int Height) {
    if (Needs.cx <= Width && Needs.cy <= Height) return;
    problems.push_back(std::string("\"") + Entry.Caption + "\" needs " + std::to_string(Needs.cx) + "x" +
                       std::to_string(Needs.cy) + ", has " + std::to_string(Width) + "x" + std::to_string(Height));
  };
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const ControlEntry& entry = kFormLayout[i];
    if (!*entry.Caption) continue;
    HWND control = Form.Control(entry.Id);
    RECT client;
    GetClientRect(control, &client);
    const std::wstring caption = Widen(entry.Caption);
    switch (entry.Kind) {
      case ControlKind::Label:
        check(entry, TextExtent(control, caption), FreeWidth(Form, entry), client.bottom);
        break;
      case ControlKind::OptionButton:
      case ControlKind::Button: {
        // A multi-line button is asked for its height at its width.
        SIZE ideal{(GetWindowLongW(control, GWL_STYLE) & BS_MULTILINE) ? client.right : 0, 0};
        SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
        check(entry, ideal, FreeWidth(Form, entry), client.bottom);
        break;
      }
      case ControlKind::TextBox: {
        // The text box shows one whole line of its text.
        const SIZE line = TextExtent(control, caption);
        check(entry, {0, line.cy}, client.right, client.bottom);
        break;
      }
      default:
        break;
    }
  }
  // The four tabs in one row within the strip.
  HWND tabs = Form.Control(ctl::jobTabs);
  RECT strip, last{};
  GetClientRect(tabs, &strip);
  SendMessageW(tabs, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
  if (SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0) != 1 || last.right > strip.right)
    problems.push_back("the tabs do not fit in one row of the tab strip");
  return problems;
}

// The face a font of Control is drawn in, and whether it is an outline font.
std::string DrawnFace(HWND Control, bool& Outline) {
  HDC dc = GetDC(Control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)));
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(Control, dc);
  Outline = (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0;
  return Narrow(face);
}

void ExpectLayoutOfTheTable(Form1& Form, int Dpi) {
  RECT client;
  GetClientRect(Form.Hwnd(), &client);
  EXPECT_EQ(client.right, TwipsToPixels(kFormClientWidth, Dpi));
  EXPECT_EQ(client.bottom, TwipsToPixels(kFormClientHeight, Dpi));
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) {
    const ControlEntry& entry = kFormLayout[i];
    const PixelRect want = ToPixels(entry, Dpi);
    const RECT got = RectInParent(Form.Control(entry.Id));
    EXPECT_EQ(got.left, want.Left) << entry.Id;
    EXPECT_EQ(got.top, want.Top) << entry.Id;
    EXPECT_EQ(got.right - got.left, want.Width) << entry.Id;
    EXPECT_EQ(got.bottom - got.top, want.Height) << entry.Id;
  }
  const LOGFONTW heading = FontOf(Form.Control(ctl::listHeading));
  EXPECT_EQ(heading.lfHeight, -MulDiv(135, Dpi, 720));
  bool outline = false;
  DrawnFace(Form.Control(ctl::listHeading), outline);
  EXPECT_TRUE(outline) << "the heading is drawn in a bitmap font";
  for (const std::string& problem : CaptionsThatDoNotFit(Form)) ADD_FAILURE() << "at " << Dpi << " DPI: " << problem;
  HFONT common = reinterpret_cast<HFONT>(SendMessageW(Form.Control(ctl::fileList), WM_GETFONT, 0, 0));
  EXPECT_EQ(LogFontProblem(Form.Control(ctl::logBox), common), "");
}

// Runs in the copy of the program started by the tests below.
TEST(DpiChild, LayoutFollowsTheSystemDpi) {
  const char* expected = std::getenv(kExpectVariable);
  if (!expected) GTEST_SKIP() << "runs in the program started by Form1Dpi";
  const int dpi = std::atoi(expected);
  OpenForm form;
  EXPECT_EQ(static_cast<int>(GetDpiForWindow(form->Hwnd())), dpi);
  ASSERT_EQ(form->Dpi(), dpi);
  ExpectLayoutOfTheTable(*form, dpi);
  if (const char* snapshot = std::getenv(kSnapshotVariable)) std::ofstream(snapshot) << LayoutSnapshot(*form);
}

// The layout of a start at Dpi, made by a copy of this program that starts
// with the system at that DPI (and checks it against the table there).
std::string LayoutOfAStartAt(int Dpi) {
  SetSystemDpi(static_cast<DWORD>(Dpi));
  TempDir dir;
  const std::string snapshot = dir.File("layout.txt");
  SetEnvironmentVariableA(kExpectVariable, std::to_string(Dpi).c_str());
  SetEnvironmentVariableA(kSnapshotVariable, snapshot.c_str());
  const std::wstring self = Widen(ModulePath());
  // The window that grows (Form1GrowTest.cpp) is tried there too.
  std::wstring line = L"\"" + self + L"\" --gtest_filter=DpiChild.*:Dpi/Form1Grow.* --gtest_color=no";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA(kExpectVariable, nullptr);
  SetEnvironmentVariableA(kSnapshotVariable, nullptr);
  if (!started) {
    SetSystemDpi(96);
    ADD_FAILURE() << "cannot start the copy at " << Dpi << " DPI";
    return {};
  }
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  EXPECT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  SetSystemDpi(96);  // only now: the copy reads it while it starts
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u) << "the start at " << Dpi << " DPI failed its checks (its output is above)";
  std::ifstream in(snapshot);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Form1Dpi : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (std::getenv(kExpectVariable)) GTEST_SKIP();
  }
};

TEST_P(Form1Dpi, AChangeToTheDpiGivesTheLayoutOfAStartThere) {
  const int dpi = GetParam();
  const std::string started = LayoutOfAStartAt(dpi);
  ASSERT_FALSE(started.empty());

  OpenForm form;
  ASSERT_EQ(form->Dpi(), 96);
  const std::string at96 = LayoutSnapshot(*form);
  const RECT suggested = MoveToDpi(*form, dpi);
  EXPECT_EQ(form->Dpi(), dpi);
  EXPECT_EQ(LayoutSnapshot(*form), started);
  ExpectLayoutOfTheTable(*form, dpi);
  // The window took the suggested place. (Its size is the suggested one only
  // where the frame and menu bar change with the window's DPI; Wine keeps
  // them at the system DPI, so there the client area decides the size.)
  RECT window;
  GetWindowRect(form->Hwnd(), &window);
  EXPECT_EQ(window.left, suggested.left);
  EXPECT_EQ(window.top, suggested.top);

  // Back again: nothing drifts.
  MoveToDpi(*form, 96);
  EXPECT_EQ(LayoutSnapshot(*form), at96);
}

INSTANTIATE_TEST_SUITE_P(Scaled, Form1Dpi, ::testing::Values(120, 144));

TEST(Form1Layout, EveryCaptionFitsAt96Dpi) {
  OpenForm form;
  ASSERT_EQ(form->Dpi(), 96);
  ExpectLayoutOfTheTable(*form, 96);
}

// A copy of the TrueType font Source whose family is called Family: its
// name table (family, full and typographic family names) rewritten and put
// at the end of the file. Lets a test give this process an outline font of
// any name from a font file it has.
bool WriteRenamedFont(const std::string& Source, const std::string& Family, const std::string& Target) {
  std::ifstream in(Source, std::ios::binary);
  std::string font((std::istreambuf_iterator<char>(in)), {});
  auto get16 = [&](std::size_t At) {
    return static_cast<unsigned>(static_cast<unsigned char>(font[At]) << 8 | static_cast<unsigned char>(font[At + 1]));
  };
  auto get32 = [&](std::size_t At) { return get16(At) << 16 | get16(At + 2); };
  auto put16 = [](std::string& To, unsigned V) {
    To += static_cast<char>(V >> 8);
    To += static_cast<char>(V & 0xFF);
  };
  auto set32 = [&](std::size_t At, unsigned V) {
    for (int i = 0; i < 4; ++i) font[At + i] = static_cast<char>(V >> (24 - 8 * i));
  };
  if (font.size() < 12) return false;
  std::size_t entry = 0;
  for (unsigned i = 0; i < get16(4); ++i)
    if (font.compare(12 + 16 * i, 4, "name") == 0) entry = 12 + 16 * i;
  if (entry == 0) return false;
  const std::size_t table = get32(entry + 8);
  const unsigned count = get16(table + 2), strings = table + get16(table + 4);
  std::string records, storage;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t r = table + 6 + 12 * i;
    const unsigned platform = get16(r), nameId = get16(r + 6);
    std::string text = font.substr(strings + get16(r + 10), get16(r + 8));
    if (nameId == 1 || nameId == 4 || nameId == 16) {
      text.clear();
      for (char c : Family) {
        if (platform != 1) text += '\0';  // UTF-16BE, but on the Macintosh platform
        text += c;
      }
    }
    for (int field = 0; field < 4; ++field) put16(records, get16(r + 2 * field));
    put16(records, static_cast<unsigned>(text.size()));
    put16(records, static_cast<unsigned>(storage.size()));
    storage += text;
  }
  std::string renamed;
  put16(renamed, 0);
  put16(renamed, count);
  put16(renamed, 6 + 12 * count);
  renamed += records + storage;
  font.resize((font.size() + 3) & ~std::size_t{3}, '\0');
  set32(entry + 8, static_cast<unsigned>(font.size()));
  set32(entry + 12, static_cast<unsigned>(renamed.size()));
  font += renamed;
  std::ofstream(Target, std::ios::binary) << font;
  return true;
}

// The heading keeps the face "MS Sans Serif" where the system has it as an
// outline font, and otherwise takes the nearest outline face, never the
// bitmap font. Each step makes one more font available to this process:
// MS Sans Serif as a bitmap font (as on Windows), Tahoma, then outline fonts
// named "Microsoft Sans Serif" (as on Windows) and "MS Sans Serif" (as in
// Wine's own fonts), both copies of Tahoma under those names.
TEST(Form1Heading, OutlineFormOfMsSansSerifOrTheNearestOutlineFace) {
  const std::string wine = "Z:\\usr\\share\\wine\\fonts\\";
  if (GetFileAttributesA((wine + "sserife.fon").c_str()) == INVALID_FILE_ATTRIBUTES ||
      GetFileAttributesA((wine + "tahoma.ttf").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "Wine's font files are not in " << wine;
  TempDir dir;
  ASSERT_TRUE(WriteRenamedFont(wine + "tahoma.ttf", "Microsoft Sans Serif", dir.File("micross.ttf")));
  ASSERT_TRUE(WriteRenamedFont(wine + "tahoma.ttf", "MS Sans Serif", dir.File("mssans.ttf")));
  const struct {
    std::string File;  // the font file this step adds
    std::string Face;  // the heading's face then; empty: any outline face
  } steps[] = {{wine + "sserife.fon", ""},
               {wine + "tahoma.ttf", "Tahoma"},
               {dir.File("micross.ttf"), "Microsoft Sans Serif"},
               {dir.File("mssans.ttf"), "MS Sans Serif"}};
  // Fonts of this process until the end of the test, whatever fails.
  struct Added {
    std::vector<std::wstring> Files;
    ~Added() {
      for (const std::wstring& file : Files) RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    }
  } added;
  // A system with the outline face already shows only the last step.
  const bool systemHasIt = HeadingFace() == L"MS Sans Serif";
  for (const auto& step : steps) {
    SCOPED_TRACE(step.File);
    added.Files.push_back(Widen(step.File));
    ASSERT_GT(AddFontResourceExW(added.Files.back().c_str(), FR_PRIVATE, nullptr), 0);
    if (systemHasIt && step.Face != "MS Sans Serif") continue;
    if (!step.Face.empty()) {
      EXPECT_EQ(Narrow(HeadingFace()), step.Face);
    }
    OpenForm form;
    bool outline = false;
    const std::string face = DrawnFace(form->Control(ctl::listHeading), outline);
    EXPECT_TRUE(outline) << face;
    if (!step.Face.empty()) {
      EXPECT_EQ(face, step.Face);
    } else {
      EXPECT_NE(face, "MS Sans Serif");  // not the bitmap font
    }
    EXPECT_EQ(FontOf(form->Control(ctl::listHeading)).lfHeight, -MulDiv(135, 96, 720));
  }
}

}  // namespace

}  // namespace tolvane
