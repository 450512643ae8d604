// Form1: what the user looks over before a job's text replaces theirs (the
// replace question with its differences).
#include "Form1.h"

namespace tolvane {

// From the runner's loop, never inside a tick (JobRunner::AskReplace).
ReplaceAnswer Form1::TextReplaceAnswer(JobId /*Id*/, const TextReplace& Ask) {
  const DiffFiles files{Ask.Existing, Ask.Decompiled, Ask.ExistingName, Ask.SourceName};
  switch (ReplaceDialog::Ask(hwnd_, kTitle, Ask.Question, files, Ask.SaveAs)) {
    case IDYES:
      return ReplaceAnswer::Replace;
    case ReplaceDialog::kKeepAndSave:
      return ReplaceAnswer::KeepAndSave;
    default:
      return ReplaceAnswer::Keep;
  }
}

}  // namespace tolvane
