// LogBox: the log's rich-text box, rtfOut, changed as LogView's edits say.
//
// The log follows only a reader at its end: when new text comes, the box
// scrolls to it only if it was scrolled to the end; otherwise the scroll
// position stays. The user's selection is kept either way (a caret at the
// end stays at the end). Tool text is black, the program's lines red; the
// font is a fixed-pitch one (Consolas where the system has it, otherwise the
// nearest fixed-pitch face) at the height of the window's other text.
//
// A rebuild (a trim or Clear) replaces the box by a fresh one of the same
// kind, id, place and style: Wine's RichEdit takes quadratic time to delete
// many paragraphs but destroys a box with 1 MiB of text in about 55 ms and
// reuses its memory. So the box's handle changes then; ask Box() (or the
// window, by the id) for it.
#pragma once

#include <windows.h>
#include <richedit.h>

#include <string>

#include "LogView.h"
#include "UniqueHandle.h"

class LogBox {
 public:
  LogBox() = default;
  LogBox(const LogBox&) = delete;
  LogBox& operator=(const LogBox&) = delete;

  // Takes over Box, an empty rich-text box: the fixed-pitch font at the
  // height of Font, no length limit of its own (LogView bounds it), no undo
  // copy, the window background.
  void Attach(HWND Box, HFONT Font);
  HWND Box() const { return box_; }

  void Apply(const LogEdit& Edit);

  // Consolas, or the face the system gives for a fixed-pitch font.
  static std::wstring FixedPitchFace();

 private:
  // Where the reader is.
  struct Reader {
    CHARRANGE Selection{};
    bool CaretAtEnd = true;
    bool AtEnd = true;
    POINT Scroll{};
    LONG FirstVisible = 0;
  };
  Reader Look(bool Rebuild) const;
  LONG Moved(LONG Old, const LogEdit& Edit) const;
  void Reselect(const Reader& Before, const LogEdit& Edit);
  void Rescroll(const Reader& Before, const LogEdit& Edit);
  void Setup(HWND Box);
  bool Renew();
  void Insert(const std::vector<LogRun>& Runs);

  HWND box_ = nullptr;
  LONG length_ = 0;
  UniqueFont font_;
};
