#include "core/input/InputWaits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tolvane {

namespace {

using Jobs = std::vector<std::uint32_t>;

// Output mid-line and then a second of silence waits; a line end, more
// output, an answer or the end does not.
TEST(InputWaits, APromptThenASecondOfSilenceWaits) {
  const struct {
    const char* Output;
    std::uint64_t SilentMs;
    bool Waits;
  } cases[] = {
      {"Output file exists. Overwrite? [y/N] ", 1000, true},
      {"Output file exists. Overwrite? [y/N] ", 999, false},  // still printing, perhaps
      {"done\r\n", 5000, false},
      {"half a line\r", 5000, false},
      {"", 5000, false},
  };
  for (const auto& c : cases) {
    InputWaits waits;
    waits.Output(7, c.Output, 100);
    EXPECT_EQ(waits.Look(100 + c.SilentMs), c.Waits ? Jobs{7} : Jobs{}) << c.Output;
    EXPECT_EQ(waits.First(), c.Waits ? 7u : 0u) << c.Output;
  }
}

TEST(InputWaits, MoreOutputAnAnswerOrTheEndStopsTheWait) {
  InputWaits waits;
  waits.Output(1, "prompt? ", 0);
  waits.Output(1, "more ", 600);  // the silence begins again
  EXPECT_EQ(waits.Look(1500), Jobs{});
  EXPECT_EQ(waits.Look(1600), Jobs{1});
  EXPECT_EQ(waits.Look(5000), Jobs{});  // told once
  waits.Answered(1);
  EXPECT_EQ(waits.First(), 0u);
  EXPECT_FALSE(waits.Watching());
  waits.Output(2, "prompt? ", 0);
  waits.Ended(2);
  EXPECT_EQ(waits.Look(5000), Jobs{});
}

// Eight jobs of a batch: each answered in the order it began to wait,
// whatever order their silences are looked at.
TEST(InputWaits, SeveralAreAnsweredInTheOrderTheyBeganToWait) {
  InputWaits waits;
  for (std::uint32_t job : {5u, 2u, 8u}) waits.Output(job, "Overwrite? [y/N] ", job * 10);
  waits.Output(2, "Overwrite? [y/N] ", 100);  // printed again: now the last
  EXPECT_EQ(waits.Look(1085), (Jobs{5, 8}));
  EXPECT_EQ(waits.Look(1100), Jobs{2});
  Jobs answered;
  while (const std::uint32_t first = waits.First()) {
    answered.push_back(first);
    waits.Answered(first);
  }
  EXPECT_EQ(answered, (Jobs{5, 8, 2}));
}

TEST(InputWaits, StatusAndCaptionNameTheJob) {
  EXPECT_EQ(InputWaits::StatusText("level1"),
            " level1 waits for input: type the answer in the Input line (Ctrl+Z ends its input).");
  EXPECT_EQ(InputWaits::Caption("level7"), "Input (level7):");
  EXPECT_EQ(InputWaits::Caption(""), "Input:");
  EXPECT_EQ(InputWaits::WaitingLine("12:00:03", "level7"), "12:00:03 level7 is waiting for input:");
  EXPECT_EQ(InputWaits::AnsweredLine("12:00:05", "level7"), "12:00:05 level7 is answered:");
}

}  // namespace

}  // namespace tolvane
