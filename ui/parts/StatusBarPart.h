// StatusBarPart: the status bar statusBar. Its first pane shows the
// window's text (a job's start, its end, a batch's progress) and after it the
// log's note while the log's box holds its reader's place; either may change
// without the other. A mark (Compile on Save being on) takes a pane of its
// own at the right, as wide as its text, while there is one.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace tolvane {

class StatusBarPart {
 public:
  // Takes over Bar, a status bar just made from the layout table.
  void Attach(HWND Bar);
  // The window's text; the log's note stays after it.
  void SetText(const std::string& Text);
  // The same for a text that changes many times a second (a batch's
  // progress): shown at once when the bar has not changed for a while,
  // otherwise a moment later, the newest of them. Under Wine each change
  // costs the window's thread about 1.7 ms (a batch of 100 jobs, eight at
  // once, changed it 300 times in 3.9 s).
  void SetTextSoon(const std::string& Text);
  // A text SetTextSoon holds back, shown now (a batch's first progress, which
  // would otherwise leave the last job's " Done." up for 100 ms more).
  void ShowPending();
  // The log's note ("" when there is none); the text stays before it.
  void SetNote(const std::string& Note);
  // The mark at the right ("" for none).
  void SetMark(const std::string& Mark);
  // The panes again for the bar's size (after a DPI change).
  void Relayout() {
    shown_.reset();
    Show();
  }

 private:
  // At most this often for SetTextSoon.
  static constexpr UINT kSoonMs = 100;
  static constexpr UINT_PTR kSoonTimer = 1;

  void Show();
  static LRESULT CALLBACK BarProc(HWND Bar, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Self);

  HWND bar_ = nullptr;
  std::string text_;
  std::string note_;
  std::string mark_;
  std::optional<std::pair<std::wstring, std::wstring>> shown_;  // what the bar shows: the text and note, the mark
  ULONGLONG shownAt_ = 0;
  bool soonPending_ = false;
};

}  // namespace tolvane
