/*
 * Walks a fixed list of names with one index, next_, which is both the job running now and the
 * number of jobs finished. Failed names are kept apart, and successes are the difference of the
 * two, so the texts are all worked out from the same few fields.
 */
#include "BatchQueue.h"

#include <algorithm>
#include <utility>

#include "FileNames.h"
#include "Job.h"

namespace {
// A file as the list shows it, on one line.
std::string Shown(const std::string& File) { return PrintableName(DisplayName(File)); }
}  // namespace

BatchQueue::BatchQueue(Kind What, std::vector<std::string> Names) : what_(What), names_(std::move(Names)) {}

// The name is recorded before next_ moves on, as it is the current one that failed. The check of
// Done also keeps next_ within names_.
void BatchQueue::Finish(bool Succeeded) {
  if (Done()) return;
  if (!Succeeded) failed_.push_back(names_[next_]);
  ++next_;
}

void BatchQueue::Stop() { stopped_ = true; }

// With two jobs finished the third is running, hence the 1 added. Once the batch is over there is
// no current name to show, so the text is empty.
std::string BatchQueue::StatusText() const {
  if (Done()) return std::string();
  return std::string(what_ == Kind::DecompileAll ? " Decompiling " : " Compiling ") + std::to_string(next_ + 1) +
         " of " + std::to_string(names_.size()) + ": " + Shown(names_[next_]);
}

std::string BatchQueue::RunningText() const {
  // After the last job next_ equals the size, and the limit keeps the text at "300 of 300".
  const std::size_t at = std::min(next_ + 1, names_.size());
  return std::string(what_ == Kind::DecompileAll ? "Decompile All, " : "Compile All, ") + std::to_string(at) + " of " +
         std::to_string(names_.size());
}

std::string BatchQueue::SummaryText(const std::string& TimeOfDay) const {
  std::string text = TimeOfDay + (what_ == Kind::DecompileAll ? " Decompile All: " : " Compile All: ");
  const std::string total = std::to_string(names_.size());
  if (stopped_)
    text +=
        "stopped after " + std::to_string(next_) + " of " + total + "; " + std::to_string(Succeeded()) + " succeeded";
  else
    text += std::to_string(Succeeded()) + " of " + total + " succeeded";
  if (!failed_.empty()) {
    text += "; failed: ";
    // With 23 failures, 20 are named and "and 3 more" follows.
    const std::size_t shown = failed_.size() < kNamesShown ? failed_.size() : kNamesShown;
    for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + Shown(failed_[i]);
    if (failed_.size() > shown) text += " and " + std::to_string(failed_.size() - shown) + " more";
  }
  return text + ".";
}

// A stop outranks failures: a batch stopped after a failed job still reports that it was stopped.
std::string BatchQueue::FinalStatusText() const {
  if (stopped_) return tolvane::kStoppedStatus;
  return failed_.empty() ? tolvane::kDoneStatus : tolvane::kFailedStatus;
}

std::string BatchQueue::ReplaceQuestion(Kind What, std::size_t Count) {
  const bool decompile = What == Kind::DecompileAll;
  return std::string(decompile ? "Decompile All Listed" : "Compile All Listed") + " replaces " + std::to_string(Count) +
         " existing " + (decompile ? ".txt" : ".qb") + (Count == 1 ? " file. Replace it?" : " files. Replace them?");
}
