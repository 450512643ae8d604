// Boxes and dialogs while the tool streams output, and closing the window
// during a job, in the real window under Wine.
//
// A command waiting in the queue when a tick passes over it used to open its
// box inside that tick: the box's loop then held the tick, nothing was read
// while it was open, and the tool blocked once its pipe was full. Each case
// here leaves its command waiting for a tick, runs the tick, and keeps the
// box open for a while: the log must grow meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/tests/support/JobsFixture.h"
#include "pipe/ShellPipeTestAccess.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

using namespace jobstest;

namespace {

// Watches for the next dialog of this process, keeps it open for HoldMs while
// reading the log's length twice (through the dialog's own loop), then
// cancels it (No for a question).
class HeldDialog {
 public:
  HeldDialog(HWND Log, int HoldMs)
      : thread_([this, Log, HoldMs] {
          HWND box = nullptr;
          for (int i = 0; i < 1000 && !box; ++i, Sleep(20)) box = FindShownWindow(GetCurrentProcessId(), "#32770");
          if (!box) return done_.store(true);
          WaitDialogReady(box);
          // What the log held when it opened, shown: the box catches up from
          // its timer every 100 ms (LogPanel's kBlocksShownMs), and this
          // thread cannot ask the window whether it has; three of its rounds.
          Sleep(300);
          title_ = WindowText(box);
          atOpen_ = LogLength(Log);
          Sleep(static_cast<DWORD>(HoldMs));
          atClose_ = LogLength(Log);
          PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
          for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
          seen_ = true;
          done_ = true;
        }) {}
  ~HeldDialog() { thread_.join(); }
  bool Done() const { return done_; }
  bool Seen() const { return seen_; }
  const std::string& Title() const { return title_; }
  LRESULT Growth() const { return atClose_ - atOpen_; }

 private:
  static LRESULT LogLength(HWND Log) {
    DWORD_PTR length = 0;
    SendMessageTimeoutA(Log, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length);
    return static_cast<LRESULT>(length);
  }
  std::atomic<bool> done_{false};
  std::atomic<bool> seen_{false};
  std::string title_;
  LRESULT atOpen_ = 0;
  LRESULT atClose_ = 0;
  std::thread thread_;
};

class BoxesTest : public JobsFixture {
 protected:
  // The test child as the Unpack job's tool, printing a line every 20 ms.
  void StartStreaming() {
    Open();
    SetField(ctl::toolField, ExeDir() + "\\form_test_child.exe");
    SetField(ctl::archiveField, "drip 60000");
    Click(ctl::unpackButton);
    ASSERT_TRUE(form_->JobRunning());
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return NewLog().find("drip 3") != std::string::npos; }, 10000));
  }
  void PostCommand(int Id, HWND From = nullptr) {
    PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED), reinterpret_cast<LPARAM>(From));
  }
};

TEST_F(BoxesTest, ABoxOpenedByAWaitingCommandNeverStopsTheOutput) {
  struct Case {
    const char* What;
    const char* Title;  // of the box or dialog
    std::function<void()> Post;
  };
  const Case cases[] = {
      {"Ctrl+S: Save Log As", "Save Log As",
       [&] {
         BYTE keys[256], pressed[256];
         GetKeyboardState(keys);
         std::copy(keys, keys + 256, pressed);
         pressed[VK_CONTROL] = 0x80;  // read by the accelerator in the tick's pass
         SetKeyboardState(pressed);
         PostMessageW(C(ctl::logBox), WM_KEYDOWN, 'S', 1);
         ShellPipeTestAccess::Tick(*Form1TestAccess::Pipe(*form_));
         SetKeyboardState(keys);
       }},
      {"the kill button's question", "Tolvane", [&] { PostCommand(ctl::killButton, C(ctl::killButton)); }},
      {"Help > About", "About", [&] { PostCommand(menu::about); }},
      {"the busy message on a drop", "Tolvane",
       [&] { PostMessageW(form_->Hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock({dir_.Path()})), 0); }},
      {"the busy message of Open Folder", "Tolvane", [&] { PostCommand(menu::openFolder); }},
      {"the close question", "Tolvane", [&] { PostMessageW(form_->Hwnd(), WM_CLOSE, 0, 0); }},
      {"File > Exit's question", "Tolvane", [&] { PostCommand(menu::exit); }},
  };
  StartStreaming();
  boxes_.Pause(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    HeldDialog held(C(ctl::logBox), 800);
    c.Post();
    // The command waits in the queue for a tick's pass.
    ShellPipeTestAccess::Tick(*Form1TestAccess::Pipe(*form_));
    ASSERT_TRUE(PumpUntil(
        form_.get(), [&] { return held.Done(); }, 30000));
    EXPECT_TRUE(held.Seen());
    EXPECT_EQ(held.Title(), c.Title);
    EXPECT_GT(held.Growth(), 0) << "nothing was read while the box was open";
    Settle(form_.get());
    ASSERT_NE(form_->Hwnd(), nullptr);  // cancelled: No
    EXPECT_TRUE(form_->JobRunning());
  }
  boxes_.Pause(false);
  SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::stop, 0), 0);
}

// A command put off by a tick is carried out at the loop's next message
// after it, not only when its timer's message reaches the loop: with eight
// jobs at once that message came mostly inside the ticks' passes, where it
// must wait, and a click was carried out only when the batch had ended.
TEST_F(BoxesTest, ACommandPutOffByATickRunsAtTheLoopsNextMessage) {
  StartStreaming();
  PostCommand(menu::stop);
  ShellPipeTestAccess::Tick(*Form1TestAccess::Pipe(*form_));  // its pass meets the command
  ASSERT_TRUE(form_->JobRunning()) << "stopped inside the tick";
  MSG next{form_->Hwnd(), WM_NULL, 0, 0, GetTickCount(), {}};
  form_->PreTranslateMessage(next);
  EXPECT_FALSE(form_->JobRunning());
}

// A message asked for by a pipe event (the list read again at a job's end
// fails: the folder has gone) shows after the tick that raised the event,
// from the program's loop.
TEST_F(BoxesTest, AMessageAskedForInsideATickShowsAfterIt) {
  TempDir gone;
  CurrentDir inside(gone.Path());
  Open();
  SetField(ctl::toolField, ExeDir() + "\\form_test_child.exe");
  SetField(ctl::archiveField, "sleep 300");
  Click(ctl::unpackButton);
  ASSERT_TRUE(form_->JobRunning());
  // Removed from outside while it is the current directory (with the
  // Unpack's temporary folder, the tool's).
  std::string rmdir = "/bin/rm -rf " + gone.UnixPath();
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, rmdir.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int i = 0; i < 250 && GetFileAttributesA(gone.Path().c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
  ASSERT_EQ(GetFileAttributesA(gone.Path().c_str()), INVALID_FILE_ATTRIBUTES);
  for (int i = 0; i < 500 && Form1TestAccess::Pipe(*form_)->Active(); ++i) Sleep(10);  // nothing pumped: no tick yet
  ASSERT_FALSE(Form1TestAccess::Pipe(*form_)->Active());

  const std::size_t before = boxes_.Seen().size();
  ShellPipeTestAccess::Tick(*Form1TestAccess::Pipe(*form_));  // the last tick: the job ends, the list is read again
  EXPECT_FALSE(form_->JobRunning());
  EXPECT_EQ(boxes_.Seen().size(), before) << "the box opened inside the tick";
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return boxes_.Seen().size() > before; }, 10000));
  EXPECT_EQ(boxes_.Seen().back().Text, "Drive not reading");
  form_.reset();
}

// Closing while a job runs asks first: No keeps the job and the window, Yes
// stops the job (its whole tree) and closes. File > Exit asks alike; the
// system's end of the session asks nothing.
TEST_F(BoxesTest, ClosingDuringAJobAsksFirst) {
  struct Sent {
    UINT Message;
    WPARAM WParam;
  };
  const Sent close{WM_CLOSE, 0}, exit{WM_COMMAND, MAKEWPARAM(menu::exit, 0)};
  const Sent querySession{WM_QUERYENDSESSION, 0}, sessionEnds{WM_ENDSESSION, TRUE}, calledOff{WM_ENDSESSION, FALSE};
  struct Case {
    const char* What;
    std::vector<Sent> Messages;
    int Answer;
    bool Asked;
    bool Closes;
  };
  const Case cases[] = {
      {"close box, No", {close}, IDNO, true, false},
      {"File > Exit, No", {exit}, IDNO, true, false},
      {"close box, Yes", {close}, IDYES, true, true},
      {"File > Exit, Yes", {exit}, IDYES, true, true},
      {"the session ends", {querySession, sessionEnds}, IDNO, false, true},
      {"the session's end called off, then the close box", {querySession, calledOff, close}, IDNO, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::unique_ptr<Watched> tool;
    StartHangingDecompile(tool);
    const std::size_t before = boxes_.Seen().size();
    boxes_.AnswerWith(c.Answer);
    for (const Sent& m : c.Messages) SendMessageW(form_->Hwnd(), m.Message, m.WParam, 0);
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), before + (c.Asked ? 1 : 0));
    if (c.Asked) {
      EXPECT_EQ(seen.back().Text, "A job is running (Decompile level1). Stop it and close?");
      EXPECT_EQ(seen.back().Buttons, (std::vector<std::string>{"&Yes", "&No"}));
    }
    if (c.Closes) {
      EXPECT_EQ(form_->Hwnd(), nullptr);
      EXPECT_NE(tool->ExitCode(5000), static_cast<DWORD>(STILL_ACTIVE));
      EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
      form_.reset();
    } else {
      ASSERT_NE(form_->Hwnd(), nullptr);
      EXPECT_TRUE(form_->JobRunning());
      EXPECT_EQ(tool->ExitCode(0), static_cast<DWORD>(STILL_ACTIVE));
      EXPECT_EQ(Status(), " Running decompiler query...");
      SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::stop, 0), 0);
      EXPECT_NE(tool->ExitCode(5000), static_cast<DWORD>(STILL_ACTIVE));
    }
  }
}

// During a batch the question names the batch and where it is; Yes ends the
// running job and the rest of the batch with the window.
TEST_F(BoxesTest, ClosingDuringABatchNamesItsPlace) {
  HANDLE ready = UseHangingTool();
  for (const char* name : {"one.qb", "two.qb", "three.qb"}) dir_.Touch(name);
  SetJobsAtOnce(1);  // the one tool the question is about
  Open();
  PostMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::decompileAll, 0), 0);
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }, 10000));
  Watched tool(JobTool());
  const std::size_t before = boxes_.Seen().size();
  for (const int answer : {IDNO, IDYES}) {
    boxes_.AnswerWith(answer);
    SendMessageW(form_->Hwnd(), WM_CLOSE, 0, 0);
    const std::vector<SeenBox> seen = boxes_.Seen();
    ASSERT_EQ(seen.size(), before + (answer == IDNO ? 1 : 2));
    EXPECT_EQ(seen.back().Text, "A job is running (Decompile All, 1 of 3). Stop it and close?");
    if (answer == IDNO) {
      ASSERT_NE(form_->Hwnd(), nullptr);
      EXPECT_EQ(Status(), " Decompiling 1 of 3: one");
    }
  }
  EXPECT_EQ(form_->Hwnd(), nullptr);
  EXPECT_EQ(tool.ExitCode(5000), 666u);
  EXPECT_FALSE(dir_.Exists("two.txt"));
  EXPECT_TRUE(TemporaryFiles().empty());
}

}  // namespace

}  // namespace tolvane
