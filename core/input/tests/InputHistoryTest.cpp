#include "core/input/InputHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

// Keys pressed in the line, and what it shows after each: "+text" sends text
// (the line then shows ""), "U" is Up, "D" is Down, "=text" types text over
// what the line shows.
std::vector<std::string> Play(InputHistory& History, const std::vector<std::string>& Keys) {
  std::string line;
  std::vector<std::string> shown;
  for (const std::string& key : Keys) {
    if (key[0] == '+') {
      History.Add(key.substr(1));
      line.clear();
    } else if (key[0] == '=') {
      line = key.substr(1);
    } else if (key == "U") {
      // No value means that the line stays as it is, so an Up with nothing sent leaves "dra"
      // standing.
      if (auto text = History.Up(line)) line = *text;
    } else if (key == "D") {
      if (auto text = History.Down()) line = *text;
    }
    shown.push_back(line);
  }
  return shown;
}

TEST(InputHistory, UpAndDownRecallLinesAsAConsoleDoes) {
  struct Case {
    const char* Name;
    std::vector<std::string> Keys;
    std::vector<std::string> Shown;
  };
  // In the draft case the first Up puts "dr" aside, the second Down brings it back, and the third
  // finds no browsing and changes nothing. Only the newest line is compared for repeats, so a, b,
  // a keeps three entries.
  const Case cases[] = {
      {"nothing sent: Up and Down leave the line", {"=dra", "U", "D"}, {"dra", "dra", "dra"}},
      {"Up walks back and stops at the oldest",
       {"+a", "+b", "+c", "U", "U", "U", "U"},
       {"", "", "", "c", "b", "a", "a"}},
      {"Down walks forward, then gives the draft back",
       {"+a", "+b", "=dr", "U", "U", "D", "D", "D"},
       {"", "", "dr", "b", "a", "b", "dr", "dr"}},
      {"sending ends the browsing: Up starts from the newest",
       {"+a", "+b", "U", "U", "+a", "U"},
       {"", "", "b", "a", "", "a"}},
      {"a recalled line sent again is kept once", {"+y", "U", "+y", "U", "U"}, {"", "y", "", "y", "y"}},
      {"an empty line is not kept", {"+n", "+", "U", "U"}, {"", "", "n", "n"}},
      {"an earlier line sent again is kept again", {"+a", "+b", "+a", "U", "U", "U"}, {"", "", "", "a", "b", "a"}},
  };
  for (const Case& c : cases) {
    // Each case needs its own history, or lines of the case before would be recalled.
    InputHistory history;
    EXPECT_EQ(Play(history, c.Keys), c.Shown) << c.Name;
  }
}

// With room for two, sending "3" drops "1", so the third Up stops at "2". The size is asked as
// well, since the keys alone show only what can be reached.
TEST(InputHistory, KeepsTheNewestLinesBeyondItsCapacity) {
  InputHistory history(2);
  EXPECT_EQ(Play(history, {"+1", "+2", "+3", "U", "U", "U"}), (std::vector<std::string>{"", "", "", "3", "2", "2"}));
  EXPECT_EQ(history.Size(), 2u);
}

}  // namespace

}  // namespace tolvane
