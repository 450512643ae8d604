// StatusBarPart: the status bar StatusBar1, one simple pane. It shows the
// window's text (a job's start, its end, a batch's progress) and after it the
// log's note while the log's box holds its reader's place; either may change
// without the other.
#pragma once

#include <windows.h>

#include <string>

class StatusBarPart {
 public:
  // Takes over Bar, a status bar just made from the layout table.
  void Attach(HWND Bar);
  // The window's text; the log's note stays after it.
  void SetText(const std::string& Text);
  // The log's note ("" when there is none); the text stays before it.
  void SetNote(const std::string& Note);

 private:
  void Show();

  HWND bar_ = nullptr;
  std::string text_;
  std::string note_;
};
