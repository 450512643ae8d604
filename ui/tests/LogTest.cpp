// The log of the real Form1 under Wine, fed by real child processes: how
// the box shows console output, that it stays bounded and answering under
// floods and endless lines, Save Log As..., Clear, Copy and Select All, and
// that it follows only a reader at its end.
#include <windows.h>
#include <commctrl.h>
#include <knownfolders.h>
#include <psapi.h>
#include <richedit.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/Base.h"
#include "ui/Form1.h"
#include "test_programs/form_test_child/Spew.h"
#include "ui/tests/support/FormTestSupport.h"
#include "ui/tests/support/LogFixture.h"
#include "core/log/LogModel.h"
#include "ui/layout/WindowLayout.h"
#include "ui/Form1TestAccess.h"

namespace tolvane {

using namespace formtest;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string Squeezed(std::string Text) {  // without line ends
  Text.erase(std::remove_if(Text.begin(), Text.end(), [](char c) { return c == '\r' || c == '\n'; }), Text.end());
  return Text;
}

// The log's store files of this process in the user's temporary folder.
std::vector<std::string> StoreFiles() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  const std::string pattern = std::string(folder) + "Tolvane-log-" + std::to_string(GetCurrentProcessId()) + "-*.tmp";
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

std::size_t WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
}

class LogTest : public LogFixture {
 protected:
  std::string OutputBeforeTimeLine() const { return BeforeTimeLine(NewLog()); }

  void SelectAllKeys(int Key) {
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE control[256];
    std::copy(keys, keys + 256, control);
    control[VK_CONTROL] = 0x80;
    SetKeyboardState(control);
    PostMessageA(GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(Key), 1);
    Settle(form_.get());
    SetKeyboardState(keys);
  }

  static std::string Clipboard() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<no clipboard>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      text = Narrow(static_cast<const wchar_t*>(GlobalLock(data)));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
  }
};

TEST_F(LogTest, LineEndsShowAsAConsoleShowsThem) {
  Open();
  std::string smileys;  // U+1F600 256 times: with the "a" before, 513 UTF-16 units
  for (int i = 0; i < 256; ++i) smileys += "\xF0\x9F\x98\x80";
  struct Case {
    std::vector<std::string> Writes;  // each read apart from the next
    std::string Shown;                // before the time line; "\r" ends a line
  };
  const Case cases[] = {
      {{"one\r\ntwo\r\n"}, "one\rtwo\r"},
      {{"one\r\r\ntwo\r\r\n"}, "one\rtwo\r"},  // a C program's "\n" in text mode
      {{"one\ntwo\n"}, "one\rtwo\r"},
      {{" 10%\r 50%\r100%\r\n"}, "100%\r"},    // a progress bar, updated in place
      {{"abc\r", "\nnext\n"}, "abc\rnext\r"},  // a CR at the end of a read waits
      {{"abc\r", "\r\nnext\n"}, "abc\rnext\r"},
      {{"abcdef\r", "XY\n"}, "XYcdef\r"},
      {{"tail\r"}, "tail\r"},                          // the program's line does not overwrite it
      {{"Overwrite? [y/N] "}, "Overwrite? [y/N] \r"},  // nor go on at the end of it
      // A line longer than 512 units is broken after a surrogate pair, not inside it.
      {{"a" + smileys + "b\n"}, "a" + smileys + "\rb\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Writes));
    RunChild(Writes(c.Writes));
    EXPECT_EQ(OutputBeforeTimeLine(), c.Shown);
    HWND rtf = C(ctl::logBox);
    const auto at = static_cast<LONG>(utf8::ToUtf16(Log().substr(0, mark_)).size());  // in the box's units
    EXPECT_EQ(LogColourAt(rtf, at), RGB(0, 0, 0));
    EXPECT_EQ(LogColourAt(rtf, at + static_cast<LONG>(utf8::ToUtf16(c.Shown).size())), RGB(255, 0, 0));
  }
}

TEST_F(LogTest, AFloodAndALongLineLeaveTheWindowAnsweringWithBoundedMemory) {
  Open();
  struct Case {
    const char* Name;
    std::string Words;
    std::string Tail;  // how the output ends
  };
  const std::size_t flood = 24u << 20, line = 6u << 20;
  const std::string floodText = SpewText(flood);
  const Case cases[] = {
      {"24 MiB of 64-byte lines", "spew " + std::to_string(flood), floodText.substr(flood - 640)},
      {"one line of 6 MiB", "line " + std::to_string(line), LongLine(line).substr(line - 500)},
  };
  const LogView::Limits bounds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t before = WorkingSet();
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> peak{before};
    std::atomic<DWORD> slowest{0};
    std::atomic<int> unanswered{0};
    std::atomic<bool> watched{false};
    HWND form = form_->Hwnd();
    // Asks the window something every 50 ms, as a user's click would, and
    // samples the memory meanwhile.
    std::thread watcher([&] {
      while (!stop) {
        const DWORD start = GetTickCount();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) ++unanswered;
        slowest = std::max<DWORD>(slowest, GetTickCount() - start);
        peak = std::max(peak.load(), WorkingSet());
        Sleep(50);
      }
      watched = true;
    });
    RunChild(c.Words, 300000);
    // Its last question is answered before it is joined.
    stop = true;
    PumpUntil(
        form_.get(), [&] { return watched.load(); }, 20000);
    watcher.join();

    // The aims are half a second and the whole process under 300 MB for
    // 200 MB of output (bench_log: 0.13 s, 139 MB; here +161 MiB and 0.2 s
    // at most); without a bound the box took 100 bytes per byte, gigabytes.
    EXPECT_EQ(unanswered, 0);
    EXPECT_LT(slowest, 3000u);
    EXPECT_LT(peak - before, std::size_t(250) << 20) << "working set grew by " << ((peak - before) >> 20) << " MiB";
    const std::string log = Log();
    const std::string note = TrimNoteIn(log);
    EXPECT_NE(note, "");
    EXPECT_LE(utf8::ToUtf16(log).size(), bounds.MaxUnits + bounds.Width + note.size() + 200);
    const std::string shown = Squeezed(BeforeTimeLine(log));
    const std::string tail = Squeezed(c.Tail);
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  }
}

TEST_F(LogTest, SaveLogWritesEveryByteOfARunAndTheRedLines) {
  Open();
  EXPECT_EQ(StoreFiles().size(), 1u);  // the store, in the temporary folder
  const std::size_t bytes = 3u << 20;
  RunChild("spew " + std::to_string(bytes), 120000);

  // The box shows the newest part, in black, under the note; the rest is saved.
  const std::string log = Log();
  const std::string trimNote = TrimNoteIn(log);
  ASSERT_NE(trimNote, "") << log.substr(0, 200);
  const std::string expected = AsLogParagraphs(SpewText(bytes));
  const std::string shown = BeforeTimeLine(log).substr(trimNote.size());
  ASSERT_LT(shown.size(), expected.size());
  EXPECT_EQ(expected.compare(expected.size() - shown.size(), shown.size(), shown), 0);
  EXPECT_EQ(expected[expected.size() - shown.size() - 1], '\r');  // whole lines
  HWND rtf = C(ctl::logBox);
  const LONG note = static_cast<LONG>(utf8::ToUtf16(trimNote).size());
  EXPECT_EQ(LogColourAt(rtf, 0), RGB(255, 0, 0));
  for (LONG at : {note, note + 1000, note + static_cast<LONG>(shown.size()) - 1})
    EXPECT_EQ(LogColourAt(rtf, at), RGB(0, 0, 0)) << at;

  const std::string path = dir_.File("saved log.txt");
  ASSERT_TRUE(SaveLogAs(*form_, path));
  const std::string saved = ReadBytes(path);
  ASSERT_EQ(saved.substr(0, 3), kBom);
  // The start-up run's time line, the run's first line, every byte of the
  // run, its time line.
  const std::size_t startup = saved.find("\r\n");
  ASSERT_NE(startup, std::string::npos);
  EXPECT_TRUE(IsTimeLine(saved.substr(3, startup - 3)));
  const std::size_t first = saved.find("\r\n", startup + 2);
  ASSERT_NE(first, std::string::npos);
  EXPECT_TRUE(IsTimeLine(saved.substr(startup + 2, first - startup - 2), " Unpack spew " + std::to_string(bytes)));
  ASSERT_GE(saved.size(), first + 2 + bytes + 2);
  EXPECT_TRUE(saved.compare(first + 2, bytes, SpewText(bytes)) == 0) << "the saved output differs from the tool's";
  const std::string last = saved.substr(first + 2 + bytes);
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(last.substr(last.size() - 2), "\r\n");
  EXPECT_TRUE(IsTimeLine(last.substr(0, last.size() - 2))) << last;
  EXPECT_TRUE(boxes_.Seen().empty());

  // The store goes with the window.
  form_.reset();
  EXPECT_TRUE(StoreFiles().empty());
}

// The user's Documents folder, as the system names it.
std::string Documents() {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = Narrow(path);
  CoTaskMemFree(path);
  return folder;
}

// The names in Folder (UTF-8 path), "." and ".." left out.
std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(Widen(Folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(data.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

TEST_F(LogTest, SaveLogProposesADatedLogInDocumentsThenTheFolderLastChosen) {
  Open();
  SaveProposal first, second;
  ASSERT_TRUE(SaveLogAs(*form_, dir_.File("chosen.log"), &first));
  EXPECT_TRUE(std::regex_match(first.Name, std::regex(R"(Tolvane \d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}\.log)")))
      << first.Name;
  EXPECT_EQ(first.Folder, Documents());
  ASSERT_TRUE(SaveLogAs(*form_, dir_.File("again"), &second));
  EXPECT_EQ(second.Folder, dir_.Path());
  EXPECT_EQ(second.Name.rfind("Tolvane ", 0), 0u) << second.Name;
  // A name without extension is given ".log"; nothing else is left beside them.
  EXPECT_EQ(Sorted(FilesIn(dir_.Path())), (std::vector<std::string>{"again.log", "chosen.log"}));
  EXPECT_EQ(ReadBytes(dir_.File("again.log")), ReadBytes(dir_.File("chosen.log")));
}

// Saved over an existing file, the log takes its place only once it is
// written whole: on a volume that fills up meanwhile (a 64 KiB tmpfs, which
// needs root) or in a folder where no new file can be made, the file is byte
// for byte as it was and no temporary is left.
TEST_F(LogTest, SaveLogOverAFileOnAFullDiskLeavesTheFileAsItWas) {
  Open();
  RunChild("spew " + std::to_string(256 << 10));
  const std::string original = "an earlier log, kept\r\n";
  struct Unmount {
    const TempDir& Dir;
    bool Mounted;
    ~Unmount() {
      if (Mounted) Dir.Shell("umount full");
    }
  } volume{dir_, dir_.Shell("mkdir full && mount -t tmpfs -o size=64k tmpfs full")};
  const std::string folder = dir_.File("full");
  if (!volume.Mounted) {
    // Not root: a folder the user cannot write to (root writes anywhere).
    if (!dir_.Shell("test $(id -u) -ne 0 && mkdir -p full")) GTEST_SKIP() << "no way to make a full disk here";
  }
  dir_.Write("full\\old.log", original);
  if (!volume.Mounted) {
    ASSERT_TRUE(dir_.Shell("chmod a-w full"));
  }
  boxes_.AnswerWith(IDYES);  // replace it
  ASSERT_TRUE(SaveLogAs(*form_, folder + "\\old.log"));
  EXPECT_EQ(ReadBytes(folder + "\\old.log"), original);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"old.log"});
  const std::vector<SeenBox> seen = boxes_.Seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().Text.rfind("The log could not be saved to " + folder + "\\old.log: ", 0), 0u)
      << seen.back().Text;
  if (volume.Mounted) {
    EXPECT_EQ(seen.back().Text,
              "The log could not be saved to " + folder + "\\old.log: " + SystemErrorText(ERROR_DISK_FULL));
  } else {
    dir_.Shell("chmod u+w full");
  }

  // Where it fits, the saved log replaces the file.
  dir_.Write("old.log", original);
  ASSERT_TRUE(SaveLogAs(*form_, dir_.File("old.log")));
  const std::string saved = ReadBytes(dir_.File("old.log"));
  EXPECT_EQ(saved.rfind(kBom, 0), 0u);
  EXPECT_NE(saved.find(SpewText(256 << 10)), std::string::npos);
  EXPECT_EQ(Sorted(FilesIn(dir_.Path())), (std::vector<std::string>{"full", "old.log"}));
}

TEST_F(LogTest, SaveWorksWhileAJobRunsAndClearWaitsForItsEnd) {
  Open();
  const std::string startup = Log();
  Start(Writes({"ABC\r\n"}) + " sleep 3000");
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return NewLog() == "ABC\r"; }, 5000))
      << NewLog();

  HMENU edit = GetSubMenu(GetMenu(form_->Hwnd()), 1);
  auto cleared = [&] {
    SendMessageW(form_->Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
    return (GetMenuState(edit, menu::clearLog, MF_BYCOMMAND) & MF_GRAYED) == 0;
  };
  EXPECT_FALSE(cleared()) << "Clear Log is not greyed while the job runs";
  SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::clearLog, 0), 0);
  EXPECT_EQ(NewLog(), "ABC\r");

  const std::string path = dir_.File("running.txt");
  ASSERT_TRUE(SaveLogAs(*form_, path));
  const std::string saved = ReadBytes(path);
  EXPECT_EQ(saved.substr(saved.size() - 5), "ABC\r\n");
  EXPECT_EQ(saved.substr(0, 3), kBom);

  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(cleared());
  SendMessageW(form_->Hwnd(), WM_COMMAND, MAKEWPARAM(menu::clearLog, 0), 0);
  EXPECT_EQ(Log(), "");
  ASSERT_TRUE(SaveLogAs(*form_, dir_.File("cleared.txt")));
  EXPECT_EQ(ReadBytes(dir_.File("cleared.txt")), kBom);

  RunChild(Writes({"DE\n"}));
  EXPECT_EQ(OutputBeforeTimeLine(), "DE\r");
  EXPECT_EQ(mark_, Log().find('\r') + 1);  // only the job's first line before it
  EXPECT_EQ(StoreFiles().size(), 1u);
}

TEST_F(LogTest, TheLogFollowsOnlyAReaderAtItsEnd) {
  Open();
  const std::size_t part = 20000;  // 312 lines of 64 bytes, many screens
  Start("spew " + std::to_string(part) + " sleep 1500 spew " + std::to_string(part) + " sleep 1500 spew " +
        std::to_string(part));
  auto lines = [&] {
    const std::string log = Log();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\r'));
  };
  const std::string log0 = Log();
  HWND rtf = C(ctl::logBox);
  auto lastLineInView = [&] {
    const LRESULT count = SendMessageW(rtf, EM_GETLINECOUNT, 0, 0);
    POINTL at{};
    SendMessageW(rtf, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at),
                 SendMessageW(rtf, EM_LINEINDEX, static_cast<WPARAM>(count - 2), 0));
    RECT view;
    GetClientRect(rtf, &view);
    return at.y >= 0 && at.y < view.bottom;
  };
  const std::size_t each = part / 64;
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return Log().size() >= log0.size() + part; }, 5000));
  EXPECT_TRUE(lastLineInView());

  // Scrolled up, with text selected: new output changes neither.
  SendMessageW(rtf, WM_VSCROLL, SB_TOP, 0);
  CHARRANGE picked{70, 90};
  SendMessageW(rtf, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&picked));
  SendMessageW(rtf, WM_VSCROLL, SB_TOP, 0);
  const LRESULT top = SendMessageW(rtf, EM_GETFIRSTVISIBLELINE, 0, 0);
  const std::size_t seen = lines();
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return lines() >= seen + each; }, 5000));
  EXPECT_EQ(SendMessageW(rtf, EM_GETFIRSTVISIBLELINE, 0, 0), top);
  CHARRANGE now{};
  SendMessageW(rtf, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&now));
  EXPECT_EQ(now.cpMin, 70);
  EXPECT_EQ(now.cpMax, 90);

  // Back at the end, the log follows again, the selection still kept.
  SendMessageW(rtf, WM_VSCROLL, SB_BOTTOM, 0);
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(lastLineInView());
  SendMessageW(rtf, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&now));
  EXPECT_EQ(now.cpMin, 70);
  EXPECT_EQ(now.cpMax, 90);
}

// Scrolled up while a flood streams, through several trims of the box: the
// box waits for the reader, whose first visible line stays where it was;
// the status bar says how much waits, and End catches up.
TEST_F(LogTest, AReaderAwayFromTheEndKeepsTheirPlaceThroughTrims) {
  Open();
  // Enough that three trims' worth still comes after the first trim is
  // shown: the window reads on while the box shows what it can.
  const std::size_t bytes = 16u << 20;
  Start("spew " + std::to_string(bytes));
  // One trim first (20,000 lines of 64 bytes pass the box's bound), so that
  // the box is one a trim made, and it has something to scroll (a fresh box
  // shows its scroll bar only once it has been drawn with more than a page).
  ASSERT_TRUE(PumpUntil(
      form_.get(),
      [&] { return !TrimNoteIn(Log()).empty() && (GetWindowLongPtrW(C(ctl::logBox), GWL_STYLE) & WS_VSCROLL) != 0; },
      60000));
  auto firstVisible = [&] {
    HWND box = C(ctl::logBox);
    const LRESULT line = SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT start = SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    wchar_t text[160] = L"";
    TEXTRANGEW range{{static_cast<LONG>(start), static_cast<LONG>(start) + 150}, text};
    SendMessageW(box, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    return std::to_string(line) + ": " + Narrow(text);
  };
  SendMessageW(C(ctl::logBox), WM_VSCROLL, SB_TOP, 0);
  SettleQueue(form_.get());
  const std::string seen = firstVisible();
  const HWND box = C(ctl::logBox);
  // Three trims' worth of output (15,000 lines each) goes by, and the box's
  // catch-up timer has noted the held place since.
  const std::uint64_t from = Form1TestAccess::LoggedBytes(*form_);
  ASSERT_TRUE(PumpUntil(
      form_.get(),
      [&] {
        EXPECT_EQ(firstVisible(), seen);
        const bool noted = Status().find("   Log held at your place: ") != std::string::npos;
        return (Form1TestAccess::LoggedBytes(*form_) >= from + 3 * 15000 * 64 && noted) || !form_->JobRunning();
      },
      120000));
  EXPECT_GE(Form1TestAccess::LoggedBytes(*form_), from + 3 * 15000 * 64);
  EXPECT_EQ(firstVisible(), seen);
  EXPECT_EQ(C(ctl::logBox), box);  // no fresh box under the reader
  EXPECT_FALSE(Form1TestAccess::LogShown(*form_));
  EXPECT_NE(Status().find("   Log held at your place: "), std::string::npos) << Status();
  EXPECT_NE(Status().find(" new lines below; End shows them."), std::string::npos) << Status();

  // End: at the end, everything there, the note gone.
  SetFocus(C(ctl::logBox));
  PostMessageW(C(ctl::logBox), WM_KEYDOWN, VK_END, 1);
  ASSERT_TRUE(WaitDone(120000)) << Status();
  const std::string shown = Squeezed(BeforeTimeLine(Log()));
  const std::string tail = Squeezed(SpewText(bytes).substr(bytes - 640));
  ASSERT_GE(shown.size(), tail.size());
  EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
}

TEST_F(LogTest, CopyAndSelectAllWorkOnTheLogAndOnANameField) {
  Open();
  RunChild(Writes({"first line\r\nsecond\r\n"}));
  SetForegroundWindow(form_->Hwnd());
  SetFocus(C(ctl::logBox));
  SelectAllKeys('A');
  CHARRANGE all{};
  SendMessageW(C(ctl::logBox), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&all));
  EXPECT_EQ(all.cpMin, 0);
  EXPECT_GE(all.cpMax, static_cast<LONG>(Log().size()));
  SelectAllKeys('C');
  std::string expected = Log();
  std::string copied = Clipboard();
  copied.erase(std::remove(copied.begin(), copied.end(), '\n'), copied.end());
  EXPECT_EQ(copied.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));

  // In a name field the keys act on the field.
  SetWindowTextA(C(ctl::qbNameField), "level1");
  SetFocus(C(ctl::qbNameField));
  SendMessageW(C(ctl::qbNameField), EM_SETSEL, 0, 0);
  SelectAllKeys('A');
  DWORD from = 1, to = 0;
  SendMessageW(C(ctl::qbNameField), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 6u);
  SelectAllKeys('C');
  EXPECT_EQ(Clipboard(), "level1");
  EXPECT_EQ(GetFocus(), C(ctl::qbNameField));
}

}  // namespace

}  // namespace tolvane
