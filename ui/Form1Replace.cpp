// Form1: a job's files take the place of the user's files only when the job
// has succeeded, and a single job asks before it changes a file the user
// has: a Decompile whose NAME.txt differs from the text it has made (an
// edited script), an Unpack that would change existing scripts. A batch has
// asked once, before it began. Identical files count as no change: nothing
// is asked, nothing rewritten.
//
// The question is asked from the window's own loop (kAskReplaceMessage,
// posted when the job has ended): the job's end is told inside a pipe tick,
// which may run inside another loop (a menu's, a box's). Until it is
// answered the job counts as running, so nothing else starts meanwhile.
#include "Form1.h"

#include "FileChange.h"
#include "SystemError.h"
#include "WinText.h"

using tolvane::Job;
using tolvane::JobOutcome;

// The question the running job's files call for; empty when they change
// nothing the user has, or will be refused anyway (a read-only target).
std::string Form1::ReplaceQuestion() {
  if (jobOutput_ && jobOutput_->Compare() == FileChange::Replaces && !IsReadOnlyFile(Widen(jobOutput_->Target())))
    return tolvane::ReplaceTextQuestion(jobOutput_->Target(), jobOutput_->Source());
  if (unpackStaging_) {
    const UnpackStaging::Plan plan = unpackStaging_->Scan();
    if (plan.Replaced > 0 && plan.ReadOnly.empty()) return tolvane::UnpackReplaceQuestion(plan.Replaced);
  }
  return std::string();
}

// kAskReplaceMessage: the held job's question, then its end. A job stopped
// or ended by an error meanwhile has already been closed. Any modal loop
// dispatches a posted message too: while one of the window's own boxes or
// dialogs is open (the window is disabled) the question waits for it to
// close rather than open over it.
void Form1::AskReplace() {
  KillTimer(hwnd_, kAskReplaceTimer);
  if (!heldOutcome_) return;
  if (!IsWindowEnabled(hwnd_)) {
    SetTimer(hwnd_, kAskReplaceTimer, kAskReplaceRetryMs, nullptr);
    return;
  }
  const std::string question = ReplaceQuestion();
  const bool replace = question.empty() || AskYesNo(question);
  if (!heldOutcome_) return;  // the window went while the box showed
  CloseJob(*heldOutcome_, replace);
}

// The job's files in place (or gone), its controls back, its outcome told.
void Form1::CloseJob(JobOutcome Told, bool Replace) {
  heldOutcome_.reset();
  const bool running = job_.has_value();
  Told = PutOutputInPlace(Told, Replace);
  job_.reset();
  // A batch keeps the controls, the focus and the list as they are until its
  // end: reading a folder of 300 scripts again after each job would cost more
  // than the jobs.
  if (running && !batch_) EnableAfterJob();
  if (!Told.Line.empty()) LogMessage(Told.Line);
  if (running) SetStatusText(Told.Status);
  if (running && batch_) BatchJobEnded(Told.Succeeded);
}

// On success the job's files go in; whatever is not put in place is removed
// with its owner here. Replace: whether files that differ may be replaced.
JobOutcome Form1::PutOutputInPlace(const JobOutcome& Told, bool Replace) {
  const std::unique_ptr<PendingFile> output = std::move(jobOutput_);
  const std::unique_ptr<UnpackStaging> staging = std::move(unpackStaging_);
  if (!Told.Succeeded) return Told;
  if (output) {
    const FileChange change = output->Compare();
    if (change == FileChange::Same) return Told;
    if (change == FileChange::Replaces && !Replace) return Job::Kept(output->Target(), TimeOfDay());
    const uint32_t error = output->Commit();
    if (error == ERROR_FILE_READ_ONLY) return Job::ReadOnly(output->Target(), TimeOfDay());
    if (error != 0) return Job::NotReplaced(output->Target(), SystemErrorSentence(error), TimeOfDay());
  }
  if (staging) {
    const UnpackStaging::Plan plan = staging->Scan();
    if (!plan.ReadOnly.empty()) return Job::ReadOnly(plan.ReadOnly, TimeOfDay());
    if (plan.Replaced > 0 && !Replace) return Job::UnpackKept(TimeOfDay());
    std::string failed;
    if (const uint32_t error = staging->Commit(failed))
      return Job::NotReplaced(failed, SystemErrorSentence(error), TimeOfDay());
  }
  return Told;
}

// The temporary file or folder could not be made (a folder without write
// access, a missing one): the job does not run, and the log says why.
void Form1::NotWritable(const std::string& What, uint32_t SystemError) {
  const JobOutcome outcome = Job::NotWritable(What, SystemErrorSentence(SystemError), TimeOfDay());
  LogMessage(outcome.Line);
  if (!batch_) SetStatusText(outcome.Status);
}
