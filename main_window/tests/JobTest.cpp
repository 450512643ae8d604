// The running job's logic: how each end is told, the file it replaces and
// the temporary file's name, the job buttons' states.
#include "Job.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "FileNames.h"

using tolvane::Job;
using tolvane::JobKind;
using tolvane::JobOutcome;

namespace {

TEST(JobOutcome, OnlyExitCodeZeroIsASuccess) {
  struct Case {
    int32_t ExitCode;
    const char* Line;
  };
  // The choice between decimal and hexadecimal goes by the unsigned value, not the sign.
  // 0xBFFFFFFF is one below the limit and prints as -1073741825, and the lowest int32_t,
  // 0x80000000, is decimal too, while -1 is 0xFFFFFFFF and so prints in hexadecimal.
  const Case cases[] = {
      {0, "14:05:09 complete."},
      {1, "14:05:09 failed, exit code 1."},  // a usage error, or a tool ended by the kill button
      {2, "14:05:09 failed, exit code 2."},
      {3, "14:05:09 failed, exit code 3."},
      {9009, "14:05:09 failed, exit code 9009."},  // cmd.exe: the tool cannot be found
      {259, "14:05:09 failed, exit code 259."},  // STILL_ACTIVE, which a tool may end with too
      {260, "14:05:09 failed, exit code 260."},
      // From 0xC0000000 up a system status: hexadecimal, named where the table knows it.
      {static_cast<int32_t>(0xBFFFFFFFu), "14:05:09 failed, exit code -1073741825."},
      {static_cast<int32_t>(0xC0000005u), "14:05:09 failed, exit code 0xC0000005 (access violation)."},
      {static_cast<int32_t>(0xC00000FDu), "14:05:09 failed, exit code 0xC00000FD (stack overflow)."},
      {static_cast<int32_t>(0xC0000409u), "14:05:09 failed, exit code 0xC0000409 (stack buffer overrun)."},
      {static_cast<int32_t>(0xC0000123u), "14:05:09 failed, exit code 0xC0000123."},
      {-1, "14:05:09 failed, exit code 0xFFFFFFFF."},
      {std::numeric_limits<int32_t>::max(), "14:05:09 failed, exit code 2147483647."},
      {std::numeric_limits<int32_t>::min(), "14:05:09 failed, exit code -2147483648."},
  };
  for (const Case& c : cases) {
    // The time is handed in as finished text and put at the head of the line, so the expected
    // lines do not depend on the clock.
    const JobOutcome outcome = Job::Exited(c.ExitCode, "14:05:09");
    EXPECT_EQ(outcome.Succeeded, c.ExitCode == 0) << c.ExitCode;
    EXPECT_EQ(outcome.Line, c.Line);
    // The leading space is part of the text. JobsFixture's RunJob waits for the same " Done.", so
    // a changed wording has to be changed there as well.
    EXPECT_EQ(outcome.Status, c.ExitCode == 0 ? " Done." : " Failed.");
  }
}

TEST(JobOutcome, StopPipeErrorsAndAFailedReplacementAreNoSuccess) {
  // A 12-hour time shows that the text is passed through as given, whatever its format.
  const JobOutcome stopped = Job::Stopped("2:05:09 PM");
  EXPECT_FALSE(stopped.Succeeded);
  EXPECT_EQ(stopped.Line, "2:05:09 PM stopped.");
  EXPECT_EQ(stopped.Status, " Stopped.");

  // Broken takes the whole line from the caller and puts no time before it, unlike the other ends
  // tested here.
  const JobOutcome broken = Job::Broken("ShellPipe error E8 in ShellPipe.WriteData");
  EXPECT_FALSE(broken.Succeeded);
  EXPECT_EQ(broken.Line, "ShellPipe error E8 in ShellPipe.WriteData");
  EXPECT_EQ(broken.Status, " Failed.");

  const JobOutcome killed = Job::Killed(1, "14:05:09");
  EXPECT_FALSE(killed.Succeeded);
  EXPECT_EQ(killed.Line, "14:05:09 ended by the kill button, exit code 1.");
  EXPECT_EQ(killed.Status, " Failed.");
  // Once the kill button has ended the job, the exit code no longer decides: 0 is a success for
  // Exited but not here.
  EXPECT_FALSE(Job::Killed(0, "14:05:09").Succeeded);

  // The 5 is the system error met while reading the exit code, not an exit code itself, and the
  // line words it that way.
  const JobOutcome unread = Job::CodeUnread(5, "14:05:09");
  EXPECT_FALSE(unread.Succeeded);
  EXPECT_EQ(unread.Line, "14:05:09 failed, the tool's exit code could not be read (system error 5).");
  EXPECT_EQ(unread.Status, " Failed.");

  const JobOutcome kept = Job::NotReplaced("level1.txt", 5, "14:05:09");
  EXPECT_FALSE(kept.Succeeded);
  EXPECT_EQ(kept.Line, "14:05:09 failed, level1.txt could not be replaced (system error 5).");
  EXPECT_EQ(kept.Status, " Failed.");
}

TEST(Job, TextsOfEachKind) {
  struct Case {
    JobKind Kind;
    const char* StartText;
    const char* NotStarted;
  };
  const Case cases[] = {
      {JobKind::Decompile, " Running decompiler query...", "decompile failed!"},
      {JobKind::Compile, " Running compiler query...", "compile failed!"},
      {JobKind::Unpack, " Running Unpacker query...", "Unpack failed!"},
      {JobKind::Startup, "", "The tool could not be started!"},  // start-up keeps the status bar
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Job::StartText(c.Kind), c.StartText);
    EXPECT_EQ(Job::NotStartedLine(c.Kind), c.NotStarted);
    // A detail is joined on with one space. An empty detail must add nothing, not even that space,
    // which the next check covers.
    EXPECT_EQ(Job::NotStartedLine(c.Kind, "Access denied."), std::string(c.NotStarted) + " Access denied.");
    EXPECT_EQ(Job::NotStartedLine(c.Kind, ""), c.NotStarted);
  }
  const Job job(JobKind::Decompile, "cmd", "level1.txt", ".tolvane-1-1.tmp");
  EXPECT_EQ(job.Kind(), JobKind::Decompile);
  EXPECT_EQ(job.CommandLine(), "cmd");
  EXPECT_EQ(job.OutputFile(), "level1.txt");
  EXPECT_EQ(job.TemporaryFile(), ".tolvane-1-1.tmp");
  // With two arguments the output file is empty, which matches what ReplacedFile gives for an
  // Unpack.
  EXPECT_EQ(Job(JobKind::Unpack, "qarn.exe -p x a").OutputFile(), "");
}

TEST(TemporaryFileBeside, SameFolderNeverAListedName) {
  struct Case {
    const char* File;
    const char* Temporary;
  };
  // Everything up to the last backslash, slash or colon is kept and the file's own name is dropped
  // whole, so even ".txt" gives the same temporary name as level1.txt. The two numbers follow in
  // the order they are passed.
  const Case cases[] = {
      {"level1.txt", ".tolvane-1234-7.tmp"},
      {"sub\\level1.txt", "sub\\.tolvane-1234-7.tmp"},
      {"a/b/level1.txt", "a/b/.tolvane-1234-7.tmp"},
      {"C:level1.txt", "C:.tolvane-1234-7.tmp"},  // drive C's current folder
      {"C:\\x y\\level1.txt", "C:\\x y\\.tolvane-1234-7.tmp"},
      {"\\\\server\\share\\level1.txt", "\\\\server\\share\\.tolvane-1234-7.tmp"},
      {".txt", ".tolvane-1234-7.tmp"},
  };
  for (const Case& c : cases) {
    const std::string temporary = tolvane::TemporaryFileBeside(c.File, 1234, 7);
    EXPECT_EQ(temporary, c.Temporary);
    // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is taken as the name. For "C:.tolvane-1234-7.tmp" the colon is at 1 and the name starts at
    // 2.
    const std::string name = temporary.substr(temporary.find_last_of("\\/:") + 1);
    EXPECT_FALSE(MatchesPattern(name, "*.txt")) << name;
    EXPECT_FALSE(MatchesPattern(name, "*.qb")) << name;
  }
  // A difference in either number alone must give another name; otherwise two jobs writing beside
  // the same file could share one temporary file.
  EXPECT_NE(tolvane::TemporaryFileBeside("a.txt", 1, 1), tolvane::TemporaryFileBeside("a.txt", 1, 2));
  EXPECT_NE(tolvane::TemporaryFileBeside("a.txt", 1, 1), tolvane::TemporaryFileBeside("a.txt", 2, 1));
}

// The name field's text as a click or a batch gives it, and the file the job
// then replaces. The tool's Compile drops ".txt" (in any case) from the name
// it is handed and adds ".qb": a listed "x.qb" is the file x.qb.txt, whose
// Compile writes x.qb.qb and leaves x.qb alone.
TEST(ReplacedFile, TheFileTheJobWrites) {
  struct Case {
    JobKind Kind;
    const char* Field;
    const char* Replaced;
  } cases[] = {
      {JobKind::Decompile, "level1", "level1.txt"},
      {JobKind::Decompile, "level1.TXT", "level1.txt"},
      {JobKind::Decompile, "x.qb", "x.qb.txt"},
      {JobKind::Decompile, "sub\\a", "sub\\a.txt"},
      {JobKind::Compile, "level1", "level1.qb"},
      {JobKind::Compile, "level1.Txt", "level1.qb"},
      {JobKind::Compile, "x.qb", "x.qb.qb"},
      {JobKind::Compile, "x.txt.txt", "x.txt.qb"},
      {JobKind::Unpack, "data.prx", ""},
      {JobKind::Startup, "", ""},
  };
  // Just one trailing .txt is dropped, in any case, before the new ending is added: x.txt.txt
  // becomes x.txt and then x.txt.qb. A trailing .qb is kept, so x.qb compiles to x.qb.qb. An empty
  // result means that the job replaces no file known beforehand.
  for (const Case& c : cases) EXPECT_EQ(tolvane::ReplacedFile(c.Kind, c.Field), c.Replaced) << c.Field;
}

TEST(JobButtonStates, NoneWhileAJobRunsElseTheOptionsChoice) {
  const tolvane::JobButtons decompile = tolvane::JobButtonStates(false, true);
  EXPECT_TRUE(decompile.Decompile);
  EXPECT_FALSE(decompile.Compile);
  EXPECT_TRUE(decompile.Unpack);
  const tolvane::JobButtons compile = tolvane::JobButtonStates(false, false);
  EXPECT_FALSE(compile.Decompile);
  EXPECT_TRUE(compile.Compile);
  EXPECT_TRUE(compile.Unpack);
  // Both choices are tried, since a running job has to override either one.
  for (bool chosen : {true, false}) {
    const tolvane::JobButtons running = tolvane::JobButtonStates(true, chosen);
    EXPECT_FALSE(running.Decompile || running.Compile || running.Unpack);
  }
}

}  // namespace
