// LogBox: the log's rich-text box, rtfOut, brought up to date with what
// LogView says it shows.
//
// CatchUp works for a bounded time (and stops sooner when input is waiting),
// so that the window answers its user within a fraction of a second however
// much output a read brought; the window calls it again from a timer, which
// waits for input and painting, until the box is current.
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

  // Takes over Box, an empty rich-text box: the log's fixed-pitch font at
  // the height of Font (FormFonts.h), no length limit of its own (LogView bounds it), no undo
  // copy, the window background.
  void Attach(HWND Box, HFONT Font);
  // The fixed-pitch font made again at the height of Font (a new DPI).
  void UseFontLike(HFONT Font);
  HWND Box() const { return box_; }

  // Brings the box closer to View for about Seconds, and stops as soon as
  // input waits; true once the box is current.
  bool CatchUp(LogView& View, double Seconds);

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
  void Apply(const LogEdit& Edit);
  void Insert(const std::vector<LogRun>& Runs);

  HWND box_ = nullptr;
  LONG length_ = 0;
  UniqueFont font_;
};
