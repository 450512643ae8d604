// The settle rule of Compile on Save, driven as the window drives it: a fake
// clock in milliseconds, the rule asked again whenever its NextDue has come
// and whenever a job ends, and a folder of scripted files behind the Probe.
#include "core/files/SaveSettler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

namespace {


// File and Until have defaults, so a Save needs only its first three values, while a Job must pass
// "" for File to reach Until. Steps with the same At run in the order they are listed.
struct Step {
  enum Kind {
    Save,      // another program writes File (its stamp changes) and the watch reports it at once
    JobWrite,  // Tolvane's job puts File in place: its stamp changes, OwnWrite is told at the job's end
    Report,    // the watch reports a change of File (late, or without a new stamp)
    Delete,    // File is deleted, and that is reported
    Hold,      // a writer keeps File open until Until
    Job,       // a job of the window's runs from At until Until
    Off,       // the watch is turned off
  } What;
  std::int64_t At;
  const char* File = "";
  std::int64_t Until = 0;
};

// A compile as the rule hands it out: At is the moment it starts, not the moment it ends.
struct Compiled {
  std::int64_t At;
  std::string File;
  // EXPECT_EQ compares whole vectors of these, so the time, the file and the order must all agree.
  bool operator==(const Compiled& Other) const { return At == Other.At && File == Other.File; }
};

// Lets a failed expectation print "level1.txt@300" in place of raw bytes.
std::ostream& operator<<(std::ostream& Out, const Compiled& C) { return Out << C.File << "@" << C.At; }

// The name is printed on failure, as the steps alone would not tell which case it was.
struct Case {
  const char* Name;
  std::vector<Step> Steps;
  std::vector<Compiled> Expected;
};

// Runs the steps millisecond by millisecond; a compile the rule hands out
// runs as a job of CompileMs, whose tool writes ToolWrites (when given)
// halfway and once more as it ends, that last write reported 40 ms late.
std::vector<Compiled> Play(const std::vector<Step>& Steps, const char* ToolWrites = nullptr,
                           std::int64_t CompileMs = 100) {
  SaveSettler settler;
  std::map<std::string, FileStamp> folder;
  std::map<std::string, std::int64_t> heldUntil;
  std::vector<std::pair<std::int64_t, std::int64_t>> jobs;  // [from, until)
  std::vector<std::pair<std::int64_t, std::pair<std::string, FileStamp>>> ownAtJobEnd;
  std::vector<Compiled> compiled;
  std::vector<std::int64_t> compileEnds, toolWrites, toolReports;
  std::int64_t now = 0;
  auto running = [&](std::int64_t T) {
    for (const auto& job : jobs)
      if (T >= job.first && T < job.second) return true;
    return false;
  };
  const SaveSettler::Probe look = [&](const std::string& File) {
    SaveSettler::Look result;
    const auto found = folder.find(File);
    if (found == folder.end()) {
      result.Is = SaveSettler::Look::Gone;
    } else if (heldUntil.count(File) && now < heldUntil[File]) {
      result.Is = SaveSettler::Look::Busy;
    } else {
      result.Stamp = found->second;
    }
    return result;
  };
  for (now = 0; now <= 5000; ++now) {
    bool jobEnded = false;
    for (const auto& job : jobs) jobEnded |= job.second == now;
    for (const auto& own : ownAtJobEnd)
      if (own.first == now) settler.OwnWrite(own.second.first, own.second.second);
    for (std::int64_t end : compileEnds)
      if (end == now) settler.CompileEnded(now);
    for (std::int64_t write : toolWrites)
      if (write == now) {
        FileStamp& stamp = folder[ToolWrites];
        stamp = {stamp.Size + 1, static_cast<std::uint64_t>(now) + 1};
      }
    for (std::int64_t report : toolReports)
      if (report == now) settler.Changed(ToolWrites, now);
    for (const Step& step : Steps) {
      if (step.At != now) continue;
      auto written = [&] {
        FileStamp& stamp = folder[step.File];
        stamp = {stamp.Size + 1, static_cast<std::uint64_t>(now) + 1};
        return stamp;
      };
      switch (step.What) {
        case Step::Save:
          written();
          settler.Changed(step.File, now);
          break;
        case Step::JobWrite: {
          const FileStamp stamp = written();
          std::int64_t end = now;
          for (const auto& job : jobs)
            if (now >= job.first && now < job.second) end = job.second;
          ownAtJobEnd.push_back({end, {step.File, stamp}});
          if (end == now) settler.OwnWrite(step.File, stamp);
          break;
        }
        case Step::Report:
          settler.Changed(step.File, now);
          break;
        case Step::Delete:
          folder.erase(step.File);
          settler.Gone(step.File);
          break;
        case Step::Hold:
          heldUntil[step.File] = step.Until;
          break;
        case Step::Job:
          jobs.push_back({now, step.Until});
          break;
        case Step::Off:
          settler.Clear();
          break;
      }
    }
    const std::optional<std::int64_t> due = settler.NextDue();
    if (!jobEnded && !(due && *due <= now)) continue;
    if (std::optional<std::string> file = settler.Take(now, running(now), look)) {
      compiled.push_back({now, *file});
      jobs.push_back({now, now + CompileMs});
      settler.CompileStarted(now);
      compileEnds.push_back(now + CompileMs);
      if (ToolWrites) {
        toolWrites.insert(toolWrites.end(), {now + CompileMs / 2, now + CompileMs - 1});
        toolReports.insert(toolReports.end(), {now + CompileMs / 2, now + CompileMs + 40});
      }
    }
  }
  return compiled;
}

TEST(SaveSettler, CompilesEachSaveOnceItHasSettled) {
  const std::vector<Case> cases = {
      {"one write", {{Step::Save, 0, "level1.txt"}}, {{300, "level1.txt"}}},
      {"a write in pieces over 200 ms",
       {{Step::Save, 0, "level1.txt"},
        {Step::Save, 50, "level1.txt"},
        {Step::Save, 100, "level1.txt"},
        {Step::Save, 150, "level1.txt"},
        {Step::Save, 200, "level1.txt"}},
       {{500, "level1.txt"}}},
      {"pieces further apart than the quiet time, after the first one's compile, are two saves",
       {{Step::Save, 0, "a.txt"}, {Step::Save, 701, "a.txt"}},
       {{300, "a.txt"}, {1001, "a.txt"}}},
      {"two files, each once, in the order they settled",
       {{Step::Save, 0, "b.txt"}, {Step::Save, 20, "a.txt"}, {Step::Save, 50, "b.txt"}},
       {{320, "a.txt"}, {420, "b.txt"}}},
      {"a file the writer still holds waits for its close",
       {{Step::Hold, 0, "a.txt", 800}, {Step::Save, 100, "a.txt"}},
       {{1000, "a.txt"}}},
      {"a file deleted before it settled compiles nothing",
       {{Step::Save, 0, "a.txt"}, {Step::Delete, 100, "a.txt"}},
       {}},
      {"the watch turned off forgets what waits", {{Step::Save, 0, "a.txt"}, {Step::Off, 200}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.Steps), c.Expected) << c.Name;
}

TEST(SaveSettler, WaitsBehindARunningJobAndCompilesOnceAfterIt) {
  const std::vector<Case> cases = {
      {"three saves during a job: one compile at its end",
       {{Step::Job, 0, "", 1000},
        {Step::Save, 100, "level1.txt"},
        {Step::Save, 400, "level1.txt"},
        {Step::Save, 700, "level1.txt"}},
       {{1000, "level1.txt"}}},
      {"a job that ends before the save settled changes nothing",
       {{Step::Job, 0, "", 200}, {Step::Save, 100, "a.txt"}},
       {{400, "a.txt"}}},
      {"two files saved during a job: one after the other once it ends",
       {{Step::Job, 0, "", 1000}, {Step::Save, 100, "a.txt"}, {Step::Save, 200, "b.txt"}},
       {{1000, "a.txt"}, {1100, "b.txt"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.Steps), c.Expected) << c.Name;
}

// What decides is the stamp, not the time of the report: the same write may be reported before the
// job's end, after it, or both, and starts nothing. A save at 200 gives a new stamp, so it
// compiles at 500, when the job is over.
TEST(SaveSettler, TolvanesOwnWritesStartNothing) {
  const std::vector<Case> cases = {
      {"reported while the job runs",
       {{Step::Job, 0, "", 150}, {Step::JobWrite, 100, "level1.txt"}, {Step::Report, 120, "level1.txt"}},
       {}},
      {"reported after the job's end",
       {{Step::Job, 0, "", 100}, {Step::JobWrite, 90, "level1.txt"}, {Step::Report, 180, "level1.txt"}},
       {}},
      {"reported twice, before and after the end",
       {{Step::Job, 0, "", 100},
        {Step::JobWrite, 90, "level1.txt"},
        {Step::Report, 95, "level1.txt"},
        {Step::Report, 250, "level1.txt"}},
       {}},
      {"a save of the user's after the job's write compiles",
       {{Step::Job, 0, "", 100}, {Step::JobWrite, 90, "level1.txt"}, {Step::Save, 1000, "level1.txt"}},
       {{1300, "level1.txt"}}},
      {"a save of the user's during the job, after its write, compiles after it",
       {{Step::Job, 0, "", 500}, {Step::JobWrite, 90, "level1.txt"}, {Step::Save, 200, "level1.txt"}},
       {{500, "level1.txt"}}},
      {"another file saved during a decompile compiles after it",
       {{Step::Job, 0, "", 500}, {Step::JobWrite, 90, "level1.txt"}, {Step::Save, 100, "level2.txt"}},
       {{500, "level2.txt"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.Steps), c.Expected) << c.Name;
}

// A compile Compile on Save started writes nothing that compiles: every
// change from its start until the quiet time after its end may be its
// tool's. The appending tool writes report.txt during every compile.
TEST(SaveSettler, ACompilesWritesStartNoCompile) {
  const std::vector<Case> cases = {
      {"a save of a script: one compile, none of the report",
       {{Step::Save, 0, "level1.txt"}},
       {{300, "level1.txt"}}},
      {"a save of the report itself: one compile", {{Step::Save, 0, "report.txt"}}, {{300, "report.txt"}}},
      {"two scripts saved before: both compile, one after the other",
       {{Step::Save, 0, "a.txt"}, {Step::Save, 20, "b.txt"}},
       {{300, "a.txt"}, {400, "b.txt"}}},
      {"a save during the compile, or within the quiet time after it, is taken for its tool's",
       {{Step::Save, 0, "a.txt"}, {Step::Save, 350, "a.txt"}, {Step::Save, 700, "b.txt"}},
       {{300, "a.txt"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.Steps, "report.txt"), c.Expected) << c.Name;
}

}  // namespace

}  // namespace tolvane
