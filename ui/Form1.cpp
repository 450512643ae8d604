// Form1: the window made from the control table (TableControls.h) with its
// menu bar (MenuBar.h), the parts' wiring, message routing and keyboard use,
// start-up, About and closing.
#include "ui/Form1.h"

#include <commctrl.h>
#include <richedit.h>

#include <iterator>
#include <memory>
#include <vector>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/parts/FormParts.h"
#include "core/input/InputRules.h"
#include "core/jobs/JobRules.h"
#include "generated/TolvaneVersion.h"
#include "ui/MenuBar.h"
#include "ui/TableControls.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

const char* const Form1::kTitle = "Tolvane";

namespace {

// A window that can be sized and maximised (FormSizing.h, FormAnchors.h).
// It takes dropped folders and files (the style DragAcceptFiles sets, without
// loading shell32).
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

// The input controls in layout order: the order of Tab. qbOption and txtOption
// are one stop, the selected one.
// clang-format off
const int kTabOrder[] = {ctl::filterField, ctl::fileList,    ctl::qbOption,  ctl::txtOption, ctl::refreshButton,
                         ctl::jobTabs,  ctl::toolField,    ctl::toolBrowseButton, ctl::decompileOption,  ctl::qbNameField,
                         ctl::txtNameField,      ctl::decompileButton, ctl::killButton, ctl::compileNameField,   ctl::compileButton,
                         ctl::archiveField,      ctl::unpackBrowseButton,      ctl::unpackButton,  ctl::contentsButton,
                         ctl::packArchiveField, ctl::packBrowseButton,  ctl::packButton,
                         ctl::logBox,     ctl::inputLine};
// clang-format on

bool InMenuLoop() {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  return GetGUIThreadInfo(GetCurrentThreadId(), &gui) && (gui.flags & GUI_INMENUMODE);
}

// Controls drawn on the window's own background with black text.
bool OnFormBackground(int Id) {
  return Id == ctl::qbOption || Id == ctl::txtOption || Id == ctl::txtNameLabel || Id == ctl::logLabel ||
         Id == ctl::qbNameLabel || Id == ctl::filterCount || Id == ctl::inputLabel;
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
  if (options_.SettingsFile.empty()) {
    settings_ = SettingsStore(options_.SettingsRoot);
  } else {
    auto file = std::make_shared<SettingsFile>(options_.SettingsFile);
    file->OnNotKept([this](const std::string& Text) { logPanel_.Message(Text); });
    settings_ = SettingsStore(file);
  }
  appName_ = options_.AppName.empty() ? ApplicationName(ModulePath()) : options_.AppName;

  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  LoadRichEdit();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterFormClasses(instance, StaticWindowProc, FrameProc);
  jobsAtOnce_.Attach(settings_, appName_, [this](unsigned Count) { runner_.JobsAtOnce(Count); });
  CreateMenus();
  logPanel_.Open(
      options_.LogBounds,
      {[this] { return JobRunning(); }, [this](const std::string& Text, UINT Icon) { ShowMessage(Text, kTitle, Icon); },
       [this](const std::string& Note) { statusBar_.SetNote(Note); },
       [this](const std::string& Path, int Line) { editor_.Open(Path, Line); },
       [this](const std::string& Script) { jobs_.OnContentsNameChosen(Script); },
       [this](std::uint32_t Job, std::uint64_t LinesBefore, std::uint64_t LinesAfter) {
         problems_.JobEnded(Job, logPanel_.Errors(), logPanel_.Feed().View(), LinesBefore, LinesAfter);
       }});

  HWND hwnd = CreateWindowExW(kFormExStyle, kFormClass, Widen(kTitle).c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              200, 200, nullptr, menuBar_.get(), instance, this);
  if (!hwnd) return nullptr;
  menuBar_.release();  // the window destroys its menu
  deferred_.Attach(hwnd);

  sizing_.Attach(hwnd, WindowDpi(hwnd));
  sizing_.Fit({});

  dialogFont_.reset(CreateDialogFont(Dpi()));
  headingFont_.reset(CreateHeadingFont(Dpi()));
  CreateControls();
  WireParts();
  // Where the user left it, and as large, before it shows.
  const bool maximised =
      sizing_.Restore(settings_.GetSetting(appName_, PlacementSetting::Section, PlacementSetting::Key, ""));

  runner_.KeepTrustIn(settings_, appName_);
  if (!runner_.Open()) {
    DestroyWindow(hwnd);
    return nullptr;
  }

  // The folder of the program's argument becomes current before start-up,
  // which lists it and runs the tool there; its file is picked afterwards.
  std::string startProblem;
  const std::optional<OpenTarget> start = fileList_.EnterStartFolder(options_.OpenPath, startProblem);
  OnLoad();
  if (hwnd_) {
    const int show = options_.ShowCommand;
    const bool plainShow = show == SW_SHOWNORMAL || show == SW_SHOW || show == SW_SHOWDEFAULT;
    ShowWindow(hwnd_, maximised && plainShow ? SW_SHOWMAXIMIZED : show);
    UpdateWindow(hwnd_);
    SetFocus(Control(ctl::fileList));  // the keyboard starts in the list: arrows pick, Enter runs
  }
  if (hwnd_ && !startProblem.empty()) ShowMessage(startProblem, kTitle, 0);
  if (hwnd_ && start) fileList_.PickTarget(*start, false);
  return hwnd_;
}

HWND Form1::CreateControl(const ControlEntry& Entry) {
  HWND parent = Entry.ParentId == ctl::Form ? hwnd_ : Control(Entry.ParentId);
  HWND hwnd = CreateTableControl(Entry, parent, WindowRectOf(Entry, Dpi(), sizing_.Growth()));
  if (!hwnd) return nullptr;
  PlaceControl(hwnd, Entry);

  switch (Entry.Kind) {
    case ControlKind::RichText:
      logPanel_.Attach(hwnd_, hwnd, dialogFont_.get());
      break;
    case ControlKind::StatusBar:
      statusBar_.Attach(hwnd);
      break;
    default:
      break;
  }
  return hwnd;
}

void Form1::MoveControl(HWND Hwnd, const ControlEntry& Entry) {
  const PixelRect r = WindowRectOf(Entry, Dpi(), sizing_.Growth());
  SetWindowPos(Hwnd, nullptr, r.Left, r.Top, r.Width, r.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::PlaceControl(HWND Hwnd, const ControlEntry& Entry) {
  MoveControl(Hwnd, Entry);
  if (Entry.Id == ctl::logBox && logPanel_.Box() == Hwnd) {
    logPanel_.UseFontLike(dialogFont_.get());  // the log keeps its fixed-pitch face
  } else {
    HFONT font = Entry.Id == ctl::listHeading ? headingFont_.get() : dialogFont_.get();
    SendMessageW(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  // The closed box's height follows the font; the table's is kept.
  if (Entry.Kind == ControlKind::DropDownList) SetClosedComboHeight(Hwnd, ToPixels(Entry, Dpi()).Height);
}

void Form1::LayOut() {
  for (std::size_t i = 0; i < kFormLayoutCount; ++i)
    if (HWND control = Control(kFormLayout[i].Id)) MoveControl(control, kFormLayout[i]);
  PlaceInputLine();
  statusBar_.Relayout();  // the mark's pane at the bar's new width
}

// The input line's row as the table puts it; its caption then fits its text.
void Form1::PlaceInputLine() {
  inputLine_.Place(WindowRectOf(*FindControlEntry(ctl::inputLabel), Dpi(), sizing_.Growth()),
                   WindowRectOf(*FindControlEntry(ctl::inputLine), Dpi(), sizing_.Growth()));
}

void Form1::OnDpiChanged(int Dpi, const RECT& Suggested) {
  // The window moved to a monitor of another scale (or the scale changed):
  // the suggested rectangle with the growth scaled, then every control and
  // font made again for the new DPI from the layout table, as a start at
  // that DPI makes them.
  sizing_.ChangeDpi(Dpi, Suggested);
  // The old fonts are deleted only once no control uses them.
  const UniqueFont oldDialog(dialogFont_.release()), oldHeading(headingFont_.release());
  dialogFont_.reset(CreateDialogFont(Dpi));
  headingFont_.reset(CreateHeadingFont(Dpi));
  for (std::size_t i = 0; i < kFormLayoutCount; ++i)
    if (HWND control = Control(kFormLayout[i].Id)) PlaceControl(control, kFormLayout[i]);
  PlaceInputLine();       // in the new font
  statusBar_.Relayout();  // the mark's pane at the new size
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form1::CreateControls() {
  for (std::size_t i = 0; i < kFormLayoutCount; ++i) CreateControl(kFormLayout[i]);

  // The pages lie over the tab strip, the log over logLabel.
  HWND tabs = Control(ctl::jobTabs);
  for (int frame : {ctl::exePage, ctl::decompilePage, ctl::compilePage, ctl::unpackPage, ctl::packPage}) {
    HWND above = GetWindow(tabs, GW_HWNDPREV);
    SetWindowPos(Control(frame), above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetWindowPos(Control(ctl::logLabel), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND Form1::Control(int Id) const { return FormControl(hwnd_, Id); }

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
    if ((id == ctl::qbOption || id == ctl::txtOption) && !fileList_.IsOptionSelected(id)) continue;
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
  return !SendMessageW(Control(ctl::decompileOption), CB_GETDROPPEDSTATE, 0, 0) && !InMenuLoop();
}

bool Form1::PreTranslateMessage(MSG& Msg) {
  // The loop's next message after a tick runs what the tick put off. Its
  // timer alone was not enough: with eight jobs at once its message came
  // mostly inside the ticks' passes, where it must wait, and a click on
  // Refresh was carried out only when the batch ended (bench_batch).
  if (deferred_.Waiting() && !InTick()) deferred_.Run();
  if (find_.PreTranslateMessage(Msg)) return true;
  if (!hwnd_ || (Msg.hwnd != hwnd_ && !IsChild(hwnd_, Msg.hwnd))) return false;
  const bool escape = (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) && Msg.wParam == VK_ESCAPE;
  if (escape && Msg.message == WM_KEYDOWN && fileList_.OnFilterEscape(Msg.hwnd)) return true;
  // F4 in the Decompile option's box opens its list, as in any drop-down
  // list, rather than go to the next error.
  const bool comboF4 = Msg.message == WM_KEYDOWN && Msg.wParam == VK_F4 && Msg.hwnd == Control(ctl::decompileOption);
  if (shortcuts_ && !comboF4 && (!escape || EscapeStopsTheJob()) &&
      TranslateAcceleratorW(hwnd_, shortcuts_.get(), &Msg))
    return true;
  if (inputLine_.PreTranslateMessage(Msg)) return true;
  if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_RETURN &&
      !SendMessageW(Control(ctl::decompileOption), CB_GETDROPPEDSTATE, 0, 0)) {
    if (const int button = pages_.DefaultButtonOf(Msg.hwnd)) {
      jobs_.ClickJobButton(button);
      return true;
    }
    if (Msg.hwnd == Control(ctl::fileList)) {  // as a double-click on the entry
      fileList_.OnListDoubleClicked();
      return true;
    }
    if (Msg.hwnd == logPanel_.Box()) {  // as a double-click on the caret's line
      logPanel_.OnLogEnterPressed();
      return true;
    }
  }
  if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_TAB) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (GetKeyState(VK_CONTROL) < 0) {
      constexpr int pages = JobPagesPart::kPageCount;
      pages_.SelectPage((pages_.SelectedPage() - 1 + (shift ? pages - 1 : 1)) % pages + 1);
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
    if (Id == menu::stop) batch_.OnStopClicked();
    if (Id == menu::saveLog) logPanel_.OnSaveLogClicked();
    if (Id == menu::copy) logPanel_.OnCopyClicked();
    if (Id == menu::selectAll) logPanel_.OnSelectAllClicked();
    if (Id == menu::clearLog) logPanel_.OnClearLogClicked();
    if (Id == menu::decompileAll) batch_.OnDecompileAllClicked();
    if (Id == menu::packListed) jobs_.OnPackClicked();
    if (Id == menu::compileAll) batch_.OnCompileAllClicked();
    if (Id == menu::find) find_.OnFindClicked();
    if (Id == menu::findNext) find_.OnFindNextClicked(true);
    if (Id == menu::findPrevious) find_.OnFindNextClicked(false);
    if (Id == menu::filterList) fileList_.OnFilterListClicked();
    recentFolders_.OnRecentFolderClicked(Id);
    if (Id == menu::compileOnSave) jobs_.OnCompileOnSaveClicked();
    if (Id == menu::endInput) inputLine_.OnEndInputClicked();
    if (Id == menu::editor) editor_.OnEditorClicked();
    if (Id == menu::editScript) editor_.OnEditScriptClicked();
    if (Id == menu::showInExplorer) editor_.OnShowInExplorerClicked();
    if (Id == menu::nextError) logPanel_.OnNextErrorClicked();
    if (Id == menu::previousError) logPanel_.OnPreviousErrorClicked();
    if (Id == menu::problems) problems_.OnProblemsClicked();
    jobsAtOnce_.OnJobsAtOnceClicked(Id);
    return 0;
  }
  switch (Id) {
    case ctl::fileList:
      if (Code == LBN_SELCHANGE) fileList_.OnListClicked();
      if (Code == LBN_DBLCLK) fileList_.OnListDoubleClicked();
      break;
    case ctl::qbOption:
    case ctl::txtOption:
      if (Code == BN_CLICKED) fileList_.SelectOption(Id);
      break;
    case ctl::filterField:
      if (Code == EN_CHANGE) fileList_.OnFilterChanged();
      break;
    case ctl::qbNameField:
      if (Code == EN_CHANGE) pages_.OnQbNameChanged();
      break;
    case ctl::txtNameField:
      if (Code == EN_CHANGE) pages_.OnTxtNameChanged();
      break;
    case ctl::decompileButton:
      if (Code == BN_CLICKED) jobs_.OnDecompileClicked();
      break;
    case ctl::compileButton:
      if (Code == BN_CLICKED) jobs_.OnCompileClicked();
      break;
    case ctl::refreshButton:
      if (Code == BN_CLICKED) fileList_.OnRefreshClicked();
      break;
    case ctl::unpackButton:
      if (Code == BN_CLICKED) jobs_.OnUnpackClicked();
      break;
    case ctl::killButton:
      if (Code == BN_CLICKED) jobs_.OnKillClicked();
      break;
    case ctl::toolBrowseButton:
      if (Code == BN_CLICKED) jobs_.OnToolBrowseClicked();
      break;
    case ctl::packButton:
      if (Code == BN_CLICKED) jobs_.OnPackClicked();
      break;
    case ctl::packBrowseButton:
      if (Code == BN_CLICKED) jobs_.OnPackBrowseClicked();
      break;
    case ctl::unpackBrowseButton:
      if (Code == BN_CLICKED) jobs_.OnUnpackBrowseClicked();
      break;
    case ctl::contentsButton:
      if (Code == BN_CLICKED) jobs_.OnContentsClicked();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT Form1::OnNotify(const NMHDR& Header) {
  if (Header.idFrom == static_cast<UINT_PTR>(ctl::jobTabs) && Header.code == static_cast<UINT>(TCN_SELCHANGE)) {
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
      if (WParam == inputLine_.TimerId()) inputLine_.OnWaitingTimer();
      if (WParam == deferred_.TimerId() && !InTick()) deferred_.Run();
      if (WParam == compileOnSave_.TimerId()) compileOnSave_.OnTimer();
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
    case WM_GETMINMAXINFO:
      sizing_.OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(LParam));
      return 0;
    case WM_WINDOWPOSCHANGING:
      sizing_.OnWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(LParam));
      return DefWindowProcW(hwnd_, Message, WParam, LParam);
    case WM_WINDOWPOSCHANGED:
      sizing_.OnWindowPosChanged();
      return DefWindowProcW(hwnd_, Message, WParam, LParam);  // sends WM_SIZE and WM_MOVE
    case WM_SIZE:
      if (WParam != SIZE_MINIMIZED) LayOut();
      return 0;
    case WM_GETDPISCALEDSIZE:
      // Asked before a DPI change: the window's size at the new DPI, so the
      // rectangle the system then suggests holds the layout exactly.
      *reinterpret_cast<SIZE*>(LParam) = sizing_.ScaledSize(static_cast<int>(WParam));
      return TRUE;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(WParam), *reinterpret_cast<const RECT*>(LParam));
      return 0;
    case WM_DESTROY:
      // Teardown of the runner: a running child gets its grace time, then
      // its job is ended. A Decompile's temporary file then goes, and its
      // NAME.txt stays as it was.
      deferred_.Clear();
      settings_.SaveSetting(appName_, PlacementSetting::Section, PlacementSetting::Key, sizing_.Placement());
      compileOnSave_.SetOn(false);  // the window's end ends the watch
      runner_.Close();
      if (options_.QuitOnDestroy) PostQuitMessage(0);
      return 0;
    default:
      if (Message != 0 && Message == find_.Message()) {
        // The find box's Find Next: a search, whose box of not found is the status bar; put off
        // like a command, as it may come in a tick's pass.
        if (PutOffFromTick(Message, WParam, LParam)) return 0;
        find_.OnFindMessage();
        return 0;
      }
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

void Form1::WireParts() {
  FileListPart::Wiring list;
  list.FolderLocked = [this] { return JobRunning(); };
  list.ShowMessage = [this](const std::string& Text) { ShowMessage(Text, kTitle, 0); };
  list.ShowFolder = [this](const std::string& Folder) {
    SetWindowTextW(hwnd_, Widen(FolderCaption(kTitle, Folder)).c_str());
  };
  list.FolderLeft = [this](const std::string& Folder) { pages_.FollowFolder(Folder); };
  list.ShowPage = [this](int Page) { pages_.SelectPage(Page); };
  list.ListRead = [this] { jobs_.UpdateJobControls(); };
  list.ScriptPicked = [this](const std::string& File) { pages_.FillNameFields(File); };
  list.ArchivePicked = [this](const std::string& File) { pages_.SetArchive(File); };
  list.RunPageJob = [this] { pages_.RunPageJob(); };
  list.FolderOpened = [this](const std::string& Folder) {
    recentFolders_.Add(Folder);
    compileOnSave_.OnFolderEntered();
  };
  list.FolderChanged = [this](const FolderReport& Report) { compileOnSave_.OnFolderChanged(Report); };
  fileList_.Attach(hwnd_, std::move(list));

  RecentFoldersMenu::Wiring recent;
  recent.Open = [this](const std::string& Folder) { return fileList_.Open(Folder); };
  recent.Ask = [this](const std::string& Question) { return AskYesNo(Question); };
  recentFolders_.Attach(&settings_, appName_, std::move(recent));

  LogFind::Wiring find;
  find.Box = [this] { return logPanel_.Box(); };
  find.Feed = [this]() -> const LogFeed& { return logPanel_.Feed(); };
  find.ShowStatus = [this](const std::string& Text) { statusBar_.SetText(Text); };
  find_.Attach(hwnd_, std::move(find));

  CompileOnSave::Wiring save;
  save.JobRunning = [this] { return JobRunning(); };
  save.InTick = [this] { return InTick(); };
  save.Compile = [this](const std::string& File, const std::string& Cause) {
    JobRequest request(JobKind::Compile, jobs_.ToolText(), File);
    request.Cause = Cause;
    runner_.Start(request);
  };
  compileOnSave_.Attach(hwnd_, std::move(save));

  JobPagesPart::Wiring pages;
  pages.SelectOption = [this](int Id) { fileList_.SelectOption(Id); };
  pages.CompileChosen = [this] { return fileList_.IsOptionSelected(ctl::txtOption); };
  pages.PressJobButton = [this](int Id) { jobs_.ClickJobButton(Id); };
  pages_.Attach(hwnd_, std::move(pages));

  InputLinePart::Wiring input;
  input.Send = [this](JobId Id, const std::string& Line) { return runner_.SendInput(Id, Line); };
  input.End = [this](JobId Id) { return runner_.EndInput(Id); };
  input.TakesInput = [this](JobId Id) { return runner_.TakesInput(Id); };
  input.Waiting = [this](JobId Id) { return runner_.InputWaiting(Id); };
  // A job kept apart that waits shows its prompt at once, and its answer
  // follows it (LogPanel.h).
  input.Echo = [this](JobId Id, const std::string& Line) {
    logPanel_.Input(Id, Line, InputWaits::AnsweredLine(TimeOfDay(), runner_.NameOf(Id)));
  };
  input.Waits = [this](JobId Id) { logPanel_.JobWaits(Id, InputWaits::WaitingLine(TimeOfDay(), runner_.NameOf(Id))); };
  input.FocusElsewhere = [this] { SetFocus(Control(ctl::logBox)); };
  input.NameOf = [this](JobId Id) { return runner_.NameOf(Id); };
  input.ShowStatus = [this](const std::string& Text) { statusBar_.SetText(Text); };
  inputLine_.Attach(hwnd_, Control(ctl::inputLine), Control(ctl::inputLabel), std::move(input));

  EditorPart::Wiring editor;
  editor.PickedFile = [this] { return fileList_.PickedFile(); };
  editor.ReadEditor = [this] {
    return settings_.GetSetting(appName_, EditorSetting::Section, EditorSetting::Key, EditorSetting::Default);
  };
  editor.SaveEditor = [this](const std::string& Command) {
    settings_.SaveSetting(appName_, EditorSetting::Section, EditorSetting::Key, Command);
  };
  editor.ShowMessage = [this](const std::string& Text) { ShowMessage(Text, kTitle, 0); };
  editor.AskYesNo = [this](const std::string& Question) { return AskYesNo(Question); };
  editor.Decompile = [this](const std::string& QbFile) {
    pages_.FillNameFields(QbFile);
    jobs_.ClickJobButton(ctl::decompileButton);
  };
  editor_.Attach(hwnd_, std::move(editor));

  problems_.Attach(hwnd_, {[this](const std::string& Path, int Line) { editor_.Open(Path, Line); }, dialogFont_.get()});

  const JobsPart::Shown shown{logPanel_, inputLine_, problems_, statusBar_, compileOnSave_};
  JobsPart::Wiring jobs;
  jobs.OptionSelected = [this](int Id) { return fileList_.IsOptionSelected(Id); };
  jobs.ListedScripts = [this] { return fileList_.ListedScripts(); };
  jobs.PickScript = [this](const std::string& File) { fileList_.PickScript(File); };
  jobs.RefreshList = [this] { fileList_.Refresh(); };
  jobs.PackArchive = [this] { return pages_.PackArchive(); };
  jobs.SetPackArchive = [this](const std::string& File) { pages_.SetPackArchive(File); };
  jobs.SetArchive = [this](const std::string& File) { pages_.SetArchive(File); };
  jobs.ShowMessage = [this](const std::string& Text) { ShowMessage(Text, kTitle, 0); };
  jobs.AskYesNo = [this](const std::string& Question) { return AskYesNo(Question); };
  jobs.Title = kTitle;
  jobs_.Attach(hwnd_, runner_, settings_, appName_, shown, std::move(jobs));

  BatchPart::Wiring batch;
  batch.OptionSelected = [this](int Id) { return fileList_.IsOptionSelected(Id); };
  batch.ListedFiles = [this] {
    const int count = static_cast<int>(SendMessageW(Control(ctl::fileList), LB_GETCOUNT, 0, 0));
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) files.push_back(fileList_.FileAt(i));
    return files;
  };
  batch.Title = kTitle;
  batch_.Attach(hwnd_, runner_, jobs_, shown, std::move(batch));
}

void Form1::CreateMenus() {
  menuBar_.reset(CreateMenuBar(recentFolders_.Create(), jobsAtOnce_.CreateMenu()));
  shortcuts_.reset(CreateShortcuts());
}

void Form1::OnInitMenuPopup(HMENU Menu) {
  if (recentFolders_.Fill(Menu)) return;
  // Also sent before a shortcut's command, which a greyed item does not get.
  // The folder stays as it is while a job's child runs in it.
  EnableMenuItem(Menu, menu::openFolder, MF_BYCOMMAND | (JobRunning() ? MF_GRAYED : MF_ENABLED));
  logPanel_.UpdateMenu(Menu);
  jobs_.UpdateJobMenu(Menu);
  jobsAtOnce_.UpdateMenu(Menu);
}

void Form1::OnLoad() {
  fileList_.ReadFirst();

  jobs_.ReadSettings();  // the tool's field and Compile on Save as kept

  jobs_.RunToolAtStartup();
  jobs_.UpdateJobControls();  // the Job menu after the list's first reading
}

void Form1::OnAboutClicked() {
  ShowMessage("Tolvane " TOLVANE_VERSION ", a front end for the qarn script tool, written by the Tolvane developers.",
              "About", MB_ICONINFORMATION);
}

void Form1::OnExitClicked() {
  // As the close box does: the window's teardown ends a running job (and
  // everything it started), and the program's loop ends with the window.
  if (CloseAllowed()) DestroyWindow(hwnd_);
}

// The start-up run is not the user's work: closing ends it without a word.
bool Form1::CloseAllowed() {
  if (sessionEnding_) return true;
  const std::string running = runner_.RunningText();
  if (running.empty()) return true;
  if (!AskYesNo(CloseQuestion(running))) return false;
  batch_.OnStopClicked();
  return true;
}

// What the runner tells, to the part that shows it.
void Form1::JobStarted(JobId Id, const JobStart& Start) { jobs_.JobStarted(Id, Start); }
void Form1::JobOutput(JobId Id, const std::string& Bytes) { jobs_.JobOutput(Id, Bytes); }
void Form1::JobEnded(JobId Id, const JobOutcome& Outcome) { jobs_.JobEnded(Id, Outcome); }
void Form1::JobStillRunning(JobId /*Id*/, const std::string& Status) { jobs_.JobStillRunning(Status); }
void Form1::JobInputEnded(JobId Id) { jobs_.JobInputEnded(Id); }
bool Form1::ReplaceAllowed(JobId /*Id*/, const std::string& Question) { return jobs_.Allowed(Question); }
bool Form1::FolderToolAllowed(const std::string& Question) { return jobs_.Allowed(Question); }
ReplaceAnswer Form1::TextReplaceAnswer(JobId /*Id*/, const TextReplace& Ask) { return jobs_.TextReplaceAnswer(Ask); }
ReplaceAnswer Form1::TextsReplaceAnswer(const TextsReplace& Ask) { return batch_.TextsReplaceAnswer(Ask); }
void Form1::JobRefused(const std::string& Text) { jobs_.JobRefused(Text); }
void Form1::RunnerLine(const std::string& Line, const std::string& Status) { jobs_.RunnerLine(Line, Status); }
void Form1::BatchProgress(const BatchQueue& Batch) { batch_.BatchProgress(Batch); }
void Form1::BatchEnded(const BatchQueue& Batch, const std::string& Summary) { batch_.BatchEnded(Batch, Summary); }

std::int32_t Form1::JFindProcID(const std::string& sExeName, bool bKillIt) {
  return LowestToolProcessId(sExeName, bKillIt);
}

}  // namespace tolvane
