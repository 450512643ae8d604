// Form1: window creation, the control table, the parts' wiring, message
// routing and keyboard use.
#include "Form1.h"

#include <commctrl.h>
#include <richedit.h>

#include <iterator>
#include <vector>

#include "ControlIds.h"
#include "FormFonts.h"
#include "FormControls.h"
#include "FormLayout.h"
#include "FormText.h"
#include "OpenTarget.h"
#include "SystemFunction.h"
#include "SystemPaths.h"
#include "WinDpi.h"
#include "WinText.h"

const char* const Form1::kTitle = "Tolvane";

namespace {

const wchar_t kFormClass[] = L"TolvaneForm1";
const wchar_t kFrameClass[] = L"TolvaneFrame";

// Items that fit into Combo1's drop-down before it scrolls.
constexpr int kComboDropItems = 8;

// A fixed-size window: no sizing border, no maximise box. It takes dropped
// folders and files (the style DragAcceptFiles sets, without loading shell32).
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

// The input controls in layout order: the order of Tab. Option1 and Option2
// are one stop, the selected one.
const int kTabOrder[] = {ctl::List1,    ctl::Option1, ctl::Option2, ctl::Command3, ctl::TabStrip1, ctl::Text4,
                         ctl::Command7, ctl::Combo1,  ctl::Text1,   ctl::Text2,    ctl::Command1,  ctl::Command6,
                         ctl::Text3,    ctl::Command2, ctl::Text5,  ctl::Command4, ctl::rtfOut};

// The menu commands' keys, shown in the menus after a tab.
const ACCEL kShortcuts[] = {
    {FVIRTKEY | FCONTROL, 'O', menu::openFolder},
    {FVIRTKEY | FCONTROL, 'S', menu::saveLog},
    {FVIRTKEY | FCONTROL, 'C', menu::copy},
    {FVIRTKEY | FCONTROL, 'A', menu::selectAll},
    {FVIRTKEY, VK_ESCAPE, menu::stop},
    {FVIRTKEY | FCONTROL | FSHIFT, 'D', menu::decompileAll},
    {FVIRTKEY | FCONTROL | FSHIFT, 'C', menu::compileAll},
};

bool InMenuLoop() {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  return GetGUIThreadInfo(GetCurrentThreadId(), &gui) && (gui.flags & GUI_INMENUMODE);
}

// Controls drawn on the window's own background with black text.
bool OnFormBackground(int Id) {
  return Id == ctl::Option1 || Id == ctl::Option2 || Id == ctl::Label6 || Id == ctl::Label7 || Id == ctl::Label8;
}

void RegisterClasses(HINSTANCE Instance, WNDPROC FormProc, WNDPROC FrameProc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = Instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DLIGHT + 1);
  wc.lpszClassName = kFormClass;
  wc.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
  RegisterClassExW(&wc);  // fails harmlessly when already registered

  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = kFrameClass;
  wc.hIcon = nullptr;
  RegisterClassExW(&wc);
}

HMODULE RichEditLibrary() {
  // Loaded for the life of the process; the class stays registered. From
  // System32 only, never a riched20.dll lying in the scripts folder.
  return SystemDll(L"riched20.dll");
}

// Where Entry's control goes at Dpi. A drop-down list's window is as tall as
// its open list; SetClosedComboHeight gives the closed box the table's height.
PixelRect WindowRectOf(const ControlEntry& Entry, int Dpi) {
  PixelRect r = ToPixels(Entry, Dpi);
  if (Entry.Kind == ControlKind::DropDownList) r.Height *= kComboDropItems + 1;
  return r;
}

// A drop-down list's height is that of its open list; the closed box takes
// its height from the selection field, set here to the wanted pixels.
void SetClosedComboHeight(HWND Combo, int Pixels) {
  // The box is its selection field plus a border; the field's height as
  // read back need not be the value that was set, so the border is measured.
  auto height = [Combo] {
    RECT rect;
    GetWindowRect(Combo, &rect);
    return static_cast<int>(rect.bottom - rect.top);
  };
  LRESULT field = SendMessageW(Combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (field == CB_ERR) return;
  for (int attempt = 0; attempt < 3 && height() != Pixels; ++attempt) {
    SendMessageW(Combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    const int border = height() - static_cast<int>(field);
    if (Pixels - border < 1) return;
    field = Pixels - border;
    SendMessageW(Combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

}  // namespace

Form1::Form1() = default;

Form1::~Form1() {
  if (hwnd_) DestroyWindow(hwnd_);
  runner_.Close();
}

HWND Form1::Create(const Form1Options& Options) {
  if (hwnd_) return hwnd_;
  options_ = Options;
  settings_ = SettingsStore(options_.SettingsRoot);
  appName_ = options_.AppName.empty() ? ApplicationName(ModulePath()) : options_.AppName;

  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  RichEditLibrary();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterClasses(instance, StaticWindowProc, FrameProc);
  jobsAtOnce_.Attach(settings_, appName_, [this](unsigned Count) { runner_.JobsAtOnce(Count); });
  CreateMenus();
  logPanel_.Open(options_.LogBounds, {[this] { return JobRunning(); },
                                      [this](const std::string& Text, UINT Icon) { ShowMessage(Text, kTitle, Icon); },
                                      [this](const std::string& Note) { statusBar_.SetNote(Note); }});

  HWND hwnd = CreateWindowExW(kFormExStyle, kFormClass, Widen(kTitle).c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              200, 200, nullptr, menuBar_.get(), instance, this);
  if (!hwnd) return nullptr;
  menuBar_.release();  // the window destroys its menu
  deferred_.Attach(hwnd);

  dpi_ = WindowDpi(hwnd);
  const SIZE size = WindowSizeForDpi(dpi_);
  sizingItself_ = true;
  SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  sizingItself_ = false;
  FitClientArea();

  dialogFont_.reset(CreateDialogFont(dpi_));
  headingFont_.reset(CreateHeadingFont(dpi_));
  CreateControls();
  WireParts();

  if (!runner_.Open()) {
    DestroyWindow(hwnd);
    return nullptr;
  }

  // The folder of the program's argument becomes current before start-up,
  // which lists it and runs the tool there; its file is picked afterwards.
  std::string startProblem;
  const std::optional<OpenTarget> start = fileList_.EnterStartFolder(options_.OpenPath, startProblem);
  Form_Load();
  if (hwnd_) {
    ShowWindow(hwnd_, options_.ShowCommand);
    UpdateWindow(hwnd_);
  }
  if (hwnd_ && !startProblem.empty()) ShowMessage(startProblem, kTitle, 0);
  if (hwnd_ && start) fileList_.PickTarget(*start, false);
  return hwnd_;
}

void Form1::WireParts() {
  FileListPart::Wiring list;
  list.FolderLocked = [this] { return JobRunning(); };
  list.ShowMessage = [this](const std::string& Text) { ShowMessage(Text, kTitle, 0); };
  list.ShowFolder = [this](const std::string& Folder) {
    SetWindowTextW(hwnd_, Widen(FolderCaption(kTitle, Folder)).c_str());
  };
  list.ShowPage = [this](int Page) { pages_.SelectPage(Page); };
  list.ListRead = [this] { UpdateJobControls(); };
  list.ScriptPicked = [this](const std::string& File) { pages_.FillNameFields(File); };
  list.ArchivePicked = [this](const std::string& File) { pages_.SetArchive(File); };
  list.RunPageJob = [this] { pages_.RunPageJob(); };
  fileList_.Attach(hwnd_, std::move(list));

  JobPagesPart::Wiring pages;
  pages.SelectOption = [this](int Id) { fileList_.SelectOption(Id); };
  pages.CompileChosen = [this] { return fileList_.IsOptionSelected(ctl::Option2); };
  pages.PressJobButton = [this](int Id) { ClickJobButton(Id); };
  pages_.Attach(hwnd_, std::move(pages));
}

void Form1::CreateMenus() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, menu::openFolder, L"&Open Folder...\tCtrl+O");
  AppendMenuW(file, MF_STRING, menu::saveLog, L"&Save Log As...\tCtrl+S");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, menu::exit, L"E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, menu::copy, L"&Copy\tCtrl+C");
  AppendMenuW(edit, MF_STRING, menu::selectAll, L"Select &All\tCtrl+A");
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(edit, MF_STRING, menu::clearLog, L"Clea&r Log");
  HMENU job = CreatePopupMenu();
  AppendMenuW(job, MF_STRING | MF_GRAYED, menu::decompileAll, L"Decompile &All Listed\tCtrl+Shift+D");
  AppendMenuW(job, MF_STRING | MF_GRAYED, menu::compileAll, L"Compile A&ll Listed\tCtrl+Shift+C");
  AppendMenuW(job, MF_POPUP, reinterpret_cast<UINT_PTR>(jobsAtOnce_.CreateMenu()), L"Jobs at &once");
  AppendMenuW(job, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(job, MF_STRING | MF_GRAYED, menu::stop, L"&Stop\tEsc");  // while no job runs
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, menu::about, L"&About");
  menuBar_.reset(CreateMenu());
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(job), L"&Job");
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  shortcuts_.reset(CreateAcceleratorTableW(const_cast<ACCEL*>(kShortcuts), static_cast<int>(std::size(kShortcuts))));
}

void Form1::OnInitMenuPopup(HMENU Menu) {
  // Also sent before a shortcut's command, which a greyed item does not get.
  // The folder stays as it is while a job's child runs in it.
  EnableMenuItem(Menu, menu::openFolder, MF_BYCOMMAND | (JobRunning() ? MF_GRAYED : MF_ENABLED));
  logPanel_.UpdateMenu(Menu);
  UpdateBatchMenu(Menu);
  jobsAtOnce_.UpdateMenu(Menu);
}

HWND Form1::CreateControl(const ControlEntry& Entry) {
  HWND parent = Entry.ParentId == ctl::Form ? hwnd_ : Control(Entry.ParentId);
  const PixelRect r = WindowRectOf(Entry, dpi_);
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  const wchar_t* cls = L"STATIC";
  DWORD style = child;
  DWORD exStyle = 0;
  switch (Entry.Kind) {
    case ControlKind::Label:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::ListBox:
      cls = L"LISTBOX";
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::OptionButton:
      // Not an automatic radio button: the window decides when an option
      // becomes selected, so a click on the selected one runs nothing.
      cls = L"BUTTON";
      style |= BS_RADIOBUTTON | (Entry.Id == ctl::Option1 ? WS_GROUP | WS_TABSTOP : 0);
      break;
    case ControlKind::Button:
      cls = L"BUTTON";
      // A job button is its page's default button (Enter in the page's fields).
      style |= (ctl::IsJobButton(Entry.Id) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_MULTILINE | WS_TABSTOP | WS_GROUP;
      break;
    case ControlKind::TabStrip:
      cls = WC_TABCONTROLW;
      style |= WS_TABSTOP | WS_GROUP;
      break;
    case ControlKind::Frame:
      cls = kFrameClass;
      style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (Entry.Id == ctl::Frame3 ? WS_VISIBLE : 0);
      exStyle = WS_EX_CONTROLPARENT;
      break;
    case ControlKind::TextBox:
      cls = L"EDIT";
      style |= WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::DropDownList:
      cls = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST;
      break;
    case ControlKind::RichText:
      cls = RICHEDIT_CLASSW;
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_SAVESEL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::StatusBar:
      cls = STATUSCLASSNAMEW;
      style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
      break;
  }
  HWND hwnd =
      CreateWindowExW(exStyle, cls, Widen(Entry.Caption).c_str(), style, r.Left, r.Top, r.Width, r.Height, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(Entry.Id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return nullptr;
  PlaceControl(hwnd, Entry);

  switch (Entry.Kind) {
    case ControlKind::OptionButton:
      if (Entry.Id == ctl::Option1) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::RichText:
      logPanel_.Attach(hwnd_, hwnd, dialogFont_.get());
      break;
    case ControlKind::StatusBar:
      statusBar_.Attach(hwnd);
      break;
    default:
      break;
  }
  if (Entry.Id == ctl::Command2) EnableWindow(hwnd, FALSE);
  return hwnd;
}

void Form1::PlaceControl(HWND Hwnd, const ControlEntry& Entry) {
  const PixelRect r = WindowRectOf(Entry, dpi_);
  SetWindowPos(Hwnd, nullptr, r.Left, r.Top, r.Width, r.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (Entry.Id == ctl::rtfOut && logPanel_.Box() == Hwnd) {
    logPanel_.UseFontLike(dialogFont_.get());  // the log keeps its fixed-pitch face
  } else {
    HFONT font = Entry.Id == ctl::Label1 ? headingFont_.get() : dialogFont_.get();
    SendMessageW(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  // The closed box's height follows the font; the table's is kept.
  if (Entry.Kind == ControlKind::DropDownList) SetClosedComboHeight(Hwnd, ToPixels(Entry, dpi_).Height);
}

SIZE Form1::WindowSizeForDpi(int Dpi) const {
  RECT frame{0, 0, TwipsToPixels(kFormClientWidth, Dpi), TwipsToPixels(kFormClientHeight, Dpi)};
  AdjustWindowRectForDpi(frame, kFormStyle, true, kFormExStyle, Dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void Form1::FitClientArea() {
  // A menu bar that wraps takes more height than the frame metrics say, and a
  // rectangle suggested for another DPI may be a little off; the client area
  // is the layout's, in twips, at the window's DPI.
  sizingItself_ = true;
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT client, window;
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &window);
    const int wider = TwipsToPixels(kFormClientWidth, dpi_) - client.right;
    const int higher = TwipsToPixels(kFormClientHeight, dpi_) - client.bottom;
    fittedSize_ = {window.right - window.left + wider, window.bottom - window.top + higher};
    if (wider == 0 && higher == 0) break;
    SetWindowPos(hwnd_, nullptr, 0, 0, fittedSize_.cx, fittedSize_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  sizingItself_ = false;
}

// The window has a fixed size (no sizing border): a size it did not give
// itself is not taken. Wine's X11 driver, without a window manager and under
// load, now and then applied a stale size from the X server after the window
// had fitted itself (the window came up at its minimum, 112 x 27 pixels, in
// about one run of form1_tests in three on a loaded machine).
void Form1::KeepFittedSize(WINDOWPOS& Pos) const {
  // Minimising and restoring change the size with this flag (winuser.h
  // leaves SWP_STATECHANGED out; Windows and Wine set 0x8000).
  constexpr UINT kStateChanged = 0x8000;
  if (sizingItself_ || fittedSize_.cx <= 0 || (Pos.flags & (SWP_NOSIZE | kStateChanged)) || IsIconic(hwnd_)) return;
  Pos.cx = fittedSize_.cx;
  Pos.cy = fittedSize_.cy;
}

void Form1::OnDpiChanged(int Dpi, const RECT& Suggested) {
  // The window moved to a monitor of another scale (or the scale changed):
  // the suggested rectangle, then every control and font made again for the
  // new DPI from the layout table, as a start at that DPI makes them.
  dpi_ = Dpi;
  sizingItself_ = true;
  SetWindowPos(hwnd_, nullptr, Suggested.left, Suggested.top, Suggested.right - Suggested.left,
               Suggested.bottom - Suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  sizingItself_ = false;
  FitClientArea();
  // The old fonts are deleted only once no control uses them.
  const UniqueFont oldDialog(dialogFont_.release()), oldHeading(headingFont_.release());
  dialogFont_.reset(CreateDialogFont(dpi_));
  headingFont_.reset(CreateHeadingFont(dpi_));
  for (std::size_t i = 0; i < kFormLayoutCount; ++i)
    if (HWND control = Control(kFormLayout[i].Id)) PlaceControl(control, kFormLayout[i]);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form1::CreateControls() {
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) CreateControl(kFormLayout[i]);

  // The pages lie over the tab strip, the log over Label7.
  HWND tabs = Control(ctl::TabStrip1);
  for (int frame : {ctl::Frame3, ctl::Frame1, ctl::Frame2, ctl::Frame4}) {
    HWND above = GetWindow(tabs, GW_HWNDPREV);
    SetWindowPos(Control(frame), above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetWindowPos(Control(ctl::Label7), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND Form1::Control(int Id) const { return FormControl(hwnd_, Id); }

std::string Form1::GetText(int Id) const { return ControlText(Control(Id)); }

void Form1::SetText(int Id, const std::string& Text) { SetControlText(Control(Id), Text); }

// A message asked for inside a tick (a pipe event's handler: the list read
// again at a job's end may fail) shows once the tick has ended.
void Form1::ShowMessage(const std::string& Text, const char* Title, UINT Icon) {
  if (InTick()) {
    const std::string title = Title;
    deferred_.Add([this, Text, title, Icon] { ShowMessage(Text, title.c_str(), Icon); });
    return;
  }
  MessageBoxW(hwnd_, Widen(Text).c_str(), Widen(Title).c_str(), MB_OK | MB_APPLMODAL | Icon);
}

// A question that ends something: No is the default answer. Only the
// handlers of commands ask, and those never run inside a tick (WindowProc).
bool Form1::AskYesNo(const std::string& Text) {
  return MessageBoxW(hwnd_, Widen(Text).c_str(), Widen(kTitle).c_str(),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_APPLMODAL) == IDYES;
}

bool Form1::MoveFocus(bool Backwards) {
  std::vector<HWND> stops;
  for (int id : kTabOrder) {
    HWND hwnd = Control(id);
    if (!hwnd || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) continue;
    if ((id == ctl::Option1 || id == ctl::Option2) && !IsOptionSelected(id)) continue;
    stops.push_back(hwnd);
  }
  if (stops.empty()) return false;
  HWND focus = GetFocus();
  int current = -1;
  for (HWND w = focus; w && w != hwnd_ && current < 0; w = GetParent(w))
    for (std::size_t i = 0; i < stops.size(); ++i)
      if (stops[i] == w) current = static_cast<int>(i);
  const int count = static_cast<int>(stops.size());
  int next;
  if (current < 0)
    next = Backwards ? count - 1 : 0;
  else
    next = (current + (Backwards ? count - 1 : 1)) % count;
  HWND target = stops[static_cast<std::size_t>(next)];
  SetFocus(target);
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
  return true;
}

// Esc first closes what is open: a dropped list, a menu. Only then is it Stop.
bool Form1::EscapeStopsTheJob() const {
  return !SendMessageW(Control(ctl::Combo1), CB_GETDROPPEDSTATE, 0, 0) && !InMenuLoop();
}

bool Form1::PreTranslateMessage(MSG& Msg) {
  if (!hwnd_ || (Msg.hwnd != hwnd_ && !IsChild(hwnd_, Msg.hwnd))) return false;
  const bool escape = (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) && Msg.wParam == VK_ESCAPE;
  if (shortcuts_ && (!escape || EscapeStopsTheJob()) && TranslateAcceleratorW(hwnd_, shortcuts_.get(), &Msg))
    return true;
  if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_RETURN &&
      !SendMessageW(Control(ctl::Combo1), CB_GETDROPPEDSTATE, 0, 0)) {
    if (const int button = pages_.DefaultButtonOf(Msg.hwnd)) {
      ClickJobButton(button);
      return true;
    }
    if (Msg.hwnd == Control(ctl::List1)) {  // as a double-click on the entry
      fileList_.OnListDoubleClicked();
      return true;
    }
  }
  if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_TAB) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (GetKeyState(VK_CONTROL) < 0) {
      pages_.SelectPage((pages_.SelectedPage() - 1 + (shift ? 3 : 1)) % 4 + 1);
    } else {
      MoveFocus(shift);
    }
    return true;
  }
  // Arrows within the option group, mnemonics, and Alt keys for the menus
  // (messages it does not take are dispatched by it as usual).
  return IsDialogMessageW(hwnd_, &Msg) != FALSE;
}

// The pass over pending messages inside a tick filters as the program's loop
// does. It only runs while no box of the window's is open (MayInterrupt).
bool Form1::FilterMessage(MSG& Msg) { return PreTranslateMessage(Msg); }

// A box or dialog the window opened disables it for as long as it is open;
// its own loop then reads the keyboard and mouse.
bool Form1::MayInterrupt() { return hwnd_ && IsWindowEnabled(hwnd_); }

bool Form1::InTick() const { return runner_.Ticking(); }

// Every handler that can open a box or a dialog (Save As, the folder picker,
// About, the questions, the busy, refusal and error messages) is reached
// through a command, a tab change, a drop or a close, so those are put off
// as a whole while a tick runs. Putting off the one door is simpler and
// surer than guarding each box, and a command waits at most for the rest of
// the tick. Typing, focus moves and the controls' own input still run in the
// tick's pass.
bool Form1::PutOffFromTick(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (!InTick()) return false;
  deferred_.Add([this, Message, WParam, LParam] { WindowProc(Message, WParam, LParam); });
  return true;
}

LRESULT Form1::OnCommand(int Id, int Code, HWND From) {
  if (!From) {  // menu, or its shortcut
    if (Id == menu::openFolder) fileList_.OnOpenFolderClicked();
    if (Id == menu::exit) OnExitClicked();
    if (Id == menu::about) OnAboutClicked();
    if (Id == menu::stop) OnStopClicked();
    if (Id == menu::saveLog) logPanel_.OnSaveLogClicked();
    if (Id == menu::copy) logPanel_.OnCopyClicked();
    if (Id == menu::selectAll) logPanel_.OnSelectAllClicked();
    if (Id == menu::clearLog) logPanel_.OnClearLogClicked();
    if (Id == menu::decompileAll) OnDecompileAllClicked();
    if (Id == menu::compileAll) OnCompileAllClicked();
    jobsAtOnce_.OnJobsAtOnceClicked(Id);
    return 0;
  }
  switch (Id) {
    case ctl::List1:
      if (Code == LBN_SELCHANGE) fileList_.OnListClicked();
      if (Code == LBN_DBLCLK) fileList_.OnListDoubleClicked();
      break;
    case ctl::Option1:
    case ctl::Option2:
      if (Code == BN_CLICKED) fileList_.SelectOption(Id);
      break;
    case ctl::Text1:
      if (Code == EN_CHANGE) pages_.OnQbNameChanged();
      break;
    case ctl::Text2:
      if (Code == EN_CHANGE) pages_.OnTxtNameChanged();
      break;
    case ctl::Command1:
      if (Code == BN_CLICKED) OnDecompileClicked();
      break;
    case ctl::Command2:
      if (Code == BN_CLICKED) OnCompileClicked();
      break;
    case ctl::Command3:
      if (Code == BN_CLICKED) fileList_.OnRefreshClicked();
      break;
    case ctl::Command4:
      if (Code == BN_CLICKED) OnUnpackClicked();
      break;
    case ctl::Command6:
      if (Code == BN_CLICKED) OnKillClicked();
      break;
    case ctl::Command7:
      if (Code == BN_CLICKED) OnBrowseClicked();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT Form1::OnNotify(const NMHDR& Header) {
  if (Header.idFrom == static_cast<UINT_PTR>(ctl::TabStrip1) && Header.code == static_cast<UINT>(TCN_SELCHANGE)) {
    // The page's option lists its files, which may fail with a box.
    if (InTick())
      deferred_.Add([this] { pages_.OnTabChanged(); });
    else
      pages_.OnTabChanged();
  }
  return 0;
}

LRESULT Form1::OnCtlColor(UINT Message, HDC Dc, HWND Control) {
  if (OnFormBackground(GetDlgCtrlID(Control))) {
    SetTextColor(Dc, RGB(0, 0, 0));
    SetBkColor(Dc, GetSysColor(COLOR_3DLIGHT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DLIGHT));
  }
  return DefWindowProcW(hwnd_, Message, reinterpret_cast<WPARAM>(Dc), reinterpret_cast<LPARAM>(Control));
}

LRESULT Form1::WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
      if (PutOffFromTick(Message, WParam, LParam)) return 0;
      return OnCommand(LOWORD(WParam), HIWORD(WParam), reinterpret_cast<HWND>(LParam));
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(LParam));
    case WM_CLOSE:
      if (PutOffFromTick(Message, WParam, LParam)) return 0;
      if (CloseAllowed()) DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      sessionEnding_ = true;  // the system closes the window: nothing is asked
      return TRUE;
    case WM_ENDSESSION:
      sessionEnding_ = WParam != FALSE;
      // The window's teardown ends the job (a Decompile's NAME.txt stays as it was).
      if (sessionEnding_) DestroyWindow(hwnd_);
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(WParam));
      return 0;
    case WM_TIMER:
      if (WParam == logPanel_.TimerId()) logPanel_.OnCatchUpTimer();
      if (WParam == deferred_.TimerId() && !InTick()) deferred_.Run();
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnCtlColor(Message, reinterpret_cast<HDC>(WParam), reinterpret_cast<HWND>(LParam));
    case WM_DROPFILES:
      if (PutOffFromTick(Message, WParam, LParam)) return 0;
      fileList_.OnFilesDropped(reinterpret_cast<HDROP>(WParam));
      return 0;
    case WM_NEXTDLGCTL:
      // Sent by the dialog manager (arrow keys in the option group).
      if (LOWORD(LParam))
        SetFocus(reinterpret_cast<HWND>(WParam));
      else
        MoveFocus(WParam != 0);
      return 0;
    case WM_WINDOWPOSCHANGING:
      KeepFittedSize(*reinterpret_cast<WINDOWPOS*>(LParam));
      return DefWindowProcW(hwnd_, Message, WParam, LParam);
    case WM_GETDPISCALEDSIZE:
      // Asked before a DPI change: the window's size at the new DPI, so the
      // rectangle the system then suggests holds the layout exactly.
      *reinterpret_cast<SIZE*>(LParam) = WindowSizeForDpi(static_cast<int>(WParam));
      return TRUE;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(WParam), *reinterpret_cast<const RECT*>(LParam));
      return 0;
    case WM_DESTROY:
      // Teardown of the runner: a running child gets its grace time, then
      // its job is ended. A Decompile's temporary file then goes, and its
      // NAME.txt stays as it was.
      deferred_.Clear();
      runner_.Close();
      if (options_.QuitOnDestroy) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd_, Message, WParam, LParam);
  }
}

LRESULT CALLBACK Form1::StaticWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  Form1* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA));
  if (Message == WM_NCCREATE) {
    self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    self->hwnd_ = Hwnd;
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(Hwnd, Message, WParam, LParam);
  if (Message == WM_NCDESTROY) {
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(Hwnd, Message, WParam, LParam);
  }
  return self->WindowProc(Message, WParam, LParam);
}

LRESULT CALLBACK Form1::FrameProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      // A page only holds controls; the window handles them.
      return SendMessageW(GetParent(Hwnd), Message, WParam, LParam);
    default:
      return DefWindowProcW(Hwnd, Message, WParam, LParam);
  }
}
