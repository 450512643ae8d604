// LogBox: the log's rich-text box, logBox, brought up to date with what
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
// A reader away from the end (scrolled up, or with text selected) keeps
// their place: a trim would take the oldest lines away under them (and a
// fresh box cannot be scrolled back reliably in Wine: in one of two runs the
// first visible line jumped to line 17,199), so while they are away the box
// takes text only as long as no trim is due, and then waits, held, until they
// are back at the end. End or Ctrl+End takes them there at once; so does
// scrolling to the bottom, which the window notices within kHeldPollMs.
//
// A rebuild (a trim or Clear) replaces the box by a fresh one of the same
// kind, id, place and style: Wine's RichEdit takes quadratic time to delete
// many paragraphs but destroys a box with 1 MiB of text in about 55 ms and
// reuses its memory. So the box's handle changes then; ask Box() (or the
// window, by the id) for it.
#pragma once

#include <windows.h>
#include <richedit.h>

#include <functional>
#include <optional>
#include <string>

#include "base/Base.h"
#include "core/log/LogModel.h"

namespace tolvane {

class LogBox {
 public:
  LogBox() = default;
  LogBox(const LogBox&) = delete;
  LogBox& operator=(const LogBox&) = delete;

  // How often the window looks whether a held reader is back at the end.
  static constexpr UINT kHeldPollMs = 200;

  // How far CatchUp got.
  enum class Progress {
    Current,  // the box shows everything
    Behind,   // call again soon
    Held,     // waits for its reader to come back to the end (call again now and then)
  };

  // Takes over Box, an empty rich-text box: the log's fixed-pitch font at
  // the height of Font (FormFonts.h), no length limit of its own (LogView bounds it), no undo
  // copy, the window background. Wake is called when End takes a held
  // reader to the end: the box should catch up soon.
  void Attach(HWND Box, HFONT Font, std::function<void()> Wake = nullptr);
  // The fixed-pitch font made again at the height of Font (a new DPI).
  void UseFontLike(HFONT Font);
  HWND Box() const { return box_; }
  // The units of the view the box holds.
  LONG Length() const { return length_; }
  // Edited: after each catch-up, while the box is not drawn, with the units
  // it holds and whether it was rebuilt (the log's links are marked then).
  // DoubleClicked: after the box's own handling of a double-click.
  void SetLinkHooks(std::function<void(HWND Box, LONG Length, bool Rebuilt)> Edited,
                    std::function<void()> DoubleClicked) {
    edited_ = std::move(Edited);
    doubleClicked_ = std::move(DoubleClicked);
  }

  // Clicked: after the box's own handling of a click (the button's release).
  void SetClickHook(std::function<void()> Clicked) { clicked_ = std::move(Clicked); }

  // Brings the box closer to View for about Seconds, and stops as soon as
  // input waits; holds it while its reader is away and a trim is due.
  Progress CatchUp(LogView& View, double Seconds);

 private:
  // Where the reader is.
  struct Reader {
    CHARRANGE Selection{};
    bool CaretAtEnd = true;
    bool AtEnd = true;
    POINT Scroll{};
    bool Away() const { return !AtEnd || Selection.cpMin != Selection.cpMax; }
  };
  Reader Look() const;
  static LRESULT CALLBACK KeyProc(HWND Box, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Self);
  LONG Moved(LONG Old, const LogEdit& Edit) const;
  void Reselect(const Reader& Before, const LogEdit& Edit);
  void Rescroll(const Reader& Before, const LogEdit& Edit);
  void Setup(HWND Box);
  bool Renew();
  void Apply(const LogEdit& Edit);
  void Insert(const std::vector<LogRun>& Runs);

  HWND box_ = nullptr;
  DWORD style_ = 0;  // as made, without WS_VISIBLE (Renew)
  LONG length_ = 0;
  bool held_ = false;
  // Within a catch-up: the selection is at the end, in this ink's colour,
  // so the next run of the same ink goes in without selecting the end and
  // setting its colour again (about 0.2 ms each a step under Wine, 0.4 s of
  // the 4.8 s an 8 MiB flood spent in the box).
  std::optional<LogInk> endInk_;
  std::function<void()> wake_;
  std::function<void(HWND Box, LONG Length, bool Rebuilt)> edited_;
  std::function<void()> doubleClicked_;
  std::function<void()> clicked_;
  UniqueFont font_;
};

}  // namespace tolvane
