// The running job's logic: how each end is told, the file it replaces and
// the temporary file's name, the job buttons' states.
#include "core/jobs/Job.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/files/FileRules.h"

namespace tolvane {

namespace {

TEST(JobOutcome, OnlyExitCodeZeroIsASuccess) {
  struct Case {
    int32_t ExitCode;
    const char* Line;
  };
  const Case cases[] = {
      {0, "14:05:09 complete."},
      {1, "14:05:09 failed, exit code 1."},  // a usage error, or a tool ended by the kill button
      {2, "14:05:09 failed, exit code 2."},
      {3, "14:05:09 failed, exit code 3."},
      {9009, "14:05:09 failed, exit code 9009."},  // cmd.exe: the tool cannot be found
      {259, "14:05:09 failed, exit code 259."},    // STILL_ACTIVE, which a tool may end with too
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
    const JobOutcome outcome = Job::Exited(c.ExitCode, "14:05:09");
    EXPECT_EQ(outcome.Succeeded, c.ExitCode == 0) << c.ExitCode;
    EXPECT_EQ(outcome.Line, c.Line);
    EXPECT_EQ(outcome.Status, c.ExitCode == 0 ? " Done." : " Failed.");
  }
}

// The start-up run has no arguments; a real tool often answers with its
// usage and exit code 1. Its end is told, never called a failure.
TEST(JobOutcome, TheStartUpRunReportsItsExitCode) {
  struct Case {
    JobKind Kind;
    int32_t ExitCode;
    bool Succeeded;
    const char* Line;
    const char* Status;
  };
  const Case cases[] = {
      {JobKind::Startup, 0, true, "14:05:09 complete.", " Done."},
      {JobKind::Startup, 1, false, "14:05:09 qarn.exe exited with code 1.", ""},
      {JobKind::Startup, -1, false, "14:05:09 qarn.exe exited with code -1.", ""},
      {JobKind::Startup, 9009, false, "14:05:09 qarn.exe exited with code 9009.", ""},
      {JobKind::Decompile, 1, false, "14:05:09 failed, exit code 1.", " Failed."},  // the other kinds as Exited
      {JobKind::Unpack, 0, true, "14:05:09 complete.", " Done."},
  };
  for (const Case& c : cases) {
    const JobOutcome outcome = Job(c.Kind, "qarn.exe", "", "", "qarn.exe").EndedWith(c.ExitCode, "14:05:09");
    EXPECT_EQ(outcome.Succeeded, c.Succeeded) << c.Line;
    EXPECT_EQ(outcome.Line, c.Line);
    EXPECT_EQ(outcome.Status, c.Status) << c.Line;
  }
  EXPECT_EQ(Job::StillRunningText("qarn.exe"), " qarn.exe is still running; Esc stops it.");
}

TEST(Job, TheCloseQuestionNamesWhatRuns) {
  struct Case {
    JobKind Kind;
    const char* Name;
    const char* Running;
  };
  const Case cases[] = {
      {JobKind::Decompile, "level1", "Decompile level1"},
      {JobKind::Compile, "level1", "Compile level1"},
      {JobKind::Unpack, "qb_scripts.prx", "Unpack qb_scripts.prx"},
      {JobKind::Startup, "qarn.exe", ""},  // closing ends it without asking
  };
  for (const Case& c : cases) EXPECT_EQ(Job(c.Kind, "cmd", "", "", c.Name).RunningText(), c.Running);
  EXPECT_EQ(CloseQuestion("Decompile level1"), "A job is running (Decompile level1). Stop it and close?");
  EXPECT_EQ(CloseQuestion("Decompile All, 37 of 300"),
            "A job is running (Decompile All, 37 of 300). Stop it and close?");
}

TEST(JobOutcome, StopPipeErrorsAndAFailedReplacementAreNoSuccess) {
  const JobOutcome stopped = Job::Stopped("2:05:09 PM");
  EXPECT_FALSE(stopped.Succeeded);
  EXPECT_EQ(stopped.Line, "2:05:09 PM stopped.");
  EXPECT_EQ(stopped.Status, " Stopped.");

  const JobOutcome broken = Job::Broken("ShellPipe error E8 in ShellPipe.WriteData");
  EXPECT_FALSE(broken.Succeeded);
  EXPECT_EQ(broken.Line, "ShellPipe error E8 in ShellPipe.WriteData");
  EXPECT_EQ(broken.Status, " Failed.");

  const JobOutcome killed = Job::Killed(1, "14:05:09");
  EXPECT_FALSE(killed.Succeeded);
  EXPECT_EQ(killed.Line, "14:05:09 ended by the kill button, exit code 1.");
  EXPECT_EQ(killed.Status, " Failed.");
  EXPECT_FALSE(Job::Killed(0, "14:05:09").Succeeded);

  const JobOutcome unread = Job::CodeUnread(5, "14:05:09");
  EXPECT_FALSE(unread.Succeeded);
  EXPECT_EQ(unread.Line, "14:05:09 failed, the tool's exit code could not be read (system error 5).");
  EXPECT_EQ(unread.Status, " Failed.");

  // A file that did not take its place says why, in the system's words.
  struct Case {
    JobOutcome Outcome;
    const char* Line;
    const char* Status;
  };
  const Case cases[] = {
      {Job::NotReplaced("level1.txt", "Access denied.", "14:05:09"),
       "14:05:09 failed, level1.txt could not be replaced: Access denied.", " Failed."},
      {Job::NotWritable("sub\\out.txt", "The system cannot find the path specified.", "14:05:09"),
       "14:05:09 failed, sub\\out.txt could not be written: The system cannot find the path specified.", " Failed."},
      {Job::ReadOnly("level1.txt", "14:05:09"), "14:05:09 level1.txt is read-only; it was not replaced.", " Failed."},
      // No to the question is the user's choice, not a failure of the job.
      {Job::Kept("level1.txt", "14:05:09"), "14:05:09 level1.txt kept; the decompiled text was not written.", " Done."},
      {Job::KeptAndSaved("level1.txt", "level1.decompiled.txt", "14:05:09"),
       "14:05:09 level1.txt kept; the decompiled text was saved as level1.decompiled.txt.", " Done."},
      {Job::UnpackKept("14:05:09"), "14:05:09 existing .qb files kept; nothing was unpacked.", " Done."},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.Outcome.Succeeded) << c.Line;
    EXPECT_EQ(c.Outcome.Line, c.Line);
    EXPECT_EQ(c.Outcome.Status, c.Status);
  }
}

TEST(Job, QuestionsBeforeReplacingNameTheFiles) {
  EXPECT_EQ(ReplaceTextQuestion("level1.txt", "level1.qb"),
            "level1.txt differs from what level1.qb decompiles to. Replace it?");
  EXPECT_EQ(UnpackReplaceQuestion(3), "Unpack replaces 3 existing .qb files. Replace them?");
  EXPECT_EQ(UnpackReplaceQuestion(1), "Unpack replaces 1 existing .qb file. Replace it?");
  // Where Keep Mine and Save puts the decompiled text: beside the text, in its folder.
  EXPECT_EQ(DecompiledCopyName("level1.txt"), "level1.decompiled.txt");
  EXPECT_EQ(DecompiledCopyName("sub\\Level1.TXT"), "sub\\Level1.decompiled.txt");
  EXPECT_EQ(DecompiledCopyName("x.qb.txt"), "x.qb.decompiled.txt");
}

TEST(Job, TextsOfEachKind) {
  struct Case {
    JobKind Kind;
    const char* StartText;
    const char* NotStarted;
    const char* NotStartedStatus;
  };
  const Case cases[] = {
      {JobKind::Decompile, " Running decompiler query...", "decompile failed!", " Failed."},
      {JobKind::Compile, " Running compiler query...", "compile failed!", " Failed."},
      {JobKind::Unpack, " Running Unpacker query...", "Unpack failed!", " Failed."},
      {JobKind::List, " Running Contents query...", "Contents failed!", " Failed."},
      {JobKind::Startup, "", "The tool could not be started!", ""},  // start-up keeps the status bar
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Job::StartText(c.Kind), c.StartText);
    EXPECT_EQ(Job::NotStartedLine(c.Kind), c.NotStarted);
    EXPECT_EQ(Job::NotStartedStatus(c.Kind), c.NotStartedStatus);
    EXPECT_EQ(Job::NotStartedLine(c.Kind, "Access denied."), std::string(c.NotStarted) + " Access denied.");
    EXPECT_EQ(Job::NotStartedLine(c.Kind, ""), c.NotStarted);
  }
  // The first line of a started job names what it works on; start-up has none.
  struct Start {
    JobKind Kind;
    const char* Input;
    const char* Output;
    const char* Line;
    const char* Cause = "";  // a job the user did not start by its button
  };
  const Start starts[] = {
      {JobKind::Decompile, "level1.qb", "level1.txt", "2:05:09 PM Decompile level1.qb -> level1.txt"},
      {JobKind::Decompile, "sub\\m\xC4\x81n.qb", "out.txt", "2:05:09 PM Decompile sub\\m\xC4\x81n.qb -> out.txt"},
      {JobKind::Compile, "level1.txt", "", "2:05:09 PM Compile level1.txt"},
      {JobKind::Unpack, "qb_scripts.prx", "", "2:05:09 PM Unpack qb_scripts.prx"},
      {JobKind::List, "qb_scripts.prx", "", "2:05:09 PM Contents qb_scripts.prx"},
      {JobKind::Startup, "qarn.exe", "", ""},
      {JobKind::Compile, "level1.txt", "", "2:05:09 PM level1.txt saved: Compile level1.txt", "level1.txt saved"},
  };
  for (const Start& s : starts)
    EXPECT_EQ(Job::StartLine(s.Kind, s.Input, s.Output, "2:05:09 PM", s.Cause), s.Line) << s.Line;
  const Job job(JobKind::Decompile, "cmd", "level1.txt", ".tolvane-1-1.tmp");
  EXPECT_EQ(job.Kind(), JobKind::Decompile);
  EXPECT_EQ(job.CommandLine(), "cmd");
  EXPECT_EQ(job.OutputFile(), "level1.txt");
  EXPECT_EQ(job.TemporaryFile(), ".tolvane-1-1.tmp");
  EXPECT_EQ(Job(JobKind::Unpack, "qarn.exe -p x a").OutputFile(), "");
}

TEST(TemporaryFileBeside, SameFolderNeverAListedName) {
  struct Case {
    const char* File;
    const char* Temporary;
  };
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
    const std::string temporary = TemporaryFileBeside(c.File, 1234, 7);
    EXPECT_EQ(temporary, c.Temporary);
    const std::string name = temporary.substr(temporary.find_last_of("\\/:") + 1);
    EXPECT_FALSE(MatchesPattern(name, "*.txt")) << name;
    EXPECT_FALSE(MatchesPattern(name, "*.qb")) << name;
  }
  EXPECT_NE(TemporaryFileBeside("a.txt", 1, 1), TemporaryFileBeside("a.txt", 1, 2));
  EXPECT_NE(TemporaryFileBeside("a.txt", 1, 1), TemporaryFileBeside("a.txt", 2, 1));
}

// The temporaries of this program, by their owner's process id; a name
// that only looks like one is no one's (0), so nothing else is ever removed.
TEST(TemporaryOwner, OnlyTheProgramsOwnNames) {
  struct Case {
    std::string Name;
    uint32_t Owner;
  };
  const Case cases[] = {
      {TemporaryFileBeside("level1.txt", 1234, 7), 1234},
      {TemporaryFolderName(1234, 1), 1234},
      {".TOLVANE-4294967295-2.TMP", 4294967295u},
      {".tolvane-4294967296-1.tmp", 0},  // beyond a process id
      {".tolvane-0-1.tmp", 0},
      {".tolvane--1.tmp", 0},
      {".tolvane-12-.tmp", 0},
      {".tolvane-12-3.tmp.txt", 0},
      {".tolvane-12-3.unpacked", 0},
      {".tolvane-12x-3.tmp", 0},
      {"tolvane-12-3.tmp", 0},
      {".qarn-12-3.tmp", 0},
      {".tolvane-", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TemporaryOwner(c.Name), c.Owner) << c.Name;
  const std::string folder = TemporaryFolderName(1234, 1);
  EXPECT_EQ(folder, ".tolvane-1234-1.unpack");
  EXPECT_FALSE(MatchesPattern(folder, "*.qb"));
  EXPECT_FALSE(MatchesPattern(folder, "*.txt"));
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
  for (const Case& c : cases) EXPECT_EQ(ReplacedFile(c.Kind, c.Field), c.Replaced) << c.Field;
}

TEST(JobButtonStates, NoneWhileAJobRunsElseTheOptionsChoice) {
  const JobButtons decompile = JobButtonStates(false, true);
  EXPECT_TRUE(decompile.Decompile);
  EXPECT_FALSE(decompile.Compile);
  EXPECT_TRUE(decompile.Unpack && decompile.Contents);
  const JobButtons compile = JobButtonStates(false, false);
  EXPECT_FALSE(compile.Decompile);
  EXPECT_TRUE(compile.Compile);
  EXPECT_TRUE(compile.Unpack);
  for (bool chosen : {true, false}) {
    const JobButtons running = JobButtonStates(true, chosen);
    EXPECT_FALSE(running.Decompile || running.Compile || running.Unpack || running.Contents);
  }
}

}  // namespace

}  // namespace tolvane
