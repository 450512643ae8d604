#include "StatusBarPart.h"

#include <commctrl.h>

#include "WinText.h"

void StatusBarPart::Attach(HWND Bar) {
  bar_ = Bar;
  SendMessageW(bar_, SB_SIMPLE, TRUE, 0);
}

void StatusBarPart::SetText(const std::string& Text) {
  text_ = Text;
  Show();
}

void StatusBarPart::SetNote(const std::string& Note) {
  if (Note == note_) return;
  note_ = Note;
  Show();
}

void StatusBarPart::Show() {
  SendMessageW(bar_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Widen(text_ + note_).c_str()));
}
