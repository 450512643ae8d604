// JobRunnerListener: what the runner tells the window and asks of it, and
// the plain values that go between them: a job as the name fields ask for
// it, a job that has started, the replace questions and their answers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/batch/BatchRules.h"
#include "core/jobs/JobRules.h"

namespace tolvane {

using JobId = std::uint32_t;  // 0: no job

// A job as the name fields ask for it, the texts as they read.
struct JobRequest {
  JobRequest() = default;
  JobRequest(JobKind What, std::string ToolText, std::string ScriptText = {}, std::string OutputText = {},
             std::string OptionsText = {})
      : Kind(What),
        Tool(std::move(ToolText)),
        Script(std::move(ScriptText)),
        Output(std::move(OutputText)),
        Options(std::move(OptionsText)) {}

  JobKind Kind = JobKind::Startup;
  std::string Tool;     // the "Exe" field
  std::string Script;   // what the job works on: "qb file name", Compile's "txt file name", the archive
  std::string Output;   // a Decompile's "txt file name"
  std::string Options;  // a Decompile's options (decompileOption)
  // Why the job runs when the user did not press its button ("level1.txt
  // saved"): its first red line says so after the time.
  std::string Cause;
  // A Pack's scripts, by the list's own file names (Script: the archive).
  std::vector<std::string> Scripts;
};

// A job that has started, as the window shows it.
struct JobStart {
  JobKind Kind = JobKind::Startup;
  std::string Line;    // the red line that opens its output; empty for start-up
  std::string Status;  // the status bar's text while it runs; empty: the bar stays as it is (a batch's progress has it)
  std::string Tool;    // the "Exe" field the job was asked with
  std::string Writes;  // the script the job puts in place when it succeeds (a Decompile's NAME.txt)
  bool Apart = false;  // it runs beside other jobs of its batch
  std::string What;    // the job as the close question names it: "Compile level1"
};

// The answers to the question before a Decompile's text replaces a NAME.txt.
enum class ReplaceAnswer { Keep, Replace, KeepAndSave };

// That question and the files it is about.
struct TextReplace {
  std::string Question;      // "level1.txt differs from what level1.qb decompiles to. Replace it?"
  std::string Existing;      // NAME.txt, by full path
  std::string Decompiled;    // the decompiled text (the job's temporary file), by full path
  std::string ExistingName;  // NAME.txt as the question names it
  std::string SourceName;    // the script it was decompiled from, as the question names it
  std::string SaveAs;        // where KeepAndSave puts the decompiled text: "level1.decompiled.txt"
};

// The one question at a Decompile All's end, for every text that differs
// (BatchQueue::DifferingTextsQuestion), and the files each is about, in the
// list's order (each without a question of its own). One answer for all.
struct TextsReplace {
  std::string Question;  // "12 decompiled texts differ from the existing .txt files. Replace them?"
  std::vector<TextReplace> Texts;
};

class JobRunnerListener {
 public:
  virtual ~JobRunnerListener() = default;

  // Job Id's child runs (the runner already counts it as running).
  virtual void JobStarted(JobId Id, const JobStart& Start) = 0;
  // Bytes the tool wrote, as it wrote them (Id 0: after its job's end).
  virtual void JobOutput(JobId Id, const std::string& Bytes) = 0;
  // Job Id is over: its files are in place or gone, and it no longer runs.
  virtual void JobEnded(JobId Id, const JobOutcome& Outcome) = 0;
  // The start-up run has gone on for Job::kStillRunningMs: Status says so.
  virtual void JobStillRunning(JobId Id, const std::string& Status) = 0;
  // The one question before files the user has are replaced: for job Id's
  // files, or (Id 0) before a batch begins. Never asked inside a pipe tick;
  // true replaces them.
  virtual bool ReplaceAllowed(JobId Id, const std::string& Question) = 0;
  // The one question before a job runs a tool that came with the current
  // folder and is not trusted yet (TrustedTools.h): asked by a single job,
  // or before a batch begins; never inside a pipe tick, nor while a box of
  // the listener's own is open. True runs it, and it is trusted from then on.
  virtual bool FolderToolAllowed(const std::string& Question) = 0;
  // The same question for a single Decompile's text, with the files it is
  // about (the decompiled one is there until the answer), and a third answer.
  virtual ReplaceAnswer TextReplaceAnswer(JobId Id, const TextReplace& Ask) {
    return ReplaceAllowed(Id, Ask.Question) ? ReplaceAnswer::Replace : ReplaceAnswer::Keep;
  }
  // The batch's end question, with the files: KeepAndSave puts each
  // decompiled text beside its NAME.txt.
  virtual ReplaceAnswer TextsReplaceAnswer(const TextsReplace& Ask) {
    return ReplaceAllowed(0, Ask.Question) ? ReplaceAnswer::Replace : ReplaceAnswer::Keep;
  }
  // A job asked for by Start (or a batch) does not run, and Text says why.
  // Inside a batch the reason is a RunnerLine instead: a batch does not wait
  // for the user at each refused name.
  virtual void JobRefused(const std::string& Text) = 0;
  // A red line of the runner's that belongs to no running job (the tool not
  // found, a child that could not start, an error after a job's end), and
  // the status bar's text with it, empty for none.
  virtual void RunnerLine(const std::string& Line, const std::string& Status) = 0;
  // A job of the batch has started (Batch.StatusText()).
  virtual void BatchProgress(const BatchQueue& Batch) = 0;
  // The batch is over: Summary is its red line (Batch.FinalStatusText()).
  virtual void BatchEnded(const BatchQueue& Batch, const std::string& Summary) = 0;

  // Job Id's tool takes no more input: its input ended (EndInput, once the
  // tool had taken what waited), or the tool closed it.
  virtual void JobInputEnded(JobId /*Id*/) {}

  // The pipe's pass over pending messages inside a tick: true when the
  // message was handled as the listener's own loop would (PreTranslateMessage).
  virtual bool FilterMessage(MSG& /*Msg*/) { return false; }
  // False while a box or dialog of the listener's own is open: its loop
  // reads the input (a tick makes no pass), and a question waits for it.
  virtual bool MayInterrupt() { return true; }
};

}  // namespace tolvane
