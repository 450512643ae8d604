// StatusBarPart: the status bar StatusBar1. Its first pane shows the
// window's text (a job's start, its end, a batch's progress) and after it the
// log's note while the log's box holds its reader's place; either may change
// without the other. A mark (Compile on Save being on) takes a pane of its
// own at the right, as wide as its text, while there is one.
#pragma once

#include <windows.h>

#include <string>

namespace tolvane {

class StatusBarPart {
 public:
  // Takes over Bar, a status bar just made from the layout table.
  void Attach(HWND Bar);
  // The window's text; the log's note stays after it.
  void SetText(const std::string& Text);
  // The log's note ("" when there is none); the text stays before it.
  void SetNote(const std::string& Note);
  // The mark at the right ("" for none).
  void SetMark(const std::string& Mark);
  // The panes again for the bar's size (after a DPI change).
  void Relayout() { Show(); }

 private:
  void Show();

  HWND bar_ = nullptr;
  std::string text_;
  std::string note_;
  std::string mark_;
};

}  // namespace tolvane
