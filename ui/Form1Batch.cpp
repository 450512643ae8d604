// Form1: Job > Decompile All Listed and Compile All Listed, one job for each
// listed script (BatchQueue.h), run by the runner (JobRunner.h) as a click
// on the page's button would run it after a pick of that file. The file list
// is read again once, at the end.
#include "ui/Form1.h"

#include <vector>

#include "ui/layout/WindowLayout.h"

namespace tolvane {

void Form1::OnDecompileAllClicked() { StartBatch(BatchQueue::Kind::DecompileAll); }
void Form1::OnCompileAllClicked() { StartBatch(BatchQueue::Kind::CompileAll); }

// The batch items: the one of the list's option, while nothing runs and the
// list holds a name.
void Form1::UpdateBatchMenu(HMENU Menu) {
  const bool idle = !JobRunning() && SendMessageW(Control(ctl::fileList), LB_GETCOUNT, 0, 0) > 0;
  const bool decompile = IsOptionSelected(ctl::qbOption), compile = IsOptionSelected(ctl::txtOption);
  EnableMenuItem(Menu, menu::decompileAll, MF_BYCOMMAND | (idle && decompile ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::compileAll, MF_BYCOMMAND | (idle && compile ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::packListed, MF_BYCOMMAND | (!JobRunning() ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::stop, MF_BYCOMMAND | (JobRunning() ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(Menu, menu::endInput, MF_BYCOMMAND | (inputLine_.CanEndInput() ? MF_ENABLED : MF_GRAYED));
}

// The files are the list's as it is now, by their own names; the jobs take
// the tool and the options as the fields hold them now.
void Form1::StartBatch(BatchQueue::Kind What) {
  const bool decompile = What == BatchQueue::Kind::DecompileAll;
  if (JobRunning() || !IsOptionSelected(decompile ? ctl::qbOption : ctl::txtOption)) return;
  const int count = static_cast<int>(SendMessageW(Control(ctl::fileList), LB_GETCOUNT, 0, 0));
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) files.push_back(ListItemFile(i));
  const std::string tool = GetText(ctl::toolField);
  if (!runner_.StartBatch(What, std::move(files), tool, GetText(ctl::decompileOption))) return;
  if (decompile) SaveTool(tool);   // as a click does
  if (!runner_.InBatch()) return;  // it may have ended already, every name refused
  DisableForJob();
  statusBar_.ShowPending();
}

// A job of the batch has started.
void Form1::BatchProgress(const BatchQueue& Batch) { statusBar_.SetTextSoon(Batch.StatusText()); }

// The summary in red, the final status (" Failed: 12 errors in 5 files."
// when the jobs' output named places in files), and the controls and the
// list back.
void Form1::BatchEnded(const BatchQueue& Batch, const std::string& Summary) {
  EnableAfterJob();
  LogMessage(Summary);
  // The errors are counted once the last blocks have joined the log (they
  // join in steps): the status then, unless a job has started meanwhile.
  logPanel_.WhenJoined([this, status = Batch.FinalStatusText()] {
    const std::string problems = problems_.BatchEnded();
    SetStatusText(status == kFailedStatus && !problems.empty() ? problems : status);
  });
  compileOnSave_.OnBatchEnded();
}

}  // namespace tolvane
