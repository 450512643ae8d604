#include "core/log/ProblemList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tolvane {

namespace {

// The log of jobs, each job's error lines gathered as it ends.
struct Jobs {
  std::set<std::string> Files{"a.txt", "b.txt", "B.TXT", "c.txt"};
  LogView View;
  LogErrors Errors;
  ProblemList Problems;

  void Job(const std::string& Name, const std::string& Output) {
    View.Write("12:00:00 " + Name + "\r\n", LogInk::Message);
    const std::uint64_t from = View.LinesEnded();
    View.Write(Output, LogInk::Tool);
    View.Write("12:00:01 failed, exit code 3.\r\n", LogInk::Message);
    Errors.Scan(View, [this](const std::string& File) { return Files.count(File) ? "C:\\mods\\" + File : ""; });
    Problems.AddJob(Errors, View, from, Name);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const Problem& p : Problems.All())
      rows.push_back(p.File + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) + " " + p.Message + " [" +
                     p.Job + "]");
    return rows;
  }
};

// Sorted by file (letter case ignored), line and column, the same place in
// the order written; only a job's own lines, naming existing files.
TEST(ProblemList, GathersEachJobsErrorsInFileAndLineOrder) {
  Jobs jobs;
  jobs.Job("Compile b", "qarn: b.txt:9: nine\r\nqarn: a.txt:3: three\r\nmissing.txt:1: no such file\r\nplain\r\n");
  jobs.Job("Compile B", "qarn: B.TXT:2: two\r\nqarn: a.txt:3:1: column\r\nqarn: a.txt:3: again\r\n");
  jobs.Job("Compile c", "nothing wrong\r\n");
  EXPECT_EQ(jobs.Rows(), (std::vector<std::string>{"a.txt:3:0 three [Compile b]", "a.txt:3:0 again [Compile B]",
                                                    "a.txt:3:1 column [Compile B]", "B.TXT:2:0 two [Compile B]",
                                                    "b.txt:9:0 nine [Compile b]"}));
  EXPECT_EQ(jobs.Problems.All()[0].Path, "C:\\mods\\a.txt");
  EXPECT_EQ(jobs.Problems.FileCount(), 2u);  // a.txt, and b.txt in either case
  jobs.Problems.Clear();
  EXPECT_TRUE(jobs.Problems.All().empty());
  EXPECT_EQ(jobs.Problems.FileCount(), 0u);
}

// F4 and Shift+F4 walk the list's order, stop at its ends, and keep their
// place when a job's problems arrive before it.
TEST(ProblemList, F4AndShiftF4WalkTheListsOrder) {
  ProblemList list;
  EXPECT_EQ(list.Next(), std::nullopt);
  list.Add({"C:\\b.txt", "b.txt", 5, 0, "x", "Compile b"});
  list.Add({"C:\\c.txt", "c.txt", 1, 0, "x", "Compile c"});
  EXPECT_EQ(list.Previous(), std::nullopt);
  EXPECT_EQ(list.Next(), 0u);
  EXPECT_EQ(list.Next(), 1u);
  EXPECT_EQ(list.Next(), std::nullopt);
  EXPECT_EQ(list.Current(), 1u);
  list.Add({"C:\\a.txt", "a.txt", 1, 0, "x", "Compile a"});  // before the current one
  EXPECT_EQ(list.Current(), 2u);
  EXPECT_EQ(list.All()[*list.Current()].File, "c.txt");
  EXPECT_EQ(list.Previous(), 1u);
  list.GoneTo(0);
  EXPECT_EQ(list.Previous(), std::nullopt);
  list.Clear();
  EXPECT_EQ(list.Current(), std::nullopt);
}

TEST(ProblemList, TheBatchsStatusCountsErrorsAndFiles) {
  EXPECT_EQ(FailedProblemsStatus(12, 5), " Failed: 12 errors in 5 files.");
  EXPECT_EQ(FailedProblemsStatus(1, 1), " Failed: 1 error in 1 file.");
}

}  // namespace

}  // namespace tolvane
