#include "core/batch/BatchQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace tolvane {

namespace {

std::vector<std::string> Names(int Count) {
  std::vector<std::string> names;
  for (int i = 1; i <= Count; ++i) names.push_back("level" + std::to_string(i) + ".qb");
  return names;
}

// Runs a batch to its end; Fails holds the 1-based positions that fail,
// StopAt the position whose job the user stops (0: none).
BatchQueue RunBatch(BatchQueue::Kind What, int Count, std::vector<int> Fails, int StopAt = 0) {
  BatchQueue batch(What, Names(Count));
  for (int position = 1; !batch.Done(); ++position) {
    if (position == StopAt) {
      batch.Stop();
      break;
    }
    bool failed = false;
    for (int f : Fails) failed |= f == position;
    batch.Finish(batch.Begin(), !failed);
  }
  return batch;
}

// The batch hands out the files' own names and shows them as the list does.
TEST(BatchQueue, GoesThroughEveryFileInOrderAndShowsWhereItIs) {
  BatchQueue batch(BatchQueue::Kind::DecompileAll, {"a.qb", "a.qb.qb", "c.qb"});
  EXPECT_EQ(batch.Current(), "a.qb");
  EXPECT_EQ(batch.RunningText(), "Decompile All, 1 of 3");  // as the close question names it
  EXPECT_EQ(batch.Begin(), 0u);
  EXPECT_EQ(batch.StatusText(), " Decompiling 1 of 3: a");
  EXPECT_FALSE(batch.MayBegin());  // one at a time
  batch.Finish(0, true);
  EXPECT_EQ(batch.Current(), "a.qb.qb");
  EXPECT_EQ(batch.Begin(), 1u);
  EXPECT_EQ(batch.StatusText(), " Decompiling 2 of 3: a.qb");
  batch.Finish(1, false);
  batch.Finish(1, true);  // told twice: the first counts
  EXPECT_EQ(batch.Begin(), 2u);
  EXPECT_EQ(batch.StatusText(), " Decompiling 3 of 3: c");
  EXPECT_EQ(batch.RunningText(), "Decompile All, 3 of 3");
  EXPECT_FALSE(batch.HasNext());
  batch.Finish(2, true);
  EXPECT_TRUE(batch.Done());
  batch.Finish(2, false);  // nothing is running any more: ignored
  EXPECT_EQ(batch.Finished(), 3u);
  EXPECT_EQ(batch.Failed(), std::vector<std::string>{"a.qb.qb"});
  EXPECT_EQ(batch.SummaryText("t"), "t Decompile All: 2 of 3 succeeded; failed: a.qb.");
  BatchQueue one(BatchQueue::Kind::CompileAll, {"x y.txt"});
  EXPECT_EQ(one.RunningText(), "Compile All, 1 of 1");
  one.Begin();
  EXPECT_EQ(one.StatusText(), " Compiling 1 of 1: x y");
}

// Several at once: the status counts the ones running, the failures are
// named in list order whatever order they ended in, and a stop counts only
// what had finished.
TEST(BatchQueue, SeveralAtOnceEndInAnyOrder) {
  BatchQueue batch(BatchQueue::Kind::DecompileAll, {"a.qb", "b.qb", "c.qb", "d.qb", "e.qb"}, 3);
  while (batch.MayBegin()) batch.Begin();
  EXPECT_EQ(batch.Running(), 3u);
  EXPECT_EQ(batch.StatusText(), " Decompiling 3 of 5 (3 running)");
  batch.Finish(2, false);
  batch.Finish(0, false);
  EXPECT_EQ(batch.StatusText(), " Decompiling 3 of 5 (1 running)");  // b, begun before c: the count stays
  EXPECT_EQ(batch.Begin(), 3u);
  EXPECT_EQ(batch.StatusText(), " Decompiling 4 of 5 (2 running)");
  batch.Finish(3, true);
  batch.Stop();
  batch.Finish(1, true);  // stopped: no result
  EXPECT_TRUE(batch.Done());
  EXPECT_FALSE(batch.HasNext());
  EXPECT_EQ(batch.Failed(), (std::vector<std::string>{"a.qb", "c.qb"}));
  EXPECT_EQ(batch.SummaryText("t"), "t Decompile All: stopped after 3 of 5; 1 succeeded; failed: a, c.");
}

// The progress never goes back, whatever order the jobs end in: eight at
// once where the first hangs while the seven after it end, and shuffled
// ends of 30 jobs three and eight at a time.
TEST(BatchQueue, ProgressNeverGoesBack) {
  BatchQueue hung(BatchQueue::Kind::DecompileAll, Names(8), 8);
  while (hung.MayBegin()) hung.Begin();
  for (std::size_t at = 7; at >= 1; --at) {
    hung.Finish(at, true);
    EXPECT_EQ(hung.StatusText(), " Decompiling 8 of 8 (" + std::to_string(at) + " running)");
  }
  BatchQueue last(BatchQueue::Kind::CompileAll, Names(3), 3);
  while (last.MayBegin()) last.Begin();
  last.Finish(0, true);
  last.Finish(1, true);
  EXPECT_EQ(last.StatusText(), " Compiling 3 of 3: level3");  // the last begun is named

  // The number the text shows: after "ing ", before " of".
  auto shown = [](const std::string& Text) {
    const std::size_t from = Text.find("ing ") + 4;
    return std::stoul(Text.substr(from, Text.find(" of ") - from));
  };
  std::minstd_rand shuffle(12345);  // any order of ends, the same each run
  for (const std::size_t atOnce : {3u, 8u}) {
    for (int round = 0; round < 20; ++round) {
      BatchQueue batch(BatchQueue::Kind::DecompileAll, Names(30), atOnce);
      std::vector<std::size_t> running;
      unsigned long before = 0;
      while (!batch.Done()) {
        while (batch.MayBegin()) running.push_back(batch.Begin());
        const std::uint32_t drawn = static_cast<std::uint32_t>(shuffle());
        const std::size_t pick = (drawn >> 8) % running.size();
        batch.Finish(running[pick], (drawn & 1) != 0);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(pick));
        if (running.empty()) continue;  // between two jobs: nothing to show
        const std::string text = batch.StatusText();
        ASSERT_GE(shown(text), before) << text;
        before = shown(text);
      }
      EXPECT_EQ(before, 30u);
    }
  }
}

// A failure for a file another job held is worth a word only when jobs ran
// beside each other.
TEST(BatchQueue, AdvisesOneAtATimeWhenJobsBesideOthersCouldNotShareAFile) {
  struct Case {
    std::size_t AtOnce;
    bool Sharing;
    bool Advised;
  } cases[] = {{4, true, true}, {4, false, false}, {1, true, false}};
  for (const Case& c : cases) {
    BatchQueue batch(BatchQueue::Kind::CompileAll, {"a.txt", "b.txt"}, c.AtOnce);
    batch.Finish(batch.Begin(), true);
    batch.Finish(batch.Begin(), false, c.Sharing);
    const std::string summary = batch.SummaryText("t");
    EXPECT_EQ(summary, std::string("t Compile All: 1 of 2 succeeded; failed: b.") +
                           (c.Advised ? BatchQueue::kSharingAdvice : ""))
        << c.AtOnce << " " << c.Sharing;
  }
  EXPECT_EQ(std::string(BatchQueue::kSharingAdvice),
            " Some jobs could not share a file: setting Job > Jobs at once to 1 may help.");
}

// A name holding a line feed or another control character stays on the
// summary's one line, and on the status bar's.
TEST(BatchQueue, ControlCharactersInNamesAreShownEscaped) {
  BatchQueue batch(BatchQueue::Kind::CompileAll, {"two\nlines.txt", "bell\x07.txt", "ok.txt"});
  batch.Begin();
  EXPECT_EQ(batch.StatusText(), " Compiling 1 of 3: two\\nlines");
  batch.Finish(0, false);
  batch.Finish(batch.Begin(), false);
  batch.Finish(batch.Begin(), true);
  const std::string summary = batch.SummaryText("t");
  EXPECT_EQ(summary, "t Compile All: 1 of 3 succeeded; failed: two\\nlines, bell\\x07.");
  EXPECT_EQ(batch.Failed(), (std::vector<std::string>{"two\nlines.txt", "bell\x07.txt"}));
}

TEST(BatchQueue, SummaryAndFinalStatus) {
  struct Case {
    BatchQueue::Kind What;
    int Count;
    std::vector<int> Fails;
    int StopAt;
    const char* Summary;
    const char* Status;
  } cases[] = {
      {BatchQueue::Kind::DecompileAll, 40, {}, 0, "12:00:00 Decompile All: 40 of 40 succeeded.", " Done."},
      {BatchQueue::Kind::DecompileAll,
       40,
       {7, 9},
       0,
       "12:00:00 Decompile All: 38 of 40 succeeded; failed: level7, level9.",
       " Failed."},
      {BatchQueue::Kind::CompileAll,
       5,
       {2},
       4,
       "12:00:00 Compile All: stopped after 3 of 5; 2 succeeded; failed: level2.",
       " Stopped."},
      {BatchQueue::Kind::CompileAll, 5, {}, 1, "12:00:00 Compile All: stopped after 0 of 5; 0 succeeded.", " Stopped."},
  };
  for (const Case& c : cases) {
    const BatchQueue batch = RunBatch(c.What, c.Count, c.Fails, c.StopAt);
    EXPECT_EQ(batch.SummaryText("12:00:00"), c.Summary);
    EXPECT_EQ(batch.FinalStatusText(), c.Status);
  }
}

TEST(BatchQueue, NamesTwentyFailuresThenCountsTheRest) {
  std::vector<int> all;
  for (int i = 1; i <= 23; ++i) all.push_back(i);
  const std::string summary = RunBatch(BatchQueue::Kind::DecompileAll, 25, all).SummaryText("t");
  EXPECT_NE(summary.find("2 of 25 succeeded; failed: level1, level2,"), std::string::npos) << summary;
  EXPECT_NE(summary.find(", level20 and 3 more."), std::string::npos) << summary;
  EXPECT_EQ(summary.find("level21"), std::string::npos) << summary;
}

TEST(BatchQueue, AnEmptyBatchIsDoneAtOnce) {
  BatchQueue batch(BatchQueue::Kind::CompileAll, {});
  EXPECT_TRUE(batch.Done());
  EXPECT_EQ(batch.StatusText(), "");
  EXPECT_EQ(batch.SummaryText("t"), "t Compile All: 0 of 0 succeeded.");
}

TEST(BatchQueue, CompileAllAsksOnceBeforeNamingHowManyFilesGo) {
  EXPECT_EQ(BatchQueue::ReplaceQuestion(BatchQueue::Kind::CompileAll, 1),
            "Compile All Listed replaces 1 existing .qb file. Replace it?");
  EXPECT_EQ(BatchQueue::ReplaceQuestion(BatchQueue::Kind::CompileAll, 3),
            "Compile All Listed replaces 3 existing .qb files. Replace them?");
}

// Only a Decompile All's text that differs from a NAME.txt it may replace
// waits for the question at the end.
TEST(BatchQueue, OnlyDifferingTextsOfDecompileAllWaitForTheEndQuestion) {
  using K = BatchQueue::Kind;
  const struct {
    K What;
    bool Differs, ReadOnly, Waits;
  } cases[] = {
      {K::DecompileAll, true, false, true},    // an edited text
      {K::DecompileAll, false, false, false},  // new or identical: in place at once
      {K::DecompileAll, true, true, false},    // read-only: its job fails as a single one does
      {K::CompileAll, true, false, false},     // asked before it began
  };
  for (const auto& c : cases)
    EXPECT_EQ(BatchQueue::TextWaits(c.What, c.Differs, c.ReadOnly), c.Waits) << c.Differs << c.ReadOnly;
  EXPECT_EQ(BatchQueue::DifferingTextsQuestion(12),
            "12 decompiled texts differ from the existing .txt files. Replace them?");
  EXPECT_EQ(BatchQueue::DifferingTextsQuestion(1),
            "1 decompiled text differs from the existing .txt file. Replace it?");
  EXPECT_EQ(BatchQueue::TextsKeptLine("t", 3),
            "t 3 existing .txt files kept; their decompiled texts were not written.");
  EXPECT_EQ(BatchQueue::TextsKeptLine("t", 1), "t 1 existing .txt file kept; its decompiled text was not written.");
  EXPECT_EQ(BatchQueue::TextsSavedLine("t", 3),
            "t 3 existing .txt files kept; their decompiled texts were saved as NAME.decompiled.txt.");
  EXPECT_EQ(BatchQueue::TextsSavedLine("t", 1),
            "t 1 existing .txt file kept; its decompiled text was saved as NAME.decompiled.txt.");
}

// A text that could not take its place at the end fails its job after all;
// a job still running, or one of a stopped batch, is left as it is.
TEST(BatchQueue, AJobFailsAfterItsEndOnlyOnceFinished) {
  BatchQueue batch(BatchQueue::Kind::DecompileAll, Names(3), 2);
  batch.Finish(batch.Begin(), true);
  const std::size_t running = batch.Begin();
  batch.FailAfter(running);  // still running
  batch.FailAfter(7);        // no such job
  batch.Finish(running, true);
  batch.Finish(batch.Begin(), true);
  batch.FailAfter(0);
  EXPECT_EQ(batch.SummaryText("t"), "t Decompile All: 2 of 3 succeeded; failed: level1.");
  batch.Stop();
  batch.FailAfter(2);
  EXPECT_EQ(batch.Failed(), std::vector<std::string>{"level1.qb"});
}

}  // namespace

}  // namespace tolvane
