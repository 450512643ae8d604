#include "ui/parts/problems/ProblemsPart.h"

#include <commctrl.h>

#include <utility>

#include "base/Base.h"
#include "ui/parts/OwnedWindow.h"

namespace tolvane {

const char ProblemsPart::kTitle[] = "Problems";

namespace {

const wchar_t kClass[] = L"TolvaneProblems";

// The columns, their headings and widths at 96 DPI.
struct Column {
  const wchar_t* Heading;
  int Width;
};
constexpr Column kColumns[] = {{L"File", 160}, {L"Line", 50}, {L"Message", 330}, {L"Job", 140}};

}  // namespace

ProblemsPart::~ProblemsPart() {
  if (window_) DestroyWindow(window_);
}

void ProblemsPart::Attach(HWND Owner, Wiring Wires) {
  owner_ = Owner;
  wires_ = std::move(Wires);
}

void ProblemsPart::Create() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterOwnedClass(kClass, OwnedWindowProc<ProblemsPart>, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  // Over the lower half of the main window, at its DPI.
  RECT form{};
  GetWindowRect(owner_, &form);
  HDC screen = GetDC(owner_);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(owner_, screen);
  const int width = MulDiv(720, dpi, 96), height = MulDiv(260, dpi, 96);
  window_ = CreateWindowExW(0, kClass, Widen(kTitle).c_str(), WS_OVERLAPPEDWINDOW, form.left + MulDiv(24, dpi, 96),
                            form.bottom - height - MulDiv(24, dpi, 96), width, height, owner_, nullptr, instance, this);
  if (!window_) return;
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                              LVS_OWNERDATA,
                          0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kList)), instance, nullptr);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  if (wires_.Font) SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(wires_.Font), FALSE);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(kColumns[i].Heading);
    column.cx = MulDiv(kColumns[i].Width, dpi, 96);
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  RECT client{};
  GetClientRect(window_, &client);
  MoveWindow(list_, 0, 0, client.right, client.bottom, FALSE);
  Refill();
}

void ProblemsPart::OnProblemsClicked() {
  if (!window_) Create();
  if (!window_) return;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(list_);
}

void ProblemsPart::JobStarted(std::uint32_t Id, bool InBatch, bool Apart, std::uint64_t LinesEnded,
                              std::string What) {
  if (!InBatch || !inBatch_) {
    problems_.Clear();
    running_.clear();
    Refill();
  }
  inBatch_ = InBatch;
  running_[Id] = Running{LinesEnded, Apart, std::move(What)};
}

void ProblemsPart::JobEnded(std::uint32_t Id, const LogErrors& Errors, const LogView& View,
                            std::uint64_t LinesBefore, std::uint64_t LinesAfter) {
  const auto job = running_.find(Id);
  if (job == running_.end()) return;
  problems_.AddJob(Errors, View, job->second.Apart ? LinesBefore : job->second.From, job->second.What, LinesAfter);
  running_.erase(job);
  Refill();
}

std::string ProblemsPart::BatchEnded() {
  const bool ours = inBatch_;
  inBatch_ = false;
  if (!ours || problems_.All().empty()) return std::string();
  return FailedProblemsStatus(problems_.All().size(), problems_.FileCount());
}

void ProblemsPart::Refill() {
  if (!list_) return;
  SendMessageW(list_, LVM_SETITEMCOUNT, problems_.All().size(), LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, TRUE);
}

void ProblemsPart::OnListGetText(NMLVDISPINFOW& Info) {
  if (!(Info.item.mask & LVIF_TEXT) || Info.item.iItem < 0 ||
      static_cast<std::size_t>(Info.item.iItem) >= problems_.All().size())
    return;
  const Problem& problem = problems_.All()[static_cast<std::size_t>(Info.item.iItem)];
  switch (Info.item.iSubItem) {
    case 0: cell_ = Widen(problem.File); break;
    case 1: cell_ = std::to_wstring(problem.Line); break;
    case 2: cell_ = Widen(problem.Message); break;
    default: cell_ = Widen(problem.Job); break;
  }
  Info.item.pszText = cell_.data();
}

void ProblemsPart::GoTo(std::size_t Index) {
  problems_.GoneTo(Index);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list_, LVM_SETITEMSTATE, Index, reinterpret_cast<LPARAM>(&item));
  SendMessageW(list_, LVM_ENSUREVISIBLE, Index, FALSE);
  const Problem& problem = problems_.All()[Index];
  if (wires_.OpenInEditor) wires_.OpenInEditor(problem.Path, problem.Line);
}

void ProblemsPart::OnListActivated() {
  const LRESULT selected = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (selected >= 0 && static_cast<std::size_t>(selected) < problems_.All().size())
    GoTo(static_cast<std::size_t>(selected));
}

void ProblemsPart::OnListKeyDown(WORD Key) {
  if (Key == VK_ESCAPE) {
    ShowWindow(window_, SW_HIDE);
    return;
  }
  if (Key != VK_F4) return;
  // From the row the user chose last, if any.
  const LRESULT selected = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (selected >= 0) problems_.GoneTo(static_cast<std::size_t>(selected));
  const std::optional<std::size_t> next = GetKeyState(VK_SHIFT) < 0 ? problems_.Previous() : problems_.Next();
  if (next)
    GoTo(*next);
  else
    MessageBeep(MB_OK);
}

LRESULT ProblemsPart::OnMessage(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_NCCREATE:
      window_ = Hwnd;
      break;
    case WM_NCDESTROY:
      window_ = list_ = nullptr;
      break;
    case WM_SIZE:
      if (list_) MoveWindow(list_, 0, 0, LOWORD(LParam), HIWORD(LParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (list_) SetFocus(list_);
      return 0;
    case WM_CLOSE:
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(LParam);
      if (header.idFrom != kList) break;
      if (header.code == LVN_GETDISPINFOW) OnListGetText(*reinterpret_cast<NMLVDISPINFOW*>(LParam));
      if (header.code == NM_DBLCLK || header.code == NM_RETURN) OnListActivated();
      if (header.code == LVN_KEYDOWN) OnListKeyDown(reinterpret_cast<NMLVKEYDOWN*>(LParam)->wVKey);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(Hwnd, Message, WParam, LParam);
}

}  // namespace tolvane
