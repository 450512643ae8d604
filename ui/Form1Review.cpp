// Form1: what the user looks over before a job's text replaces theirs (the
// replace question with its differences).
#include "ui/Form1.h"

namespace tolvane {

namespace {
// The question's button as the runner's answer.
ReplaceAnswer AnswerOf(int Button) {
  switch (Button) {
    case IDYES:
      return ReplaceAnswer::Replace;
    case ReplaceDialog::kKeepAndSave:
      return ReplaceAnswer::KeepAndSave;
    default:
      return ReplaceAnswer::Keep;
  }
}
}  // namespace

// From the runner's loop, never inside a tick (JobRunner::AskReplace).
ReplaceAnswer Form1::TextReplaceAnswer(JobId /*Id*/, const TextReplace& Ask) {
  const DiffFiles files{Ask.Existing, Ask.Decompiled, Ask.ExistingName, Ask.SourceName};
  return AnswerOf(ReplaceDialog::Ask(hwnd_, kTitle, Ask.Question, files, Ask.SaveAs));
}

// The batch's one question at its end (JobRunner::AskBatchEnd): one answer
// for every text that differs; its differences list them.
ReplaceAnswer Form1::TextsReplaceAnswer(const TextsReplace& Ask) {
  std::vector<DiffFiles> files;
  for (const TextReplace& text : Ask.Texts)
    files.push_back({text.Existing, text.Decompiled, text.ExistingName, text.SourceName});
  return AnswerOf(ReplaceDialog::AskForAll(hwnd_, kTitle, Ask.Question, files));
}

}  // namespace tolvane
