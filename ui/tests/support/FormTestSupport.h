// Helpers for the in-process tests of Form1 under Wine: folders, message
// pumping, answering message boxes, reading the controls back.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Base.h"

namespace tolvane {

class Form1;

namespace formtest {

// The directory of the running test program (where the other programs of
// the build are).
std::string ExeDir();

// A fresh folder, removed with everything in it at the end. Under Z:\tmp, so
// its Unix path is known (UnixPath) for tests that remove it from outside.
// Names are UTF-8.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string UnixPath() const;
  std::string File(const std::string& Name) const { return path_ + "\\" + Name; }
  void Touch(const std::string& Name, DWORD Attributes = FILE_ATTRIBUTE_NORMAL) const;
  // An empty file made by a Unix program: also a name the system would take
  // for a device ("con.qb"), which a Unix folder can hold.
  void TouchFromUnix(const std::string& Name) const;
  void Write(const std::string& Name, const std::string& Bytes, DWORD Attributes = FILE_ATTRIBUTE_NORMAL) const;
  bool Exists(const std::string& Name) const;
  void Remove(const std::string& Name) const;
  // Count empty files Prefix + five-digit number from 0 on + Suffix. Under
  // Wine every file created through the system costs a scan of the folder,
  // so they are made from the Unix side, and only what is missing after that
  // through the system.
  void Fill(const std::string& Prefix, const std::string& Suffix, int Count) const;
  // Runs Script with the Unix shell in this folder and waits for it (30 s at
  // most); true when it succeeded.
  bool Shell(const std::string& Script) const;

 private:
  std::string path_;
};

// Makes a folder the current directory for the scope.
class CurrentDir {
 public:
  explicit CurrentDir(const std::string& Path);
  ~CurrentDir();

 private:
  std::string previous_;
};

// Runs the thread's pending messages through the form as the program's loop
// does, for at most a quarter second.
void Pump(Form1* Form);
void PumpFor(Form1* Form, int Ms);
bool PumpUntil(Form1* Form, const std::function<bool()>& Done, int TimeoutMs);
// Pumps until the thread has handled everything posted to it before the
// call (a click's or a key's messages, the window's own posted work, and
// what the window put off to its loop's next message, DeferredCalls.h): a
// message posted to a window of this helper's own comes back behind them;
// and until the log's box shows everything logged by then.
// For a test that then checks that something did NOT happen. False, with a
// failure added, when it has not come back within TimeoutMs.
bool Settle(Form1* Form, int TimeoutMs = 10000);
// The same without the log: for the moments a tool floods it, when the box
// is never shown whole.
bool SettleQueue(Form1* Form, int TimeoutMs = 10000);

// A message box seen and answered by the watcher.
struct SeenBox {
  std::string Title;
  std::string Text;
  bool HasIcon = false;
  std::vector<std::string> Buttons;
  std::string DefaultButton;   // the one Enter presses
  bool OwnerIsForm = false;    // owned by the main window
  bool OwnerDisabled = false;  // which could not be used while the box showed
};

// Watches this process (or the process Pid) for message boxes and answers
// each once it has been read: with OK (or its only button), or with the
// button set by AnswerWith (IDYES, IDNO) for the boxes that follow.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher();
  explicit MessageBoxWatcher(DWORD Pid);
  ~MessageBoxWatcher();
  std::vector<SeenBox> Seen();
  void AnswerWith(int Button) { answer_ = Button; }
  // While paused, boxes are left to the test.
  void Pause(bool Paused) { paused_ = Paused; }

 private:
  void Run();
  DWORD pid_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answer_{IDOK};
  std::atomic<bool> paused_{false};
  std::mutex mutex_;
  std::vector<SeenBox> seen_;
  std::thread thread_;
};

// Tells Form's window it now shows at Dpi, as Windows does when it moves to
// a monitor of another scale: first asks for the size at that DPI, then
// sends the rectangle it suggests. Returns that rectangle.
RECT MoveToDpi(Form1& Form, int Dpi);

// Control state, as UTF-8.
std::string WindowText(HWND Hwnd);
std::vector<std::string> ListItems(HWND List);
std::vector<std::string> Sorted(std::vector<std::string> Items);
std::string StatusText(HWND StatusBar);
std::string LogText(HWND RichEdit);  // UTF-8; paragraphs end with "\r"
COLORREF LogColourAt(HWND RichEdit, LONG Position);
// Whether the character at Position is underlined (a link); the selection is kept.
bool LogUnderlinedAt(HWND RichEdit, LONG Position);
// What is wrong with the log's font, or "": it must be fixed-pitch (Consolas
// where the system has it) at the height of Other, the window's other text.
std::string LogFontProblem(HWND RichEdit, HFONT Other);
RECT RectInParent(HWND Hwnd);

// A key pressed in Target (WM_KEYDOWN posted, through Form's loop until it
// has been handled, Settle), with the key Held (VK_SHIFT, VK_CONTROL; 0:
// none) held down meanwhile.
void PressKey(Form1* Form, HWND Target, UINT Key, int Held = 0);
// Text (UTF-8) posted to Target one character after another, as typing
// would; the loop handles it.
void TypeText(HWND Target, const std::string& Text);

// For a test's hand on a thread of its own, while the window's thread runs a
// dialog's loop: a real key pressed and let go (with Shift held when asked),
// and a wait of up to TimeoutMs for Done, polling.
void PressRealKey(WORD Key, bool Shift = false);
bool PollUntil(const std::function<bool()>& Done, int TimeoutMs = 10000);
// The same key, and a wait of up to TimeoutMs for the thread of Window to
// have taken the key's release from its queue: by then it has handled the
// press (for a key that must change nothing). False when it has not.
bool PressRealKeyHandled(HWND Window, WORD Key, bool Shift = false, int TimeoutMs = 10000);
// From a thread other than Dialog's, once it shows: a message sent to it
// comes back once its thread is in the dialog's loop, its set-up done.
// False when it does not within TimeoutMs.
bool WaitDialogReady(HWND Dialog, int TimeoutMs = 10000);

// Real mouse input, sent to the control as a click would be.
void ClickAt(HWND Hwnd, POINT Point);
void ClickTab(HWND TabStrip, int Index);   // Index from 0
void ClickListItem(HWND List, int Index);  // Index from 0
void DoubleClickListItem(HWND List, int Index);
void DoubleClickAt(HWND Hwnd, POINT Point);

// Line ends as the log shows them: every LF, CR LF or CR CR LF becomes one
// "\r". For text without a lone CR (one that overwrites) and short lines.
std::string AsLogParagraphs(const std::string& Text);

// A drop of Paths as the shell makes it: a DROPFILES block in global memory,
// which the window that gets it frees.
HGLOBAL DropBlock(const std::vector<std::string>& Paths);
// What the save dialog proposed: the text of its file name box and the
// folder it showed (UTF-8).
struct SaveProposal {
  std::string Name;
  std::string Folder;
};

// Chooses File > Save Log As... in Form's window and answers the save dialog
// with Path (UTF-8), after reading its proposal into Proposed when given;
// false when no dialog came.
bool SaveLogAs(Form1& Form, const std::string& Path, SaveProposal* Proposed = nullptr);
// Sends the window Command (a menu's, or with From the button's), and
// answers the file dialog titled Title that it opens with Path, after reading
// its proposal into Proposed when given; false when no such dialog showed.
bool AnswerFileDialog(Form1& Form, const std::string& Title, int Command, const std::string& Path, HWND From = nullptr,
                      SaveProposal* Proposed = nullptr);

// Starts the program Exe (a copy of Tolvane.exe, or another) with Arguments,
// in the folder Dir ("": this process's). The process, and its id into Id
// when given; none, with a failure added, when it cannot start.
UniqueHandle StartProgram(const std::string& Exe, const std::string& Arguments, const std::string& Dir,
                          DWORD* Id = nullptr);
// The first visible top-level window of the process Pid that Match takes, or null.
HWND FindShown(DWORD Pid, const std::function<bool(HWND)>& Match);
// A visible top-level window of the process Pid of the class Class, or null.
HWND FindShownWindow(DWORD Pid, const char* Class);
// The main window of the Tolvane process Id once it shows, which it does when
// start-up has made every control; null when none shows within TimeoutMs.
HWND WaitForForm(DWORD Id, int TimeoutMs);

// Runs a command line with standard output into a string (for expected
// output), and its exit code into ExitCode when given.
std::string RunAndCapture(const std::string& CommandLine, const std::string& Dir, DWORD* ExitCode = nullptr);

// Child processes of this process whose executable name is Name ("": any).
std::vector<DWORD> ChildProcesses(DWORD ParentId, const std::string& Name);
// Settles Form (Settle), then pumps until every program this process
// started has ended, and with it anything it writes: for a test that checks
// that nothing was started. False, with a failure added, after TimeoutMs.
bool SettleChildren(Form1* Form, int TimeoutMs = 20000);

// The whole of the file at Path (UTF-8), byte for byte; empty when it cannot
// be read. Shared for reading and writing, so a file a job still holds opens.
std::string ReadFileBytes(const std::string& Path);
// The lines of the record file the stand-in editor (editor_stub) writes, one
// a start: what it was given each time.
std::vector<std::string> EditorStubRecords(const std::string& RecordFile);
// The test child's words (form_test_child) for writes of these texts, GapMs
// apart, so that each is read apart from the next.
std::string Writes(const std::vector<std::string>& Parts, int GapMs = 800);

}  // namespace formtest

}  // namespace tolvane
