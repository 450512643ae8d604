#include "ui/tests/support/FormTestSupport.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "base/Base.h"
#include "ui/Form1.h"
#include "ui/Form1TestAccess.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace formtest {

std::string ExeDir() { return ModuleDirectory(); }

namespace {
// Works depth first, because RemoveDirectoryW removes only an empty folder. Skipping "." and ".."
// keeps the recursion from going round in the same folder or climbing to the parent.
void RemoveTree(const std::wstring& Path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((Path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = Path + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // DeleteFileW refuses a read-only file, and tests may create files with any attributes, so
        // these are reset first.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &data));
    // The search handle keeps the folder in use, so it is closed before the folder itself is
    // removed.
    FindClose(find);
  }
  RemoveDirectoryW(Path.c_str());
}
// Starts a Unix program (Wine runs Unix executables named by their path);
// it cannot be waited for through a handle.
bool RunUnix(std::string CommandLine) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  // Either handle may be null for a Unix program, hence the checks. A true result says only that
  // the program was started, so callers watch for a file to appear or vanish.
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  return true;
}
}  // namespace

TempDir::TempDir() {
  static int counter = 0;
  CreateDirectoryA("Z:\\tmp", nullptr);
  for (;;) {
    // Process ids repeat across Wine prefixes, which share Z:\tmp: the time
    // keeps a name that one prefix's test removed from being made again by
    // another's (a test that lists its removed folder would find it back).
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "Z:\\tmp\\tolvane-form1-%lu-%d-%llx", GetCurrentProcessId(), ++counter,
                  static_cast<unsigned long long>(now.QuadPart));
    // Creation fails when the name is taken, so success means that the folder is new and belongs
    // to this object. Otherwise the next round tries another counter and time.
    if (CreateDirectoryA(name, nullptr)) {
      path_ = name;
      return;
    }
  }
}

TempDir::~TempDir() {
  // From the Unix side first: a big folder costs a scan per deleted name.
  if (RunUnix("/bin/rm -rf \"" + UnixPath() + "\"")) {
    // rm runs on its own with no handle to wait for, so the folder's disappearance is polled for
    // up to about 10 seconds. Whatever is left then goes through RemoveTree.
    for (int i = 0; i < 1000 && GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  }
  if (GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES) RemoveTree(Widen(path_));
}

// Drops the drive letter and colon and turns the slashes: "Z:\tmp\a" becomes "/tmp/a". This relies
// on path_ lying on Z:, which Wine maps to the Unix root.
std::string TempDir::UnixPath() const {
  std::string unix = path_.substr(2);
  for (char& c : unix)
    if (c == '\\') c = '/';
  return unix;
}

// The marker is the last argument of touch, so once it shows, the named file has had its turn. It
// lies beside the folder, not in it, so a listing of the folder never includes it. Name stands
// inside single quotes within a double-quoted script and so must contain neither kind of quote.
void TempDir::TouchFromUnix(const std::string& Name) const {
  const std::string marker = path_ + ".touched";
  if (RunUnix("/bin/sh -c \"touch '" + UnixPath() + "/" + Name + "' '" + UnixPath() + ".touched'\"")) {
    for (int i = 0; i < 3000 && GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  }
  if (!DeleteFileA(marker.c_str())) ADD_FAILURE() << "cannot make " << Name << " from the Unix side";
}

void TempDir::Touch(const std::string& Name, DWORD Attributes) const { Write(Name, std::string(), Attributes); }

// CREATE_ALWAYS replaces an existing file's content, and empty Bytes leave a file of length zero.
// If the file cannot be created the call returns without reporting it.
void TempDir::Write(const std::string& Name, const std::string& Bytes, DWORD Attributes) const {
  HANDLE h = CreateFileW(Widen(File(Name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, Attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (!Bytes.empty()) WriteFile(h, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr);
  CloseHandle(h);
}

bool TempDir::Exists(const std::string& Name) const {
  return GetFileAttributesW(Widen(File(Name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void TempDir::Remove(const std::string& Name) const { DeleteFileW(Widen(File(Name)).c_str()); }

// The script's outcome comes back as one of two marker files beside the folder: ".done" if cd and
// Script both succeed, ".failed" otherwise. Deleting both at the end readies the next call, and
// the deletion of ".done" doubles as the result, so a wait that runs out after about 30 seconds
// returns false.
bool TempDir::Shell(const std::string& Script) const {
  const std::string done = path_ + ".done", failed = path_ + ".failed";
  const std::string line = "/bin/sh -c \"cd '" + UnixPath() + "' && (" + Script + ") && touch '" + UnixPath() +
                           ".done' || touch '" + UnixPath() + ".failed'\"";
  if (!RunUnix(line)) return false;
  auto exists = [](const std::string& Path) { return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES; };
  for (int i = 0; i < 3000 && !exists(done) && !exists(failed); ++i) Sleep(10);
  DeleteFileA(failed.c_str());
  return DeleteFileA(done.c_str()) != FALSE;
}

// Names carry a five-digit number from zero: Count 3 with "a" and ".qb" gives a00000.qb to
// a00002.qb. One shell command makes them all. If that fails, the loop adds just the names still
// absent, since part of them may exist already.
void TempDir::Fill(const std::string& Prefix, const std::string& Suffix, int Count) const {
  if (Shell("seq -f '" + Prefix + "%05.0f" + Suffix + "' 0 " + std::to_string(Count - 1) + " | xargs touch")) return;
  for (int i = 0; i < Count; ++i) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%s%05d%s", Prefix.c_str(), i, Suffix.c_str());
    if (GetFileAttributesA(File(name).c_str()) == INVALID_FILE_ATTRIBUTES) Touch(name);
  }
}

// The initialiser list saves the old directory before the body changes it. FormFixture resets this
// object before its TempDir is destroyed, so the process has left the folder by the time it is
// removed.
CurrentDir::CurrentDir(const std::string& Path) : previous_(CurrentDirectory()) {
  SetCurrentDirectoryW(Widen(Path).c_str());
}

CurrentDir::~CurrentDir() { SetCurrentDirectoryW(Widen(previous_).c_str()); }

void Pump(Form1* Form) {
  // While a tool floods the log the queue is never empty (each tick outlasts
  // the pipe's period), so a round ends after a while for its caller to look.
  const DWORD start = GetTickCount();
  MSG msg;
  // The unsigned subtraction stays right when the tick count wraps round to zero.
  while (GetTickCount() - start < 250 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A quit message is dropped, so a window that ends its loop does not end the test's pumping.
    if (msg.message == WM_QUIT) continue;
    // The form sees each message first, as in a program's own loop; true means that it has used
    // the message up, and dispatching it again would handle it twice.
    if (Form && Form->PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void PressKey(Form1* Form, HWND Target, UINT Key, int Held) {
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE pressed[256];
  std::copy(keys, keys + 256, pressed);
  pressed[VK_SHIFT] = pressed[VK_CONTROL] = 0;
  if (Held) pressed[Held] = 0x80;
  SetKeyboardState(pressed);
  PostMessageW(Target, WM_KEYDOWN, Key, 1);
  Settle(Form);
  SetKeyboardState(keys);
}

// Builds a command of hex chunks with pauses between them: the parts "A\n" and "B" with a gap of
// 50 give "hex 410A sleep 50 hex 42".
std::string Writes(const std::vector<std::string>& Parts, int GapMs) {
  std::string words;
  for (const std::string& part : Parts) {
    if (!words.empty()) words += " sleep " + std::to_string(GapMs) + " ";
    words += "hex ";
    // The unsigned type matters: a negative char would widen to eight hex digits and be cut off by
    // the three-byte buffer.
    for (unsigned char c : part) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", c);
      words += hex;
    }
  }
  return words;
}

// Posts one WM_CHAR per UTF-16 unit, so a character beyond the basic plane arrives as two
// messages. Nothing is typed until the caller pumps.
void TypeText(HWND Target, const std::string& Text) {
  for (const wchar_t c : Widen(Text)) PostMessageW(Target, WM_CHAR, c, 1);
}

// The condition is never met, so PumpUntil runs to its time limit.
void PumpFor(Form1* Form, int Ms) {
  PumpUntil(
      Form, [] { return false; }, Ms);
}

namespace {
// The settle mark's window: counts the marks that reached it, whichever loop
// dispatched them (this thread's pump, a tick's pass, a box's own loop).
constexpr UINT kSettleMark = WM_APP + 0x3A1;
LRESULT CALLBACK SettleMarkProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message != kSettleMark) return DefWindowProcW(Hwnd, Message, WParam, LParam);
  SetWindowLongPtrW(Hwnd, GWLP_USERDATA, GetWindowLongPtrW(Hwnd, GWLP_USERDATA) + 1);
  return 0;
}

bool SettleMarks(Form1* Form, int TimeoutMs, bool LogShown) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = SettleMarkProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"TolvaneTestSettleMark";
  RegisterClassW(&cls);  // fails harmlessly from the second call on
  HWND mark = CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
  if (!mark) {
    ADD_FAILURE() << "no settle mark window (" << GetLastError() << ")";
    return false;
  }
  // Two rounds: the first mark comes back behind what was posted; work the
  // window put off meanwhile runs on the loop's next message outside a tick,
  // which the second mark is (or comes behind). The log's box catches up
  // from a timer: what was logged meanwhile is shown too.
  bool back = true;
  for (LONG_PTR round = 1; back && round <= 2; ++round) {
    PostMessageW(mark, kSettleMark, 0, 0);
    back = PumpUntil(
        Form,
        [&] {
          return GetWindowLongPtrW(mark, GWLP_USERDATA) >= round && (round == 1 || !LogShown || !Form || Form1TestAccess::LogShown(*Form));
        },
        TimeoutMs);
  }
  DestroyWindow(mark);
  if (!back) ADD_FAILURE() << "the thread did not settle (a posted message back, the log shown) within " << TimeoutMs << " ms";
  return back;
}
}  // namespace

bool Settle(Form1* Form, int TimeoutMs) { return SettleMarks(Form, TimeoutMs, true); }
bool SettleQueue(Form1* Form, int TimeoutMs) { return SettleMarks(Form, TimeoutMs, false); }

// Pumps and tests Done before looking at the clock, so even a limit of 0 gives one full round. As
// a round may last 250 ms or more, the limit can be overrun by that much.
bool PumpUntil(Form1* Form, const std::function<bool()>& Done, int TimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    Pump(Form);
    if (Done()) return true;
    if (static_cast<int>(GetTickCount() - start) >= TimeoutMs) return false;
    // Wakes at once for a new message, and after 10 ms in any case, so that a change made by
    // another thread or process is noticed too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

MessageBoxWatcher::MessageBoxWatcher() : MessageBoxWatcher(GetCurrentProcessId()) {}
// The thread starts within the initialiser list, so the members that Run reads have to be declared
// before thread_ in the class.
MessageBoxWatcher::MessageBoxWatcher(DWORD Pid) : pid_(Pid), thread_([this] { Run(); }) {}

// Run looks at stop_ once per round, so the join may wait for a box being answered. The join is
// required: destroying a joinable std::thread terminates the program.
MessageBoxWatcher::~MessageBoxWatcher() {
  stop_ = true;
  thread_.join();
}

// Returns a copy made under the lock, since Run may append while the caller reads.
std::vector<SeenBox> MessageBoxWatcher::Seen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

namespace {
struct BoxSearch {
  DWORD Pid;
  HWND Found = nullptr;
};

// Returning FALSE stops the enumeration at the first match. "#32770" is the system's class for
// dialogs, which message boxes share with others.
BOOL CALLBACK FindBox(HWND Hwnd, LPARAM LParam) {
  auto* search = reinterpret_cast<BoxSearch*>(LParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(Hwnd, &pid);
  char cls[64] = {};
  GetClassNameA(Hwnd, cls, sizeof cls);
  // A message box shows its text in its static 0xFFFF and has no edit field;
  // other dialogs (the folder picker, Save Log As) are left to their tests.
  if (pid == search->Pid && std::string(cls) == "#32770" && IsWindowVisible(Hwnd) && GetDlgItem(Hwnd, 0xFFFF) &&
      !FindWindowExW(Hwnd, nullptr, L"Edit", nullptr)) {
    search->Found = Hwnd;
    return FALSE;
  }
  return TRUE;
}

// Gathers one child per call and returns TRUE to go on to the next. Texts of several static
// controls are joined without a separator.
BOOL CALLBACK ReadBoxChild(HWND Hwnd, LPARAM LParam) {
  auto* box = reinterpret_cast<SeenBox*>(LParam);
  if (!IsWindowVisible(Hwnd)) return TRUE;
  char cls[64] = {};
  GetClassNameA(Hwnd, cls, sizeof cls);
  const std::string kind = cls;
  const LONG style = GetWindowLongA(Hwnd, GWL_STYLE);
  if (_stricmp(kind.c_str(), "Button") == 0) {
    box->Buttons.push_back(WindowText(Hwnd));
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) box->DefaultButton = WindowText(Hwnd);
  } else if (_stricmp(kind.c_str(), "Static") == 0) {
    if ((style & SS_TYPEMASK) == SS_ICON) {
      if (SendMessageA(Hwnd, STM_GETICON, 0, 0)) box->HasIcon = true;
    } else if (!WindowText(Hwnd).empty()) {
      box->Text += WindowText(Hwnd);
    }
  }
  return TRUE;
}
}  // namespace

void MessageBoxWatcher::Run() {
  while (!stop_) {
    if (paused_) {
      Sleep(20);
      continue;
    }
    BoxSearch search{pid_};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.Found) {
      WaitDialogReady(search.Found);
      SeenBox box;
      box.Title = WindowText(search.Found);
      EnumChildWindows(search.Found, ReadBoxChild, reinterpret_cast<LPARAM>(&box));
      HWND owner = GetWindow(search.Found, GW_OWNER);
      char ownerClass[64] = {};
      if (owner) GetClassNameA(owner, ownerClass, sizeof ownerClass);
      box.OwnerIsForm = std::string(ownerClass) == "TolvaneForm1";
      box.OwnerDisabled = owner && !IsWindowEnabled(owner);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(box);
      }
      PostMessageA(search.Found, WM_COMMAND, MAKEWPARAM(answer_.load(), BN_CLICKED), 0);
      for (int i = 0; i < 200 && IsWindow(search.Found) && IsWindowVisible(search.Found); ++i) Sleep(10);
    }
    Sleep(20);
  }
}

// Builds the block of a file drop: a DROPFILES header, then the wide paths, each ended by a null,
// and one more null to end the list. "a" and "bc" take 6 characters, 12 bytes. The caller owns the
// memory; the result is null if allocation fails.
HGLOBAL DropBlock(const std::vector<std::string>& Paths) {
  std::wstring list;
  for (const std::string& path : Paths) list += Widen(path) + L'\0';
  list += L'\0';
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  if (!memory) return nullptr;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(drop + 1, list.data(), list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

std::string WindowText(HWND Hwnd) {
  const int length = GetWindowTextLengthW(Hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // GetWindowTextLengthW may give more than the real length, so the string is cut to the count
  // actually copied.
  text.resize(static_cast<std::size_t>(GetWindowTextW(Hwnd, text.data(), length + 1)));
  return Narrow(text);
}

// Keeps the list's own order, so an index here fits ClickListItem and DoubleClickListItem.
std::vector<std::string> ListItems(HWND List) {
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageW(List, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(List, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(List, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
    items.push_back(Narrow(text));
  }
  return items;
}

std::vector<std::string> Sorted(std::vector<std::string> Items) {
  std::sort(Items.begin(), Items.end());
  return Items;
}

std::string StatusText(HWND StatusBar) {
  // In simple mode part 0 answers with the simple text.
  const LRESULT info = SendMessageW(StatusBar, SB_GETTEXTLENGTHW, 0, 0);
  // The low word holds the length and the high word the drawing type. The extra character makes
  // room for the terminating null that SB_GETTEXTW writes.
  std::wstring text(LOWORD(info) + 1, L'\0');
  SendMessageW(StatusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(info));
  return Narrow(text);
}

std::string LogText(HWND RichEdit) { return Narrow(RichEditText(RichEdit)); }

// Reads the colour by selecting the one character at Position, so the control's selection is
// changed afterwards. CLR_DEFAULT stands for the automatic colour, where crTextColor has no
// meaning.
COLORREF LogColourAt(HWND RichEdit, LONG Position) {
  CHARRANGE range{Position, Position + 1};
  SendMessageA(RichEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2A format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  SendMessageA(RichEdit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  if (format.dwEffects & CFE_AUTOCOLOR) return CLR_DEFAULT;
  return format.crTextColor;
}

bool LogUnderlinedAt(HWND RichEdit, LONG Position) {
  CHARRANGE keep{}, one{Position, Position + 1};
  SendMessageW(RichEdit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  SendMessageW(RichEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  SendMessageW(RichEdit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageW(RichEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  return (format.dwMask & CFM_UNDERLINE) && (format.dwEffects & CFE_UNDERLINE);
}

namespace {
int CALLBACK FaceSeen(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Seen) {
  *reinterpret_cast<bool*>(Seen) = true;
  // One call proves that the face exists; returning 0 ends the enumeration.
  return 0;
}
}  // namespace

// Returns an empty string when all is well, or else the first problem found. Asking for the log's
// face and reading back what GDI selected reveals a substitution, as the font mapper supplies
// another font for a missing face without an error.
std::string LogFontProblem(HWND RichEdit, HFONT Other) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  SendMessageW(RichEdit, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  const std::string face = Narrow(format.szFaceName);
  HDC dc = GetDC(nullptr);
  LOGFONTW consolas{};
  consolas.lfCharSet = DEFAULT_CHARSET;
  wcscpy(consolas.lfFaceName, L"Consolas");
  bool hasConsolas = false;
  EnumFontFamiliesExW(dc, &consolas, FaceSeen, reinterpret_cast<LPARAM>(&hasConsolas), 0);
  LOGFONTW asked{};
  asked.lfHeight = -12;
  asked.lfCharSet = DEFAULT_CHARSET;
  wcscpy(asked.lfFaceName, format.szFaceName);
  HFONT font = CreateFontIndirectW(&asked);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  wchar_t got[LF_FACESIZE] = L"";
  GetTextFaceW(dc, LF_FACESIZE, got);
  // A font cannot be deleted while it is selected into a device context, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);

  LOGFONTW other{};
  GetObjectW(Other, sizeof other, &other);
  // The box keeps its heights in twips of its own device, which stays at the
  // DPI it was made for when the window moves to another scale; what counts
  // is the height in pixels, the same as the other text's.
  HDC boxDc = GetDC(RichEdit);
  const int boxDpi = GetDeviceCaps(boxDc, LOGPIXELSY);
  ReleaseDC(RichEdit, boxDc);
  // There are 1440 twips to an inch: a text height of 16 pixels is 240 twips at 96 DPI, and 160 at
  // 144 DPI. A negative lfHeight is a character height, so its sign is dropped.
  const LONG want = MulDiv(other.lfHeight < 0 ? -other.lfHeight : other.lfHeight, 1440, boxDpi > 0 ? boxDpi : 96);
  if (hasConsolas && face != "Consolas") return "the system has Consolas, the log uses " + face;
  if (Narrow(got) != face) return "the log's face " + face + " is not on the system";
  if (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) return face + " is not fixed-pitch";  // (the bit means variable)
  // 15 twips are one pixel at 96 DPI, which leaves room for rounding.
  if (format.yHeight < want - 15 || format.yHeight > want + 15)
    return "height " + std::to_string(format.yHeight) + " twips, the other text's " + std::to_string(want);
  return "";
}

RECT MoveToDpi(Form1& Form, int Dpi) {
  RECT window;
  GetWindowRect(Form.Hwnd(), &window);
  SIZE size{MulDiv(window.right - window.left, Dpi, Form.Dpi()), MulDiv(window.bottom - window.top, Dpi, Form.Dpi())};
  SendMessageW(Form.Hwnd(), WM_GETDPISCALEDSIZE, static_cast<WPARAM>(Dpi), reinterpret_cast<LPARAM>(&size));
  RECT suggested{window.left, window.top, window.left + size.cx, window.top + size.cy};
  SendMessageW(Form.Hwnd(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&suggested));
  Settle(&Form);
  return suggested;
}

void PressRealKey(WORD Key, bool Shift) {
  std::vector<INPUT> keys;
  auto key = [&keys](WORD Vk, bool Up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = Vk;
    input.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(input);
  };
  if (Shift) key(VK_SHIFT, false);
  key(Key, false);
  key(Key, true);
  if (Shift) key(VK_SHIFT, true);
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

namespace {
// The releases of one key taken from the hooked thread's queue (a hook has
// no word of its own: one key watched at a time).
struct KeyReleases {
  std::atomic<WORD> Key{0};
  std::atomic<int> Taken{0};
};
KeyReleases& Releases() {
  static KeyReleases releases;
  return releases;
}
LRESULT CALLBACK CountKeyRelease(int Code, WPARAM WParam, LPARAM LParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(LParam);
  if (Code == HC_ACTION && WParam == PM_REMOVE && msg->message == WM_KEYUP && msg->wParam == Releases().Key)
    ++Releases().Taken;
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}
}  // namespace

bool PressRealKeyHandled(HWND Window, WORD Key, bool Shift, int TimeoutMs) {
  Releases().Key = Key;
  Releases().Taken = 0;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, CountKeyRelease, nullptr, GetWindowThreadProcessId(Window, nullptr));
  if (!hook) return false;
  PressRealKey(Key, Shift);
  const bool taken = PollUntil([] { return Releases().Taken > 0; }, TimeoutMs);
  UnhookWindowsHookEx(hook);
  Releases().Key = 0;
  return taken;
}

bool PollUntil(const std::function<bool()>& Done, int TimeoutMs) {
  for (int waited = 0; waited < TimeoutMs; waited += 20) {
    if (Done()) return true;
    Sleep(20);
  }
  return Done();
}

bool WaitDialogReady(HWND Dialog, int TimeoutMs) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(Dialog, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(TimeoutMs), &result) != 0;
}

RECT RectInParent(HWND Hwnd) {
  RECT rect;
  GetWindowRect(Hwnd, &rect);
  // Converts the rectangle as two points, its corners, from screen to the parent's client
  // coordinates.
  MapWindowPoints(nullptr, GetParent(Hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Point is in Hwnd's client coordinates. The messages are sent, not posted, so their handlers have
// run when this returns.
void ClickAt(HWND Hwnd, POINT Point) {
  const LPARAM at = MAKELPARAM(Point.x, Point.y);
  SendMessageA(Hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(Hwnd, WM_LBUTTONUP, 0, at);
}

void ClickTab(HWND TabStrip, int Index) {
  RECT item{};
  SendMessageA(TabStrip, TCM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
  ClickAt(TabStrip, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

void ClickListItem(HWND List, int Index) {
  // Scrolls the item into view first, as the rectangle of an item outside the view would put the
  // click outside the list.
  SendMessageA(List, LB_SETTOPINDEX, static_cast<WPARAM>(Index), 0);
  RECT item{};
  SendMessageA(List, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
  ClickAt(List, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

// Follows the order in which Windows delivers a double click: down, up, double-click, up.
void DoubleClickAt(HWND Hwnd, POINT Point) {
  ClickAt(Hwnd, Point);
  const LPARAM at = MAKELPARAM(Point.x, Point.y);
  SendMessageA(Hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageA(Hwnd, WM_LBUTTONUP, 0, at);
}

void DoubleClickListItem(HWND List, int Index) {
  SendMessageA(List, LB_SETTOPINDEX, static_cast<WPARAM>(Index), 0);
  RECT item{};
  SendMessageA(List, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
  DoubleClickAt(List, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

// Turns line ends into the single CR that separates paragraphs in the log: "a\r\r\nb\nc" becomes
// "a\rb\rc", as a run of CRs before an LF counts as one line end.
std::string AsLogParagraphs(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r') {
      const std::size_t lf = Text.find_first_not_of('\r', i);
      EXPECT_TRUE(lf < Text.size() && Text[lf] == '\n') << "a lone CR at " << i;
      i = lf;
      out += '\r';
    } else if (Text[i] == '\n') {
      out += '\r';
    } else {
      out += Text[i];
    }
  }
  return out;
}

bool SaveLogAs(Form1& Form, const std::string& Path, SaveProposal* Proposed) {
  return AnswerFileDialog(Form, "Save Log As", menu::saveLog, Path, nullptr, Proposed);
}

// Returns the first visible top-level window of process Pid that Match accepts, or null. The
// callback cannot capture, so its state travels through LPARAM; holding Match by reference is fine
// because EnumWindows finishes before this returns.
HWND FindShown(DWORD Pid, const std::function<bool(HWND)>& Match) {
  struct Search {
    DWORD Pid;
    const std::function<bool(HWND)>& Match;
    HWND Found;
  } search{Pid, Match, nullptr};
  EnumWindows(
      [](HWND Hwnd, LPARAM LParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(LParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(Hwnd, &owner);
        if (owner != s->Pid || !IsWindowVisible(Hwnd) || !s->Match(Hwnd)) return TRUE;
        s->Found = Hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

bool AnswerFileDialog(Form1& Form, const std::string& Title, int Command, const std::string& Path, HWND From,
                      SaveProposal* Proposed) {
  std::atomic<bool> answered{false};
  const DWORD pid = GetCurrentProcessId();
  std::thread answer([&] {
    for (int i = 0; i < 1000 && !answered; ++i) {
      Sleep(20);
      HWND found = FindShown(pid, [&](HWND Hwnd) { return WindowText(Hwnd) == Title; });
      if (!found) continue;
      if (!WaitDialogReady(found)) continue;
      if (Proposed) {
        wchar_t text[MAX_PATH * 2] = L"";
        GetDlgItemTextW(found, 0x47C, text, MAX_PATH * 2);
        Proposed->Name = Narrow(text);
        text[0] = L'\0';
        SendMessageW(found, CDM_GETFOLDERPATH, MAX_PATH * 2, reinterpret_cast<LPARAM>(text));
        Proposed->Folder = Narrow(text);
      }
      SetDlgItemTextW(found, 0x47C, Widen(Path).c_str());  // the file name box (cmb13)
      PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      answered = true;
    }
  });
  // Returns once the dialog is answered and the command done.
  SendMessageW(Form.Hwnd(), WM_COMMAND, MAKEWPARAM(Command, BN_CLICKED), reinterpret_cast<LPARAM>(From));
  const bool seen = answered;
  answered = true;
  answer.join();
  return seen;
}

// The quotes keep a path with spaces together as the program's name. The caller owns the returned
// process handle; a failed start records a test failure and returns an empty one.
UniqueHandle StartProgram(const std::string& Exe, const std::string& Arguments, const std::string& Dir, DWORD* Id) {
  std::wstring line = L"\"" + Widen(Exe) + L"\"" + (Arguments.empty() ? L"" : L" " + Widen(Arguments));
  const std::wstring dir = Widen(Dir);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, Dir.empty() ? nullptr : dir.c_str(),
                      &si, &pi)) {
    ADD_FAILURE() << "cannot start " << Exe << " (" << GetLastError() << ")";
    return UniqueHandle();
  }
  CloseHandle(pi.hThread);
  if (Id) *Id = pi.dwProcessId;
  return UniqueHandle(pi.hProcess);
}

HWND FindShownWindow(DWORD Pid, const char* Class) {
  return FindShown(Pid, [&](HWND Hwnd) {
    char cls[64] = {};
    GetClassNameA(Hwnd, cls, sizeof cls);
    return std::string(cls) == Class;
  });
}

// Polls every 100 ms and returns null if the window has not shown within TimeoutMs.
HWND WaitForForm(DWORD Id, int TimeoutMs) {
  HWND found = nullptr;
  for (int waited = 0; !found && waited < TimeoutMs; waited += 100) {
    found = FindShownWindow(Id, "TolvaneForm1");
    if (!found) Sleep(100);
  }
  return found;
}

// Returns standard output and error together, in the order written to one shared pipe. The result
// is empty when the program cannot start, and ExitCode is then left untouched.
std::string RunAndCapture(const std::string& CommandLine, const std::string& Dir, DWORD* ExitCode) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return {};
  // The child is to inherit the write end only, so the read end is taken out of inheritance.
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring line = Widen(CommandLine);
  const std::wstring dir = Widen(Dir);
  const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                 Dir.empty() ? nullptr : dir.c_str(), &si, &pi);
  // The read loop ends only when every write handle is closed, so this process's own copy has to
  // go before reading.
  CloseHandle(write);
  std::string out;
  if (ok) {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    // Waiting comes after reading: a child that has filled the pipe would block for ever if nobody
    // emptied it.
    WaitForSingleObject(pi.hProcess, INFINITE);
    if (ExitCode) GetExitCodeProcess(pi.hProcess, ExitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(read);
  return out;
}

std::vector<DWORD> ChildProcesses(DWORD ParentId, const std::string& Name) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ParentProcessID == ParentId && (Name.empty() || _stricmp(entry.szExeFile, Name.c_str()) == 0))
      ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

bool SettleChildren(Form1* Form, int TimeoutMs) {
  if (!Settle(Form)) return false;
  // Wine starts the desktop (explorer.exe) from the first program that
  // shows a window; it stays for the prefix's life.
  const std::vector<DWORD> desktop = ChildProcesses(GetCurrentProcessId(), "explorer.exe");
  std::vector<DWORD> running;
  auto started = [&] {
    running = ChildProcesses(GetCurrentProcessId(), "");
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [&](DWORD Id) { return std::count(desktop.begin(), desktop.end(), Id) != 0; }),
                  running.end());
    return running.empty();
  };
  if (PumpUntil(Form, started, TimeoutMs)) return true;
  std::string names;
  for (DWORD id : running) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    wchar_t path[MAX_PATH] = L"?";
    DWORD size = MAX_PATH;
    if (process) QueryFullProcessImageNameW(process.get(), 0, path, &size);
    names += " " + Narrow(path);
  }
  ADD_FAILURE() << "programs this process started still run after " << TimeoutMs << " ms:" << names;
  return false;
}

// Sharing for writing allows reading a file that another process still holds open for output. A
// file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& Path) {
  const UniqueHandle file(CreateFileW(Widen(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

std::vector<std::string> EditorStubRecords(const std::string& RecordFile) {
  std::vector<std::string> lines;
  const std::string bytes = ReadFileBytes(RecordFile);
  for (std::size_t at = 0, end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(bytes.substr(at, end - at));
  return lines;
}

}  // namespace formtest

}  // namespace tolvane
