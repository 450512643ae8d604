#include "core/log/LogView.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/Base.h"

namespace tolvane {

namespace {

// The rich-text box as the edits describe it: what LogBox does to the real one.
struct BoxModel {
  std::u16string Text;
  std::vector<LogInk> Inks;

  void Apply(const LogEdit& Edit) {
    if (Edit.Rebuild) {
      Text.clear();
      Inks.clear();
    } else {
      ASSERT_LE(Edit.From, Text.size());
      Text.erase(Edit.From);
      Inks.resize(Edit.From);
    }
    for (const LogRun& run : Edit.Insert) {
      ASSERT_FALSE(run.Text.empty());
      Text += run.Text;
      Inks.insert(Inks.end(), run.Text.size(), run.Ink);
    }
    ASSERT_EQ(Text.size(), Edit.Length);
  }
  std::string Utf8() const { return utf8::FromUtf16(Text); }
};

// A view and the box its edits make, checked against each other at every write.
struct Fixture {
  explicit Fixture(const LogView::Limits& Bounds = LogView::Limits{}) : View(Bounds) {}
  void Write(const std::string& Text, LogInk Ink = LogInk::Tool) {
    View.Write(Text, Ink);
    CatchUp();
  }
  // Brings the box up to date in steps of Budget.
  void CatchUp(std::size_t Budget = static_cast<std::size_t>(-1)) {
    while (!View.BoxCurrent()) {
      const LogEdit edit = View.Next(Budget);
      ASSERT_TRUE(edit.Changes());
      ASSERT_TRUE(edit.Length - edit.From <= Budget || edit.Length - edit.From == Budget + 1);
      Box.Apply(edit);
    }
    ASSERT_FALSE(View.Next(Budget).Changes());
    ASSERT_EQ(Box.Text, View.Shown());
  }
  LogView View;
  BoxModel Box;
};

TEST(LogView, LineEndsAreAConsoles) {
  struct Case {
    std::vector<std::string> Writes;
    std::string Shown;  // "\r" ends a line in the box
  };
  const Case cases[] = {
      {{"one\r\ntwo\r\n"}, "one\rtwo\r"},
      {{"one\r\r\ntwo"}, "one\rtwo"},  // "\n" written in text mode by a C program
      {{"one\ntwo\n"}, "one\rtwo\r"},
      {{"one\n\ntwo"}, "one\r\rtwo"},
      {{"one\r\n\r\ntwo"}, "one\r\rtwo"},
      {{"abcdef\rXY"}, "XYcdef"},  // a lone CR: back to the line's start
      {{" 10%\r 50%\r100%\r\ndone\r\n"}, "100%\rdone\r"},
      {{"abc\r", "\n", "def"}, "abc\rdef"},    // a CR at the end of a write waits
      {{"abc\r", "\r\n", "def"}, "abc\rdef"},  // and CR CR LF across writes
      {{"abc\r", "X"}, "Xbc"},
      {{"abc\r\r\rX"}, "Xbc"},
      {{"ab\bX"}, "aX"},
      {{"\b\bab\b\b\bc"}, "cb"},  // backspace stops at the line's start
      {{"a\tb\x01"
        "c"},
       "a\tb\xEF\xBF\xBD"
       "c"},
      {{std::string("a\0b\a\x7F", 5)}, "ab\xEF\xBF\xBD"},
      {{"\xE6\x97\xA5\xE6\x9C\xAC!\r\xF0\x9F\x98\x80"}, "\xF0\x9F\x98\x80\xE6\x9C\xAC!"},  // character for character
  };
  for (const Case& c : cases) {
    Fixture f;
    for (const std::string& w : c.Writes) f.Write(w);
    EXPECT_EQ(f.Box.Utf8(), c.Shown) << ::testing::PrintToString(c.Writes);
  }
}

TEST(LogView, TheProgramsLinesStandOnLinesOfTheirOwnAndNeverOverwrite) {
  Fixture f;
  f.Write("abc");
  f.Write("12:00:00 complete.\r\n", LogInk::Message);  // after the tool's unfinished line
  f.Write("first\rX");
  f.Write("failed!\r\n", LogInk::Message);  // below "Xirst", not over it
  f.Write("progress\r");
  f.Write("second\r\n", LogInk::Message);  // the waiting CR ends the tool's line
  f.Write("\r");
  f.Write("third\r\n", LogInk::Message);  // an empty line stays one line
  f.Write("Overwrite? [y/N] ");
  f.Write("10:21:59 PM stopped.\r\n", LogInk::Message);
  f.Write("fourth\r\n", LogInk::Message);  // two in a row are two lines
  f.Write("next");                         // and what follows starts a new one
  EXPECT_EQ(f.Box.Utf8(),
            "abc\r12:00:00 complete.\rXirst\rfailed!\rprogress\rsecond\rthird\rOverwrite? [y/N] \r"
            "10:21:59 PM stopped.\rfourth\rnext");
  const std::u16string& text = f.Box.Text;
  auto inkAt = [&](const char16_t* Part) { return f.Box.Inks[text.find(Part)]; };
  EXPECT_EQ(inkAt(u"abc"), LogInk::Tool);
  EXPECT_EQ(inkAt(u"\r12:00"), LogInk::Tool);  // the tool's line end
  EXPECT_EQ(inkAt(u"12:00"), LogInk::Message);
  EXPECT_EQ(inkAt(u"Xirst"), LogInk::Tool);
  EXPECT_EQ(inkAt(u"failed"), LogInk::Message);
  EXPECT_EQ(inkAt(u"progress"), LogInk::Tool);
  EXPECT_EQ(inkAt(u"Overwrite"), LogInk::Tool);
  EXPECT_EQ(inkAt(u"10:21"), LogInk::Message);
  EXPECT_EQ(inkAt(u"next"), LogInk::Tool);
}

TEST(LogView, ALongLineIsShownInPiecesOfTheWidth) {
  LogView::Limits bounds;
  bounds.Width = 4;
  Fixture f(bounds);
  f.Write("abcdefghij");
  EXPECT_EQ(f.Box.Utf8(), "abcd\refgh\rij");
  f.Write("\rX");  // back to the start of the last piece, as a console's wrapped row
  EXPECT_EQ(f.Box.Utf8(), "abcd\refgh\rXj");
  f.Write("YZW\n1234");
  EXPECT_EQ(f.Box.Utf8(), "abcd\refgh\rXYZW\r1234");
  f.Write("\n");  // a line of exactly the width is one line
  EXPECT_EQ(f.Box.Utf8(), "abcd\refgh\rXYZW\r1234\r");
}

// Whether Text holds half a surrogate pair.
bool HasLoneSurrogate(const std::u16string& Text) {
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const bool high = Text[i] >= 0xD800 && Text[i] <= 0xDBFF, low = Text[i] >= 0xDC00 && Text[i] <= 0xDFFF;
    if (low) return true;
    if (high && (i + 1 == Text.size() || Text[i + 1] < 0xDC00 || Text[i + 1] > 0xDFFF)) return true;
    if (high) ++i;
  }
  return false;
}

// Characters beyond the BMP are two units in the box; a piece's break, an
// overwrite and backspace treat them as one character.
TEST(LogView, ASurrogatePairIsNeverSplit) {
  const std::string smile = "\xF0\x9F\x98\x80", cat = "\xF0\x9F\x90\x88";  // U+1F600, U+1F408
  struct Case {
    std::vector<std::string> Writes;
    std::string Shown;
  };
  const Case cases[] = {
      {{"abc" + smile + "d"}, "abc" + smile + "\rd"},  // the piece ends after the pair
      {{smile + smile + smile}, smile + smile + "\r" + smile},
      {{"abc", smile, "de"}, "abc" + smile + "\rde"},
      {{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" + smile},
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" + smile},  // 3-byte UTF-8
      {{smile + "bc\rX"}, "Xbc"},                        // a unit over a pair takes all of it
      {{"abc\r" + smile}, smile + "bc"},                 // a pair over a unit
      {{smile + "b\r" + cat}, cat + "b"},                // a pair over a pair
      {{"a" + smile + "\bX"}, "aX"},                     // backspace steps over the whole pair
      {{"a" + smile + "\b\bX"}, "X" + smile},
  };
  LogView::Limits bounds;
  bounds.Width = 4;
  for (const Case& c : cases) {
    Fixture f(bounds);
    for (const std::string& w : c.Writes) f.Write(w);
    EXPECT_EQ(f.Box.Utf8(), c.Shown) << ::testing::PrintToString(c.Writes);
  }

  // Long lines of pairs, ASCII and CRs at random, broken at every width.
  std::mt19937 random(5);
  const std::string kinds[] = {smile, cat, "a", "\xC3\xA9", "\r", "\b", "\n"};
  for (std::size_t width = 1; width <= 9; ++width) {
    bounds.Width = width;
    Fixture f(bounds);
    for (int write = 0; write < 300; ++write) {
      std::string text;
      for (int n = random() % 9; n > 0; --n) text += kinds[random() % 7 < 4 ? random() % 4 : 4 + random() % 3];
      f.Write(text);
      ASSERT_FALSE(HasLoneSurrogate(f.View.Shown())) << "width " << width << " write " << write;
    }
  }
}

TEST(LogView, PastItsBoundTheBoxKeepsTheNewestWholeLinesUnderTheNote) {
  LogView::Limits bounds;
  bounds.MaxUnits = 100;
  bounds.MaxLines = 1000;
  bounds.KeepUnits = 30;
  bounds.KeepLines = 1000;
  const std::string note = utf8::FromUtf16(LogView::kTrimNote);
  {
    Fixture f(bounds);
    for (int i = 0; i < 11; ++i) {  // lines of 10 units in the box: the 11th passes 100
      const std::string line = "line " + std::to_string(1000 + i) + "\r\n";
      f.Write(line);
      if (i < 10) {
        EXPECT_FALSE(f.View.Trimmed()) << i;
      }
    }
    EXPECT_TRUE(f.View.Trimmed());
    // The newest 30 units are 3 whole lines.
    EXPECT_EQ(f.Box.Utf8(), note + "line 1008\rline 1009\rline 1010\r");
    for (std::size_t i = 0; i < note.size(); ++i) EXPECT_EQ(f.Box.Inks[i], LogInk::Message);
    EXPECT_EQ(f.Box.Inks[note.size()], LogInk::Tool);
    f.Write("more");
    EXPECT_EQ(f.Box.Utf8(), note + "line 1008\rline 1009\rline 1010\rmore");
  }
  {
    bounds.MaxLines = 5;
    bounds.KeepLines = 2;
    Fixture f(bounds);
    f.Write("a\nb\nc\nd\n");
    EXPECT_FALSE(f.View.Trimmed());
    f.Write("e\nf");
    EXPECT_EQ(f.Box.Utf8(), note + "e\rf");  // two lines, the unfinished one counted
    EXPECT_EQ(f.View.Lines(), 2u);
  }
}

TEST(LogView, TheBoxCatchesUpInStepsAndTrimmingKeepsAnExactTail) {
  LogView::Limits bounds;
  bounds.MaxUnits = 60;
  bounds.MaxLines = 8;
  bounds.KeepUnits = 25;
  bounds.KeepLines = 3;
  std::mt19937 random(11);
  const char kAlphabet[] = "abcde\r\n\r\n";
  for (int round = 0; round < 300; ++round) {
    Fixture f(bounds);
    // A console fed the whole stream, without bounds.
    std::vector<std::u16string> lines{u""};
    std::size_t column = 0;
    bool cr = false;
    // The box is brought up to date after some writes only, in steps.
    std::u16string synced;
    std::size_t syncedLastLine = 0;
    for (int write = 0; write < 40; ++write) {
      std::string text;
      for (int n = random() % 12; n > 0; --n) text += kAlphabet[random() % (sizeof kAlphabet - 1)];
      for (char ch : text) {
        if (ch == '\r') {
          cr = true;
        } else if (ch == '\n') {
          cr = false;
          lines.emplace_back();
          column = 0;
        } else {
          if (cr) cr = false, column = 0;
          std::u16string& line = lines.back();
          if (column < line.size())
            line[column] = ch;
          else
            line += ch;
          ++column;
        }
      }
      f.View.Write(text, LogInk::Tool);
      if (random() % 3 != 0) continue;

      const std::size_t budget = 1 + random() % 20;
      bool first = true;
      while (!f.View.BoxCurrent()) {
        const LogEdit edit = f.View.Next(budget);
        ASSERT_LE(edit.Length - edit.From, budget + 1);
        if (first && edit.Rebuild) {
          // What was kept of the finished lines the box had is where the edit says.
          f.Box.Apply(edit);
          for (std::size_t p = edit.Dropped; p < syncedLastLine; ++p) {
            const std::size_t now = p - edit.Dropped + edit.Added;
            if (now < f.Box.Text.size()) {
              ASSERT_EQ(f.Box.Text[now], synced[p]) << "round " << round << " at " << p;
            }
          }
        } else {
          ASSERT_FALSE(edit.Rebuild);
          ASSERT_GE(edit.From, first ? std::min(syncedLastLine, synced.size()) : f.Box.Text.size());
          f.Box.Apply(edit);
        }
        first = false;
      }
      ASSERT_EQ(f.Box.Text, f.View.Shown());
      synced = f.Box.Text;
      syncedLastLine = synced.rfind(u'\r') == std::u16string::npos ? 0 : synced.rfind(u'\r') + 1;

      std::u16string whole;
      for (std::size_t i = 0; i < lines.size(); ++i) whole += (i ? u"\r" : u"") + lines[i];
      // The note says how many lines the box was never given.
      const std::size_t note = f.View.Trimmed() ? LogView::TrimNote(f.View.LinesPassed()).size() : 0;
      const std::u16string tail = f.Box.Text.substr(note);
      ASSERT_LE(tail.size(), whole.size());
      const std::size_t at = whole.size() - tail.size();
      ASSERT_EQ(whole.substr(at), tail) << "round " << round << " write " << write;
      ASSERT_TRUE(at == 0 || whole[at - 1] == u'\r');
      ASSERT_LE(f.View.Lines(), bounds.MaxLines);
      const std::size_t unfinished = f.Box.Text.size() - (f.Box.Text.rfind(u'\r') + 1);
      ASSERT_LE(f.Box.Text.size() - note, bounds.MaxUnits + unfinished);
    }
  }
}

// A box that is not brought up to date (its reader is away from its end)
// learns that a trim is due and how many lines wait for it.
TEST(LogView, SaysWhenATrimIsDueAndHowManyLinesWait) {
  LogView::Limits bounds;
  bounds.MaxUnits = 100;
  bounds.KeepUnits = 30;
  Fixture f(bounds);
  f.Write("line 1000\nline 1001\n");
  EXPECT_EQ(f.View.LinesWaiting(), 0u);
  for (int i = 2; i < 9; ++i) f.View.Write("line " + std::to_string(1000 + i) + "\n", LogInk::Tool);
  EXPECT_FALSE(f.View.TrimDue());
  EXPECT_EQ(f.View.LinesWaiting(), 7u);
  for (int i = 9; i < 40; ++i) f.View.Write("line " + std::to_string(1000 + i) + "\n", LogInk::Tool);
  f.View.Write("unfinished", LogInk::Tool);  // not a line yet
  EXPECT_TRUE(f.View.TrimDue());
  EXPECT_EQ(f.View.LinesWaiting(), 38u);
  f.CatchUp(7);
  EXPECT_FALSE(f.View.TrimDue());
  EXPECT_EQ(f.View.LinesWaiting(), 0u);
  // Clear is no trim: it empties the box whoever reads it.
  f.View.Write("\n", LogInk::Tool);
  f.View.Clear();
  EXPECT_FALSE(f.View.TrimDue());
  EXPECT_EQ(f.View.LinesWaiting(), 0u);
}

// Lines trimmed away before the box was given them (output faster than the
// box shows it) are counted, and the note says how many; lines the box had
// shown are trimmed without a word.
TEST(LogView, ATrimSaysHowManyLinesTheBoxPassedOver) {
  LogView::Limits bounds;
  bounds.MaxUnits = 100;
  bounds.KeepUnits = 30;
  Fixture f(bounds);
  f.Write("line 1000\nline 1001\n");
  for (int i = 2; i < 40; ++i) f.View.Write("line " + std::to_string(1000 + i) + "\n", LogInk::Tool);
  f.CatchUp(7);
  ASSERT_TRUE(f.View.Trimmed());
  const std::uint64_t passed = f.View.LinesPassed();
  EXPECT_EQ(passed, f.View.LinesHidden() - 2);
  EXPECT_EQ(f.Box.Utf8().substr(0, f.Box.Utf8().find('\r') + 1),
            "(Earlier output is not shown here; File > Save Log As... saves all of it. " + std::to_string(passed) +
                " lines of it were passed over, coming faster than the log could show them.)\r");
  for (int i = 40; i < 80; ++i) f.Write("line " + std::to_string(1000 + i) + "\n");
  EXPECT_EQ(f.View.LinesPassed(), passed);
  EXPECT_EQ(f.Box.Text.rfind(LogView::TrimNote(passed), 0), 0u);
  EXPECT_EQ(LogView::TrimNote(0), LogView::kTrimNote);
  f.View.Clear();
  EXPECT_EQ(f.View.LinesPassed(), 0u);
}

TEST(LogView, ClearEmptiesTheBoxAndForgetsAWaitingCr) {
  LogView::Limits bounds;
  bounds.MaxUnits = 20;
  bounds.KeepUnits = 5;
  Fixture f(bounds);
  f.Write("0123456789\n0123456789\nabc\r");
  ASSERT_TRUE(f.View.Trimmed());
  f.View.Write("more", LogInk::Tool);  // not yet in the box
  f.View.Clear();
  EXPECT_FALSE(f.View.BoxCurrent());
  const LogEdit edit = f.View.Next();
  EXPECT_TRUE(edit.Rebuild);
  EXPECT_GE(edit.Dropped, f.Box.Text.size());  // nothing of the box is kept
  f.Box.Apply(edit);
  EXPECT_EQ(f.Box.Utf8(), "");
  EXPECT_TRUE(f.View.BoxCurrent());
  EXPECT_FALSE(f.View.Trimmed());
  f.Write("\nx");  // the CR before Clear is forgotten: this LF is a line of its own
  EXPECT_EQ(f.Box.Utf8(), "\rx");
}

TEST(LogView, AHugeWriteIsShownAsOneRebuildOfTheNewestPart) {
  LogView::Limits bounds;
  bounds.MaxUnits = 1 << 16;
  bounds.MaxLines = 2000;
  bounds.KeepUnits = 1 << 14;
  bounds.KeepLines = 500;
  Fixture f(bounds);
  std::string text;
  for (int i = 0; text.size() < 8 * bounds.MaxUnits; ++i)
    text += "line " + std::to_string(i) + " " + std::string(70, '.') + "\r\n";
  f.View.Write(text, LogInk::Tool);
  const LogEdit edit = f.View.Next();
  EXPECT_TRUE(edit.Rebuild);
  f.Box.Apply(edit);
  EXPECT_TRUE(f.View.BoxCurrent());
  EXPECT_LE(f.Box.Text.size(), bounds.MaxUnits + 100);
  EXPECT_LE(f.View.Lines(), bounds.MaxLines);
  const std::u16string wide = utf8::ToUtf16(text.substr(text.size() - 2000));
  std::u16string newest;
  for (char16_t c : wide)
    if (c != u'\n') newest += c;
  EXPECT_EQ(f.Box.Text.substr(f.Box.Text.size() - newest.size()), newest);

  // One line of 2 MiB (no line end ever): pieces, bounded.
  Fixture g(bounds);
  const std::string piece(1 << 18, 'x');
  for (int i = 0; i < 8; ++i) g.Write(piece);
  EXPECT_LE(g.Box.Text.size(), bounds.MaxUnits + bounds.Width + 100);
  EXPECT_EQ(g.Box.Text.back(), u'x');
}

}  // namespace

}  // namespace tolvane
