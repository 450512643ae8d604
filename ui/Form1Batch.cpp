// Form1: Job > Decompile All Listed and Compile All Listed, one job for each
// listed script (BatchQueue.h).
//
// Each listed file runs exactly the job a click on the page's button would
// run after a pick of that file, with the texts a pick puts in the name
// fields and by the same path (StartDecompile, StartCompile), so the name
// rules, the refusals and a Decompile's temporary output apply alike; a
// refused name is told in the log and counts as failed. When a job has been
// reported finished the next one is posted at once rather than waiting for a
// timer, and the file list is read again once, at the end.
#include "Form1.h"

#include <vector>

#include "ControlIds.h"
#include "FileChange.h"
#include "NameField.h"
#include "WinText.h"

namespace {
// A job's end is seen by the pipe's next poll. At the usual 250 ms that is
// some 110 ms a job on average: 300 small Decompiles took 96 s against 63 s
// for their bare command lines. A batch polls every 40 ms (an idle poll costs
// next to nothing): then 67 s against 71 s for the bare lines in one run.
constexpr int32_t kBatchPollMs = 40;

bool Exists(const std::string& Path) { return GetFileAttributesW(Widen(Path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The name fields as a pick of File fills them (Form1::FillNameFields): the
// script's, and the one that names the file the job writes (Text2 for a
// Decompile; a Compile's tool names its output after the script, Text3).
struct PickedFields {
  std::string Script;
  std::string Output;
};
PickedFields FieldsFor(BatchQueue::Kind What, const std::string& File) {
  if (What == BatchQueue::Kind::CompileAll) {
    const std::string text = tolvane::FieldTextFrom(File, ".txt", ".txt");
    return {text, text};
  }
  return {tolvane::FieldTextFrom(File, ".qb", ".qb"), tolvane::FieldTextFrom(File, ".qb", ".txt")};
}
}  // namespace

void Form1::decompileAll_Click() { StartBatch(BatchQueue::Kind::DecompileAll); }
void Form1::compileAll_Click() { StartBatch(BatchQueue::Kind::CompileAll); }

// The batch items: the one of the list's option, while nothing runs and the
// list holds a name.
void Form1::UpdateBatchMenu(HMENU Menu) {
  const bool idle = !JobRunning() && SendMessageW(Control(ctl::List1), LB_GETCOUNT, 0, 0) > 0;
  const bool decompile = IsOptionSelected(ctl::Option1), compile = IsOptionSelected(ctl::Option2);
  EnableMenuItem(Menu, menu::decompileAll, MF_BYCOMMAND | (idle && decompile ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::compileAll, MF_BYCOMMAND | (idle && compile ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::stop, MF_BYCOMMAND | (JobRunning() ? MF_ENABLED : MF_GRAYED));
}

// The files are the list's as it is now, by their own names; files that
// would be replaced are counted and asked for once.
void Form1::StartBatch(BatchQueue::Kind What) {
  const bool decompile = What == BatchQueue::Kind::DecompileAll;
  if (JobRunning() || !IsOptionSelected(decompile ? ctl::Option1 : ctl::Option2)) return;
  const int count = static_cast<int>(SendMessageW(Control(ctl::List1), LB_GETCOUNT, 0, 0));
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) files.push_back(ListItemFile(i));
  if (files.empty()) return;
  const std::string tool = GetText(ctl::Text4);
  if (tolvane::NamesNoProgram(tool)) {
    ShowMessage(tolvane::kNoToolRefusal, kTitle, 0);
    return;
  }
  // Counted by the very file each job will replace (Job.h); a device name,
  // which the system reports as existing, is refused by its job, and a
  // Decompile never replaces a read-only NAME.txt.
  const tolvane::JobKind kind = decompile ? tolvane::JobKind::Decompile : tolvane::JobKind::Compile;
  std::size_t existing = 0;
  for (const std::string& file : files) {
    const PickedFields fields = FieldsFor(What, file);
    const std::string replaced = tolvane::ReplacedFile(kind, fields.Output);
    if (tolvane::IsDeviceName(fields.Script) || tolvane::IsDeviceName(fields.Output) || !Exists(replaced)) continue;
    if (!decompile || !IsReadOnlyFile(Widen(replaced))) ++existing;
  }
  if (existing > 0 && !AskYesNo(BatchQueue::ReplaceQuestion(What, existing))) return;
  if (decompile) settings_.SaveSetting(appName_, ToolSetting::Section, ToolSetting::Key, tool);  // as a click does

  batch_.emplace(What, std::move(files));
  if (pipe_) {
    pollBeforeBatch_ = pipe_->PollInterval();
    if (pollBeforeBatch_ > kBatchPollMs) pipe_->PollInterval(kBatchPollMs);
  }
  DisableForJob();
  RunBatch();
}

// Starts the job of the batch's next file; a file whose job does not start
// (refused, or no child) counts as failed and the one after it is tried.
void Form1::RunBatch() {
  while (batch_ && !batch_->Done() && !job_) {
    const PickedFields fields = FieldsFor(batch_->What(), batch_->Current());
    if (batch_->What() == BatchQueue::Kind::DecompileAll)
      StartDecompile(fields.Script, fields.Output);
    else
      StartCompile(fields.Script);
    if (job_) {
      SetStatusText(batch_->StatusText());
      return;
    }
    if (batch_) batch_->Finish(false);
  }
  if (batch_ && !job_) EndBatch();
}

// A job of the batch has been told: the next one is posted, or the batch ends.
// A stopped batch takes no result (BatchQueue::Finish).
void Form1::BatchJobEnded(bool Succeeded) {
  batch_->Finish(Succeeded);
  if (batch_->Done())
    EndBatch();
  else
    PostMessageW(hwnd_, kRunBatchMessage, 0, 0);
}

// The summary in red, the final status, and the controls and the list back.
void Form1::EndBatch() {
  if (!batch_) return;
  const BatchQueue done = std::move(*batch_);
  batch_.reset();
  if (pipe_ && pollBeforeBatch_ > 0) pipe_->PollInterval(pollBeforeBatch_);
  EnableAfterJob();
  LogMessage(done.SummaryText(TimeOfDay()));
  SetStatusText(done.FinalStatusText());
}
