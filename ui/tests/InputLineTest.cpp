// The input line in the real window under Wine: keys posted to the line go
// through the window's loop (PreTranslateMessage) as typed ones do, to a real
// tool on the real pipe (the input stand-in as qarn.exe).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ui/parts/FormParts.h"
#include "ui/tests/support/JobsFixture.h"

namespace tolvane {

using namespace jobstest;

namespace {

constexpr char kPrompt[] = "Output file exists. Overwrite? [y/N] ";
constexpr COLORREF kBlue = RGB(0, 0, 255);

class InputLineTest : public JobsFixture {
 protected:
  // Text typed into the line and sent with Enter, through the loop.
  void Type(const std::string& Text, bool Enter = true) {
    TypeText(C(ctl::inputLine), Text);
    if (Enter) PostMessageW(C(ctl::inputLine), WM_KEYDOWN, VK_RETURN, 1);
    Settle(form_.get());
  }
  void Key(WPARAM Key) {
    PostMessageW(C(ctl::inputLine), WM_KEYDOWN, Key, 1);
    Settle(form_.get());
  }
  void CtrlZ() {
    PostMessageW(C(ctl::inputLine), WM_CHAR, 0x1A, 1);
    Settle(form_.get());
  }
  bool WaitForLog(const std::string& Text) {
    return PumpUntil(
        form_.get(), [&] { return NewLog().find(Text) != std::string::npos; }, 10000);
  }
  std::string Cue() const {
    wchar_t cue[256] = L"";
    SendMessageW(C(ctl::inputLine), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 256);
    return Narrow(cue);
  }
  bool EndInputEnabled() {
    HMENU job = GetSubMenu(GetMenu(form_->Hwnd()), 2);
    SendMessageW(form_->Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(job), MAKELPARAM(2, FALSE));
    return MenuEnabled(menu::endInput);
  }
  bool LineEnabled() const { return IsWindowEnabled(C(ctl::inputLine)) != FALSE; }
};

// The line is shut while no tool runs and opens for each job's; a line sent
// answers the tool and shows after its prompt in blue, and the end of the
// input (Ctrl+Z in the line, or Job > End Input) is the tool's end of file.
// The Decompile's tool writes its answer into its file: its standard input
// is the pipe all the same.
TEST_F(InputLineTest, AnswersTheToolOrEndsItsInput) {
  struct Case {
    const char* Mode;
    int Tab, Button;
    const char* Running;
    const char* Waits;  // the tool's first words, once it reads
    std::vector<std::string> Lines;
    enum { None, CtrlZ, Menu } End;
    std::string Log;   // the new log from the prompt on, before the time line
    std::string File;  // a Decompile's level1.txt
  };
  const Case cases[] = {
      {"ask",
       1,
       ctl::decompileButton,
       " Running decompiler query...",
       kPrompt,
       {"y"},
       Case::None,
       std::string(kPrompt) + "y\r",
       "answer: y\r\n"},
      {"ask",
       2,
       ctl::compileButton,
       " Running compiler query...",
       kPrompt,
       {},
       Case::Menu,
       std::string(kPrompt) + "answer: none, N taken\r",
       ""},
      {"eof",
       3,
       ctl::unpackButton,
       " Running Unpacker query...",
       "reading until end",
       {"first", "second"},
       Case::CtrlZ,
       "reading until end of input\rfirst\rsecond\rread 15 bytes in 2 lines; default taken\r",
       ""},
  };
  CopyDemo("level1.qb");
  UseInputTool("ask");
  Open();
  EXPECT_FALSE(LineEnabled());
  EXPECT_FALSE(EndInputEnabled());
  SetField(ctl::qbNameField, "level1");
  SetField(ctl::txtNameField, "level1");
  SetField(ctl::compileNameField, "level1");
  SetField(ctl::archiveField, "level1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode + std::string(" ") + c.Log);
    SetEnvironmentVariableA("TOLVANE_INPUT_MODE", c.Mode);
    ShowTab(c.Tab);
    Mark();
    Click(c.Button);
    ASSERT_EQ(Status(), c.Running);
    EXPECT_TRUE(LineEnabled());
    EXPECT_TRUE(EndInputEnabled());
    ASSERT_TRUE(WaitForLog(c.Waits));
    const std::size_t from = NewLog().find(c.Waits);
    for (const std::string& line : c.Lines) Type(line);
    if (c.End == Case::CtrlZ) CtrlZ();
    if (c.End == Case::Menu) SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::endInput, 0), 0);
    ASSERT_TRUE(WaitDone());
    const std::string log = NewLog().substr(from);
    ASSERT_GE(log.size(), c.Log.size()) << log;
    EXPECT_EQ(log.substr(0, c.Log.size()), c.Log);
    EXPECT_TRUE(IsTimeLine(LastLine(log))) << log;
    for (const std::string& line : c.Lines) {
      const std::size_t at = log.find(line + "\r");
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_EQ(NewLogColourAt(from + at), kBlue) << line;
      EXPECT_EQ(NewLogColourAt(from + at + line.size() - 1), kBlue) << line;
    }
    EXPECT_NE(NewLogColourAt(from), kBlue);  // the tool's own words
    if (!c.File.empty()) {
      EXPECT_EQ(ReadFileBytes(dir_.File("level1.txt")), c.File);
    }
    EXPECT_FALSE(LineEnabled());
    EXPECT_FALSE(EndInputEnabled());
    EXPECT_EQ(Text(ctl::inputLine), "");
  }
}

// A tool that reads what it is sent: the cue says how much waits and follows
// it down as the tool takes it, to the ready cue when nothing waits.
TEST_F(InputLineTest, TheCueFollowsWhatTheToolTakes) {
  UseInputTool("eof");
  Open();
  SetField(ctl::compileNameField, "level1");
  ShowTab(2);
  Click(ctl::compileButton);
  ASSERT_TRUE(WaitForLog("reading until end of input"));
  // 64 KiB: more than the input pipe takes at once, so some of it waits for
  // several of the pipe's ticks.
  for (int i = 0; i < 4; ++i) {
    SetWindowTextA(C(ctl::inputLine), std::string(16 * 1024 - 2, 'x').c_str());
    Key(VK_RETURN);
  }
  EXPECT_EQ(Cue().rfind("waiting: ", 0), 0u) << Cue();
  EXPECT_TRUE(PumpUntil(
      form_.get(), [&] { return Cue() == InputLinePart::kReadyCue; }, 20000))
      << Cue();
  CtrlZ();
  ASSERT_TRUE(WaitDone());
  EXPECT_NE(NewLog().find("read 65536 bytes in 4 lines"), std::string::npos) << NewLog();
}

// A tool that never reads: a megabyte typed and sent waits in the queue,
// the line says how much, the window answers another thread's message all
// the while, End Input waits behind the queue, and Stop ends the job. What
// was sent comes back with Up and Down; Tab goes from the log to the line.
TEST_F(InputLineTest, AToolThatNeverReadsNeverHoldsUpTheWindow) {
  UseInputTool("deaf");
  Open();
  SetField(ctl::compileNameField, "level1");
  ShowTab(2);
  Mark();
  Click(ctl::compileButton);
  ASSERT_TRUE(WaitForLog("not reading"));
  EXPECT_EQ(Cue(), InputLinePart::kReadyCue);
  SetFocus(C(ctl::logBox));
  PostMessageW(C(ctl::logBox), WM_KEYDOWN, VK_TAB, 1);
  Settle(form_.get());
  EXPECT_EQ(GetFocus(), C(ctl::inputLine));

  // 64 lines of 16 KiB (the line holds at most 32,767 characters), each with CR LF.
  constexpr std::size_t kLines = 64, kLength = 16 * 1024 - 2;
  for (std::size_t i = 0; i < kLines; ++i) {
    SetWindowTextA(C(ctl::inputLine), std::string(kLength, static_cast<char>('a' + i % 26)).c_str());
    Key(VK_RETURN);
  }
  const std::size_t sent = kLines * (kLength + 2);
  std::atomic<bool> answered{false};
  std::thread other([&] {
    DWORD_PTR result = 0;
    answered = SendMessageTimeoutW(form_->Hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
  });
  EXPECT_TRUE(PumpUntil(
      form_.get(), [&] { return answered.load(); }, 10000));
  other.join();
  // The cue looks again at the pipe's ticks: until it counts what waits.
  const std::string counting = "waiting: ";
  auto waitingNow = [&](const std::string& Cue) -> std::size_t {
    return Cue.rfind(counting, 0) == 0 ? std::strtoull(Cue.c_str() + counting.size(), nullptr, 10) : 0;
  };
  PumpUntil(
      form_.get(), [&] { return waitingNow(Cue()) >= sent - 64 * 1024; }, 10000);
  const std::string cue = Cue();
  const std::size_t waiting = waitingNow(cue);
  EXPECT_EQ(cue, InputLinePart::WaitingCue(waiting));
  EXPECT_LE(waiting, sent);
  EXPECT_GE(waiting, sent - 64 * 1024);  // the pipe holds a few KiB at most

  // Up recalls the newest line, again the one before; Down the newest, then
  // the empty draft.
  Key(VK_UP);
  EXPECT_EQ(Text(ctl::inputLine), std::string(kLength, static_cast<char>('a' + (kLines - 1) % 26)));
  Key(VK_UP);
  EXPECT_EQ(Text(ctl::inputLine), std::string(kLength, static_cast<char>('a' + (kLines - 2) % 26)));
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Text(ctl::inputLine), "");

  CtrlZ();  // the end waits behind what the tool has not taken
  EXPECT_FALSE(EndInputEnabled());
  EXPECT_EQ(Cue(), InputLinePart::WaitingCue(waiting));
  SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::stop, 0), 0);
  EXPECT_TRUE(WaitStatus(" Stopped."));
  EXPECT_FALSE(LineEnabled());
  EXPECT_EQ(Cue(), "");
  // The keyboard is not left on the disabled line (the Compile button,
  // which had it when the job began, has it back).
  EXPECT_EQ(GetFocus(), C(ctl::compileButton));
}

}  // namespace

}  // namespace tolvane
