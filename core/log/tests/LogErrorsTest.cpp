#include "core/log/LogErrors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tolvane {

namespace {

// A folder that holds Files: what the window's resolver answers.
struct Folder {
  std::set<std::string> Files{"a.txt", "b.txt"};
  // An empty string tells the scan that no such file exists. The lambda holds a pointer to this
  // Folder, so the Folder must outlive it.
  LogErrors::Resolver Resolver() const {
    return [this](const std::string& File) { return Files.count(File) ? "C:\\job\\" + File : std::string(); };
  }
};

struct Fixture {
  explicit Fixture(const LogView::Limits& Bounds = LogView::Limits{}) : View(Bounds) {}
  void Tool(const std::string& Text) { Write(Text, LogInk::Tool); }
  void Message(const std::string& Text) { Write(Text + "\r\n", LogInk::Message); }
  void Write(const std::string& Text, LogInk Ink) {
    View.Write(Text, Ink);
    Errors.Scan(View, Here.Resolver());
  }
  // Each entry is the view's line number, counted from 0, then the resolved path and the line in
  // that file: "4 C:\job\b.txt:4".
  std::vector<std::string> Places() const {
    std::vector<std::string> out;
    for (const LoggedError& e : Errors.All())
      out.push_back(std::to_string(e.Number) + " " + e.Path + ":" + std::to_string(e.Where.Line));
    return out;
  }
  Folder Here;
  LogView View;
  LogErrors Errors;
};

TEST(LogErrors, OnlyEndedToolLinesNamingExistingFiles) {
  Fixture f;
  f.Message("a.txt:1: the program's own line is no link");
  f.Tool("qarn: a.txt:2: x\r\nmissing.txt:3: no such file\r\nplain text\nb.txt(4): y\r\nqarn: a.txt:5: unfinished");
  EXPECT_EQ(f.Places(), (std::vector<std::string>{"1 C:\\job\\a.txt:2", "4 C:\\job\\b.txt:4"}));
  // The unfinished line counts once it ends (here: before the program's line).
  f.Message("done");
  EXPECT_EQ(f.Places().back(), "5 C:\\job\\a.txt:5");
  ASSERT_NE(f.Errors.OnLine(4), nullptr);
  EXPECT_EQ(f.Errors.OnLine(4)->Where.File, "b.txt");
  EXPECT_EQ(f.Errors.OnLine(3), nullptr);
}

TEST(LogErrors, AJobCountsItsOwnAndF4StartsAtItsFirst) {
  Fixture f;
  f.Tool("a.txt:1: earlier job\n");
  f.Message("12:00:00 Compile b.txt");
  f.Errors.JobStarts(f.View);
  EXPECT_EQ(f.Errors.JobCount(), 0u);
  EXPECT_EQ(f.Errors.JobFirst(), nullptr);
  f.Tool("b.txt:3: x\nb.txt:7: y\n");
  EXPECT_EQ(f.Errors.JobCount(), 2u);
  ASSERT_NE(f.Errors.JobFirst(), nullptr);
  EXPECT_EQ(f.Errors.JobFirst()->Where.Line, 3);
  ASSERT_NE(f.Errors.Next(), nullptr);
  // JobStarts limits the count and JobFirst, not the walk: stepping back crosses into the earlier
  // job.
  EXPECT_EQ(f.Errors.Previous()->Where.File, "a.txt");  // back to the earlier job's
}

TEST(LogErrors, F4AndShiftF4StepAndStopAtTheEnds) {
  Fixture f;
  f.Tool("a.txt:1: x\nnoise\nb.txt:2: y\na.txt:3: z\n");
  std::vector<int> walk;
  auto step = [&](const LoggedError* e) { walk.push_back(e ? e->Where.Line : 0); };
  step(f.Errors.Previous());  // before the first: nothing
  for (int i = 0; i < 4; ++i) step(f.Errors.Next());
  for (int i = 0; i < 3; ++i) step(f.Errors.Previous());
  // 0 stands for a null result. The fourth Next finds nothing and leaves the position on the last
  // error, so the Previous after it gives 2, not 3.
  EXPECT_EQ(walk, (std::vector<int>{0, 1, 2, 3, 0, 2, 1, 0}));
  f.Errors.GoneTo(2);  // a double-click on b.txt's line
  EXPECT_EQ(f.Errors.Next()->Where.Line, 3);
}

TEST(LogErrors, ATrimTakesItsLinesErrorsAndClearAll) {
  LogView::Limits small;
  small.MaxLines = 6;
  small.KeepLines = 3;
  Fixture f(small);
  f.Tool("a.txt:1: x\nb.txt:2: y\nnoise\nnoise\nnoise\na.txt:6: z\nnoise\n");
  ASSERT_TRUE(f.View.Trimmed());
  // Seven lines exceed MaxLines, so the oldest go with their errors, while a.txt:6 keeps its
  // number 5.
  EXPECT_EQ(f.Places(), (std::vector<std::string>{"5 C:\\job\\a.txt:6"}));
  LogView::ShownLine line;
  ASSERT_TRUE(f.View.Line(5, line));
  std::uint64_t number = 0;
  ASSERT_TRUE(f.View.LineAt(line.Start + 2, number));
  EXPECT_EQ(number, 5u);
  f.View.Clear();
  // The view numbers its lines from 0 again after Clear, so errors kept from before would point at
  // the wrong lines.
  f.Errors.Clear();
  f.Tool("b.txt:9: again\n");
  EXPECT_EQ(f.Places(), (std::vector<std::string>{"0 C:\\job\\b.txt:9"}));
}

}  // namespace

}  // namespace tolvane
