#include "ui/parts/StatusBarPart.h"

#include <commctrl.h>

#include <algorithm>

#include "base/Base.h"
#include "ui/parts/FormControls.h"

namespace tolvane {

void StatusBarPart::Attach(HWND Bar) {
  bar_ = Bar;
  shown_.reset();
  if (bar_) SetWindowSubclass(bar_, BarProc, 0, reinterpret_cast<DWORD_PTR>(this));
  Show();
}

void StatusBarPart::SetText(const std::string& Text) {
  text_ = Text;
  if (soonPending_ && bar_) KillTimer(bar_, kSoonTimer);
  soonPending_ = false;
  Show();
}

void StatusBarPart::SetTextSoon(const std::string& Text) {
  text_ = Text;
  if (soonPending_) return;
  const ULONGLONG now = GetTickCount64();
  if (!bar_ || now - shownAt_ >= kSoonMs) return Show();
  // With the last change 30 ms ago the timer gets 70 ms. Texts that come meanwhile only replace
  // text_, so the timer shows the newest.
  soonPending_ = SetTimer(bar_, kSoonTimer, static_cast<UINT>(kSoonMs - (now - shownAt_)), nullptr) != 0;
  if (!soonPending_) Show();
}

void StatusBarPart::ShowPending() {
  if (!soonPending_) return;
  if (bar_) KillTimer(bar_, kSoonTimer);
  soonPending_ = false;
  Show();
}

LRESULT CALLBACK StatusBarPart::BarProc(HWND Bar, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR /*Id*/,
                                        DWORD_PTR Self) {
  auto* self = reinterpret_cast<StatusBarPart*>(Self);
  if (Message == WM_TIMER && WParam == kSoonTimer) {
    KillTimer(Bar, kSoonTimer);
    self->soonPending_ = false;
    self->Show();
    return 0;
  }
  if (Message == WM_NCDESTROY) {
    RemoveWindowSubclass(Bar, BarProc, 0);
    // From here on the setters only store. The comparison keeps a newer bar, attached in the
    // meantime, from being dropped.
    if (self->bar_ == Bar) self->bar_ = nullptr;
  }
  return DefSubclassProc(Bar, Message, WParam, LParam);
}

void StatusBarPart::SetNote(const std::string& Note) {
  if (Note == note_) return;
  note_ = Note;
  Show();
}

void StatusBarPart::SetMark(const std::string& Mark) {
  if (Mark == mark_) return;
  mark_ = Mark;
  Show();
}

// Without a mark the bar is one simple pane; with one, part 0 holds the text
// and the note as that pane did, and part 1 the mark.
void StatusBarPart::Show() {
  if (!bar_) return;
  const std::wstring text = Widen(text_ + note_);
  const std::wstring mark = Widen(mark_);
  // An unchanged bar is left alone: each change repaints it.
  if (shown_ && shown_->first == text && shown_->second == mark) return;
  const bool wasSimple = shown_ && shown_->second.empty();
  shown_.emplace(text, mark);
  shownAt_ = GetTickCount64();
  if (mark.empty()) {
    if (!wasSimple) SendMessageW(bar_, SB_SIMPLE, TRUE, 0);
    SendMessageW(bar_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  RECT client;
  GetClientRect(bar_, &client);
  const SIZE extent = TextExtentIn(bar_, mark);
  // The text's width, the pane's borders and about a character's room either side.
  const int parts[2] = {std::max<int>(0, client.right - extent.cx - 2 * extent.cy), -1};
  SendMessageW(bar_, SB_SIMPLE, FALSE, 0);
  SendMessageW(bar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(bar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(mark.c_str()));
}

}  // namespace tolvane
