// LogView: what the log's rich-text box shows, what the box has of it, and
// the edits that bring the box up to date. Portable: no Windows header; the
// window applies the edits (LogBox.h).
//
// The text is that of a console: CR LF, CR CR LF (a C program's "\r\n" in
// text mode) and a lone LF each end a line; a lone CR returns to the start
// of the line, so what follows overwrites it (a progress bar updates in
// place); a CR at the end of a write waits for the next one to say which it
// is. Backspace steps back one character. A character overwrites a character
// (a surrogate pair counts as one: two units of the box). NUL and BEL show nothing, other
// control characters (but TAB) show as U+FFFD. The program's own lines
// (LogInk::Message) never overwrite and stand on lines of their own: a line
// the tool left unfinished ends before one. What was sent to the tool's input
// (LogInk::Input) goes where a console echoes it, after the tool's prompt at
// the end of its line, never over it, and ends that line.
//
// The box is bounded, because Wine's RichEdit costs about 2.8 KB per
// paragraph plus 45-110 bytes per character and does not give that memory
// back (bench_log): past MaxUnits characters or MaxLines lines, the box is
// rebuilt with only the newest KeepUnits characters / KeepLines lines (whole
// lines) under a one-line note that the earlier output is saved. Wine deletes
// paragraphs from the top of a box in quadratic time (a quarter of 4 MiB:
// 5 minutes; emptying 1 MiB of 80-character lines: 44 s) but builds a fresh
// box in linear time, so trimming is a rebuild, and it comes in large steps.
//
// Very long lines are broken into pieces of Width characters for the box
// only (LogStore keeps them whole), never between the halves of a surrogate
// pair (such a piece holds Width + 1 units): Wine's RichEdit wraps a paragraph in time
// and memory that grow with the square of its length (in lines of 4,096
// characters a character costs 313 bytes and 5 us to add, 1,024: 108 bytes
// and 1.9 us, 512: 73 bytes, 256: 65 bytes, 80: 80 bytes and 1.2 us). With
// pieces of 512 a 2 MB line is shown in 1.8 s at a peak of 97 MB, with 1,024
// it took 7.9 s and 260 MB (bench_log).
//
// The box is brought up to date in steps (Next), each adding at most a given
// number of characters: Wine's RichEdit takes 1.2 us per character of
// 80-character lines and 2 us in long lines, so one tick's read of the pipe
// (up to ShellPipe::OutputPipeSize, 384 KiB) shown at once would keep the
// window from answering for up to a second. Between steps the window answers
// its user; whatever the box has not caught up with when the view is trimmed
// is never shown.
//
// Positions and lengths are in the box's units: UTF-16 code units, a line
// end being one "\r".
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

// Who wrote a text: a tool (black in the box), the program (red), or the
// user, as input sent to the tool (blue).
enum class LogInk { Tool, Message, Input };

struct LogRun {
  std::u16string Text;
  LogInk Ink;
};

// One change of the box. Unless Rebuild, everything from From to the end of
// the box is replaced by Insert (From is the box's length when text is only
// added). With Rebuild, the box is emptied first and Insert is the start of
// its new content; a position Old of the box before the change is then
// Old - Dropped + Added, unless Old < Dropped: that text is gone.
struct LogEdit {
  bool Rebuild = false;
  std::size_t From = 0;
  std::vector<LogRun> Insert;
  std::size_t Length = 0;  // the box's length after the change
  std::size_t Dropped = 0;
  std::size_t Added = 0;

  bool Changes() const { return Rebuild || !Insert.empty(); }
};

class LogView {
 public:
  struct Limits {
    std::size_t Width = 512;         // characters of a piece of a long line
    std::size_t MaxUnits = 1 << 20;  // the box is trimmed beyond these
    std::size_t MaxLines = 20000;
    std::size_t KeepUnits = 1 << 18;  // and keeps at most these
    std::size_t KeepLines = 5000;
  };

  // The first line of a trimmed box.
  static const char16_t kTrimNote[];
  // It, once lines have been trimmed away before the box was given them
  // (the tool wrote faster than the box shows): "(Earlier output is not
  // shown here; File > Save Log As... saves all of it. 1200 lines of it were
  // passed over, coming faster than the log could show them.)"
  static std::u16string TrimNote(std::uint64_t PassedLines);
  // What the status bar adds while the box waits for its reader to come back
  // to its end (LogBox.h): "   Log held at your place: 1200 new lines
  // below; End shows them."
  static std::string HeldNote(std::uint64_t Lines);

  LogView() : LogView(Limits{}) {}
  explicit LogView(const Limits& Bounds);

  // Adds Text (UTF-8) written by Ink.
  void Write(std::string_view Text, LogInk Ink);
  // Empties the log.
  void Clear();

  // The next change of the box, adding at most Budget characters (a little
  // more rather than cut a surrogate pair); nothing when the box is current.
  LogEdit Next(std::size_t Budget = static_cast<std::size_t>(-1));
  // Whether the box shows all of Shown().
  bool BoxCurrent() const { return !rebuildDue_ && boxValid_ == shown_.size(); }
  // Whether the box's next change rebuilds it without its oldest lines (a
  // trim; not a Clear, which empties it anyway).
  bool TrimDue() const { return rebuildDue_ && dropped_ != static_cast<std::size_t>(-1); }
  // How many lines (pieces of long lines counted apart) have ended since
  // what the box was last given.
  std::uint64_t LinesWaiting() const;

  // What the box is to show.
  const std::u16string& Shown() const { return shown_; }
  // The lines below the note, the unfinished last one included.
  std::size_t Lines() const { return starts_.size(); }
  bool Trimmed() const { return note_ > 0; }
  // How many of the saved log's lines (LogStore.h: each ends with LF) were
  // trimmed away: the box shows from the saved log's line LinesHidden() + 1
  // on. A long line broken into pieces counts once, as the saved log has it.
  std::uint64_t LinesHidden() const { return linesHidden_; }
  // How many of those the box was never given (TrimNote).
  std::uint64_t LinesPassed() const { return linesPassed_; }

  // Lines by number: every line since the last Clear counts, from 0 (pieces
  // of long lines apart), trimmed ones too, so a line keeps its number while
  // it is shown. A line that has ended never changes.
  struct ShownLine {
    std::size_t Start = 0;      // in Shown()
    std::size_t Length = 0;     // without its line end
    LogInk Ink = LogInk::Tool;  // of its first character
  };
  std::uint64_t LinesEnded() const { return linesBefore_ + starts_.size() - 1; }
  // The number of the first line shown (below the note of a trim).
  std::uint64_t FirstLine() const { return linesBefore_; }
  // Line Number, ended or the unfinished last one; false when it is not shown.
  bool Line(std::uint64_t Number, ShownLine& Line) const;
  // The number of the line that holds Shown()[Position] (its line end
  // included); false for the note or past the end.
  bool LineAt(std::size_t Position, std::uint64_t& Number) const;

 private:
  // Shown()[From, To) in runs of one ink.
  std::vector<LogRun> Runs(std::size_t From, std::size_t To) const;
  std::size_t Index(std::uint64_t Stream) const { return static_cast<std::size_t>(Stream - base_) + note_; }
  std::uint64_t End() const { return base_ + (shown_.size() - note_); }
  std::size_t LineLength() const { return shown_.size() - Index(starts_.back()); }
  void PutAll(const std::u16string& Units, LogInk Ink);
  void Put(char16_t Unit, LogInk Ink);
  void Add(char16_t Unit, LogInk Ink);
  // Piece: a long line goes on in a new piece (the saved log has no line end there).
  void Break(LogInk Ink, bool Piece = false);
  void Trim();
  // The box's positions before are now Old - Dropped + Added.
  void Rebuild(std::size_t Dropped, std::size_t Added);

  Limits limits_;
  std::u16string shown_;
  std::size_t note_ = 0;    // units of the note at the top; 0 until the first trim
  std::uint64_t base_ = 0;  // the stream position of shown_[note_]
  // Stream positions (units since the last Clear, notes not counted) of the
  // starts of the lines shown, and of the changes of ink.
  std::deque<std::uint64_t> starts_{0};
  std::deque<std::pair<std::uint64_t, LogInk>> inks_;
  // For each of starts_: whether the line before it ended with a line end of
  // the saved log (not a piece's break).
  std::deque<bool> afterLineEnd_{false};
  std::uint64_t linesHidden_ = 0;  // the saved log's lines ended before base_
  std::uint64_t linesPassed_ = 0;  // of them, never given to the box
  std::uint64_t linesBefore_ = 0;  // lines ended before base_ (trimmed away)
  std::uint64_t linesGiven_ = 0;   // lines ended in what the box was given
  std::size_t column_ = 0;         // where the next character goes in the current line
  bool pendingCr_ = false;
  // The box: it holds shown_[0, boxValid_) and perhaps an older version of
  // what follows, unless it is due to be rebuilt (then dropped_ and added_
  // say where its text went).
  std::size_t boxValid_ = 0;
  bool rebuildDue_ = false;
  std::size_t dropped_ = 0;
  std::size_t added_ = 0;
};

}  // namespace tolvane
