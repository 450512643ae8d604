#include "core/batch/SharingWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {

namespace {

// A sign is seen in any case, also when it comes in two reads; codes count
// only when they are the system's sharing or lock violation.
TEST(SharingWatch, SeesTheSignsInOutputAndCodes) {
  struct Case {
    std::vector<std::string> Reads;
    std::uint32_t Code;
    bool Seen;
  } cases[] = {
      {{"qarn: level1.lock: Sharing violation\n"}, 0, true},
      {{"the file is being used by ano", "ther process"}, 0, true},
      {{"LOCK VIOL", "ATION"}, 0, true},
      {{"level1.qb: bad header\n"}, 1, false},
      {{"sharing", " is caring"}, 0, false},
      {{}, 32, true},
      {{}, 33, true},
      {{}, 5, false},
  };
  for (const Case& c : cases) {
    SharingWatch watch;
    for (const std::string& read : c.Reads) watch.Look(read);
    watch.Code(c.Code);
    EXPECT_EQ(watch.Seen(), c.Seen) << (c.Reads.empty() ? std::to_string(c.Code) : c.Reads[0]);
  }
}

}  // namespace

}  // namespace tolvane
