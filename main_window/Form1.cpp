// Form1: window creation, the control table, message routing and keyboard use.
#include "Form1.h"

#include <commctrl.h>
#include <richedit.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "ControlIds.h"
#include "FormLayout.h"
#include "FormText.h"
#include "SystemPaths.h"
#include "TempLogFile.h"

const char* const Form1::kTitle = "Tolvane";

namespace {

const char kFormClass[] = "TolvaneForm1";
const char kFrameClass[] = "TolvaneFrame";

// Items that fit into Combo1's drop-down before it scrolls.
constexpr int kComboDropItems = 8;

// The input controls in layout order: the order of Tab. Option1 and Option2
// are one stop, the selected one.
const int kTabOrder[] = {ctl::List1,    ctl::Option1, ctl::Option2,  ctl::Command3, ctl::TabStrip1,
                         ctl::Text4,    ctl::Combo1,  ctl::Text1,    ctl::Text2,    ctl::Command1,
                         ctl::Command6, ctl::Text3,   ctl::Command2, ctl::Text5,    ctl::Command4,
                         ctl::rtfOut};

const char* const kTabCaptions[] = {"Exe", "Decompile", "Compile", "UnPack"};

// The menus' shortcuts.
const ACCEL kShortcuts[] = {
    {FVIRTKEY | FCONTROL, 'S', menu::saveLog},
    {FVIRTKEY | FCONTROL, 'C', menu::copy},
    {FVIRTKEY | FCONTROL, 'A', menu::selectAll},
};

// Controls drawn on the window's own background with black text.
bool OnFormBackground(int Id) {
  return Id == ctl::Option1 || Id == ctl::Option2 || Id == ctl::Label6 || Id == ctl::Label7 || Id == ctl::Label8;
}

void RegisterClasses(HINSTANCE Instance, WNDPROC FormProc, WNDPROC FrameProc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = Instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DLIGHT + 1);
  wc.lpszClassName = kFormClass;
  wc.hIcon = LoadIconA(Instance, MAKEINTRESOURCEA(1));
  RegisterClassExA(&wc);  // fails harmlessly when already registered

  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = kFrameClass;
  wc.hIcon = nullptr;
  RegisterClassExA(&wc);
}

HMODULE RichEditLibrary() {
  // Loaded once for the life of the process; the class stays registered.
  static UniqueModule library(LoadLibraryA("riched20.dll"));
  return library.get();
}

int WindowDpi(HWND Hwnd) {
  if (UINT dpi = GetDpiForWindow(Hwnd)) return static_cast<int>(dpi);
  HDC dc = GetDC(Hwnd);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(Hwnd, dc);
  return dpi > 0 ? dpi : 96;
}

HFONT CreateDialogFont(int Dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(Dpi)) &&
      !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

HFONT CreateHeadingFont(int Dpi) {
  LOGFONTA font{};
  font.lfHeight = -MulDiv(135, Dpi, 720);  // 13.5 points
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  std::strcpy(font.lfFaceName, "MS Sans Serif");
  return CreateFontIndirectA(&font);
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
  LRESULT field = SendMessageA(Combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (field == CB_ERR) return;
  for (int attempt = 0; attempt < 3 && height() != Pixels; ++attempt) {
    SendMessageA(Combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    const int border = height() - static_cast<int>(field);
    if (Pixels - border < 1) return;
    field = Pixels - border;
    SendMessageA(Combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

}  // namespace

Form1::Form1() = default;

Form1::~Form1() {
  if (hwnd_) DestroyWindow(hwnd_);
  pipe_.reset();
}

HWND Form1::Create(const Form1Options& Options) {
  if (hwnd_) return hwnd_;
  options_ = Options;
  settings_ = SettingsStore(options_.SettingsRoot);
  appName_ = options_.AppName.empty() ? ApplicationName(ModulePath()) : options_.AppName;

  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  RichEditLibrary();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterClasses(instance, StaticWindowProc, FrameProc);
  CreateMenus();
  shortcuts_.reset(CreateAcceleratorTableA(const_cast<ACCEL*>(kShortcuts), static_cast<int>(std::size(kShortcuts))));
  logStore_ = LogStore(TempLogFile::Create());  // in memory if no file can be made
  logView_ = LogView(options_.LogBounds);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  HWND hwnd = CreateWindowExA(exStyle, kFormClass, kTitle, style, CW_USEDEFAULT, CW_USEDEFAULT, 200, 200, nullptr,
                              menuBar_.get(), instance, this);
  if (!hwnd) return nullptr;
  menuBar_.release();  // the window destroys its menu

  dpi_ = WindowDpi(hwnd);
  RECT frame{0, 0, TwipsToPixels(kFormClientWidth, dpi_), TwipsToPixels(kFormClientHeight, dpi_)};
  AdjustWindowRectExForDpi(&frame, style, TRUE, exStyle, static_cast<UINT>(dpi_));
  SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps takes more height than the frame metrics say.
  RECT client;
  GetClientRect(hwnd, &client);
  const int missing = TwipsToPixels(kFormClientHeight, dpi_) - client.bottom;
  if (missing != 0)
    SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + missing,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  dialogFont_.reset(CreateDialogFont(dpi_));
  headingFont_.reset(CreateHeadingFont(dpi_));
  CreateControls();

  try {
    pipe_ = std::make_unique<ShellPipe>(static_cast<ShellPipeEvents*>(this));
  } catch (const std::exception&) {
    DestroyWindow(hwnd);
    return nullptr;
  }

  Form_Load();
  if (hwnd_) {
    ShowWindow(hwnd_, options_.ShowCommand);
    UpdateWindow(hwnd_);
  }
  return hwnd_;
}

void Form1::CreateMenus() {
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, menu::saveLog, "&Save Log As...\tCtrl+S");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, menu::exit, "E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenuA(edit, MF_STRING, menu::copy, "&Copy\tCtrl+C");
  AppendMenuA(edit, MF_STRING, menu::selectAll, "Select &All\tCtrl+A");
  AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(edit, MF_STRING, menu::clearLog, "Clea&r Log");
  HMENU help = CreatePopupMenu();
  AppendMenuA(help, MF_STRING, menu::about, "&About");
  menuBar_.reset(CreateMenu());
  AppendMenuA(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  AppendMenuA(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
}

void Form1::OnInitMenuPopup(HMENU Menu) {
  // Clear Log waits for the job's end; Copy needs something selected.
  EnableMenuItem(Menu, menu::clearLog, MF_BYCOMMAND | (JobRunning() ? MF_GRAYED : MF_ENABLED));
  DWORD from = 0, to = 0;
  SendMessageA(EditTarget(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EnableMenuItem(Menu, menu::copy, MF_BYCOMMAND | (from != to ? MF_ENABLED : MF_GRAYED));
}

HWND Form1::CreateControl(const ControlEntry& Entry) {
  HWND parent = Entry.ParentId == ctl::Form ? hwnd_ : Control(Entry.ParentId);
  const PixelRect r = ToPixels(Entry, dpi_);
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  const char* cls = "STATIC";
  DWORD style = child;
  DWORD exStyle = 0;
  int height = r.Height;
  switch (Entry.Kind) {
    case ControlKind::Label:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::ListBox:
      cls = "LISTBOX";
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::OptionButton:
      // Not an automatic radio button: the window decides when an option
      // becomes selected, so a click on the selected one runs nothing.
      cls = "BUTTON";
      style |= BS_RADIOBUTTON | (Entry.Id == ctl::Option1 ? WS_GROUP | WS_TABSTOP : 0);
      break;
    case ControlKind::Button:
      cls = "BUTTON";
      style |= BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | WS_GROUP;
      break;
    case ControlKind::TabStrip:
      cls = WC_TABCONTROLA;
      style |= WS_TABSTOP | WS_GROUP;
      break;
    case ControlKind::Frame:
      cls = kFrameClass;
      style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (Entry.Id == ctl::Frame3 ? WS_VISIBLE : 0);
      exStyle = WS_EX_CONTROLPARENT;
      break;
    case ControlKind::TextBox:
      cls = "EDIT";
      style |= WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::DropDownList:
      cls = WC_COMBOBOXA;
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST;
      height = r.Height * (kComboDropItems + 1);
      break;
    case ControlKind::RichText:
      cls = RICHEDIT_CLASSA;
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_SAVESEL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::StatusBar:
      cls = STATUSCLASSNAMEA;
      style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
      break;
  }
  HWND hwnd = CreateWindowExA(exStyle, cls, Entry.Caption, style, r.Left, r.Top, r.Width, height, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(Entry.Id)), GetModuleHandleA(nullptr),
                              nullptr);
  if (!hwnd) return nullptr;
  HFONT font = Entry.Id == ctl::Label1 ? headingFont_.get() : dialogFont_.get();
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  switch (Entry.Kind) {
    case ControlKind::OptionButton:
      if (Entry.Id == ctl::Option1) SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::TabStrip:
      for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kTabCaptions[i]);
        SendMessageA(hwnd, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
      }
      break;
    case ControlKind::DropDownList:
      SetClosedComboHeight(hwnd, r.Height);
      break;
    case ControlKind::RichText:
      logBox_.Attach(hwnd, dialogFont_.get());
      break;
    case ControlKind::StatusBar:
      SendMessageA(hwnd, SB_SIMPLE, TRUE, 0);
      break;
    default:
      break;
  }
  if (Entry.Id == ctl::Command2) EnableWindow(hwnd, FALSE);
  return hwnd;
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

HWND Form1::Control(int Id) const {
  if (!hwnd_) return nullptr;
  const ControlEntry* entry = FindControlEntry(Id);
  if (!entry) return nullptr;
  HWND parent = entry->ParentId == ctl::Form ? hwnd_ : Control(entry->ParentId);
  return parent ? GetDlgItem(parent, Id) : nullptr;
}

std::string Form1::GetText(int Id) const {
  HWND hwnd = Control(Id);
  if (!hwnd) return {};
  const int length = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void Form1::SetText(int Id, const std::string& Text) { SetWindowTextA(Control(Id), Text.c_str()); }

void Form1::SetStatusText(const std::string& Text) {
  SendMessageA(Control(ctl::StatusBar1), SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(Text.c_str()));
}

void Form1::ShowMessage(const std::string& Text, const char* Title, UINT Icon) {
  MessageBoxA(hwnd_, Text.c_str(), Title, MB_OK | MB_APPLMODAL | Icon);
}

int Form1::SelectedTab() const {
  return static_cast<int>(SendMessageA(Control(ctl::TabStrip1), TCM_GETCURSEL, 0, 0)) + 1;
}

void Form1::SelectTab(int Tab) {
  // TCM_SETCURSEL sends no notification, so the change is handled here.
  if (SelectedTab() == Tab) return;
  SendMessageA(Control(ctl::TabStrip1), TCM_SETCURSEL, static_cast<WPARAM>(Tab - 1), 0);
  TabStrip1_Click();
}

bool Form1::IsOptionSelected(int Id) const {
  return SendMessageA(Control(Id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form1::SelectOption(int Id) {
  if (IsOptionSelected(Id)) return;
  SendMessageA(Control(ctl::Option1), BM_SETCHECK, Id == ctl::Option1 ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(Control(ctl::Option2), BM_SETCHECK, Id == ctl::Option2 ? BST_CHECKED : BST_UNCHECKED, 0);
  if (Id == ctl::Option1)
    Option1_Click();
  else
    Option2_Click();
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
  if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(target, EM_SETSEL, 0, -1);
  return true;
}

bool Form1::PreTranslateMessage(MSG& Msg) {
  if (!hwnd_ || (Msg.hwnd != hwnd_ && !IsChild(hwnd_, Msg.hwnd))) return false;
  if (shortcuts_ && TranslateAcceleratorA(hwnd_, shortcuts_.get(), &Msg)) return true;
  if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_TAB) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (GetKeyState(VK_CONTROL) < 0) {
      SelectTab((SelectedTab() - 1 + (shift ? 3 : 1)) % 4 + 1);
    } else {
      MoveFocus(shift);
    }
    return true;
  }
  // Arrows within the option group, mnemonics, and Alt keys for the menus
  // (messages it does not take are dispatched by it as usual).
  return IsDialogMessageA(hwnd_, &Msg) != FALSE;
}

LRESULT Form1::OnCommand(int Id, int Code, HWND From) {
  if (!From) {  // menu or shortcut
    if (Id == menu::exit) exit_Click();
    if (Id == menu::about) about_Click();
    if (Id == menu::saveLog) saveLog_Click();
    if (Id == menu::copy) copy_Click();
    if (Id == menu::selectAll) selectAll_Click();
    if (Id == menu::clearLog) clearLog_Click();
    return 0;
  }
  switch (Id) {
    case ctl::List1:
      if (Code == LBN_SELCHANGE) List1_Click();
      break;
    case ctl::Option1:
    case ctl::Option2:
      if (Code == BN_CLICKED) SelectOption(Id);
      break;
    case ctl::Command1:
      if (Code == BN_CLICKED) Command1_Click();
      break;
    case ctl::Command2:
      if (Code == BN_CLICKED) Command2_Click();
      break;
    case ctl::Command3:
      if (Code == BN_CLICKED) Command3_Click();
      break;
    case ctl::Command4:
      if (Code == BN_CLICKED) Command4_Click();
      break;
    case ctl::Command6:
      if (Code == BN_CLICKED) Command6_Click();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT Form1::OnNotify(const NMHDR& Header) {
  if (Header.idFrom == static_cast<UINT_PTR>(ctl::TabStrip1) && Header.code == static_cast<UINT>(TCN_SELCHANGE))
    TabStrip1_Click();
  return 0;
}

LRESULT Form1::OnCtlColor(UINT Message, HDC Dc, HWND Control) {
  if (OnFormBackground(GetDlgCtrlID(Control))) {
    SetTextColor(Dc, RGB(0, 0, 0));
    SetBkColor(Dc, GetSysColor(COLOR_3DLIGHT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DLIGHT));
  }
  return DefWindowProcA(hwnd_, Message, reinterpret_cast<WPARAM>(Dc), reinterpret_cast<LPARAM>(Control));
}

LRESULT Form1::WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
      return OnCommand(LOWORD(WParam), HIWORD(WParam), reinterpret_cast<HWND>(LParam));
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(LParam));
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(WParam));
      return 0;
    case WM_TIMER:
      if (WParam == kLogTimer) ShowLog();
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnCtlColor(Message, reinterpret_cast<HDC>(WParam), reinterpret_cast<HWND>(LParam));
    case WM_NEXTDLGCTL:
      // Sent by the dialog manager (arrow keys in the option group).
      if (LOWORD(LParam))
        SetFocus(reinterpret_cast<HWND>(WParam));
      else
        MoveFocus(WParam != 0);
      return 0;
    case WM_DESTROY:
      // Teardown of the pipe control: a running child gets its grace time,
      // then it is ended.
      pipe_.reset();
      if (options_.QuitOnDestroy) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd_, Message, WParam, LParam);
  }
}

LRESULT CALLBACK Form1::StaticWindowProc(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  Form1* self = reinterpret_cast<Form1*>(GetWindowLongPtrA(Hwnd, GWLP_USERDATA));
  if (Message == WM_NCCREATE) {
    self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTA*>(LParam)->lpCreateParams);
    self->hwnd_ = Hwnd;
    SetWindowLongPtrA(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcA(Hwnd, Message, WParam, LParam);
  if (Message == WM_NCDESTROY) {
    SetWindowLongPtrA(Hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcA(Hwnd, Message, WParam, LParam);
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
      return SendMessageA(GetParent(Hwnd), Message, WParam, LParam);
    default:
      return DefWindowProcA(Hwnd, Message, WParam, LParam);
  }
}
