#include "core/batch/BatchQueue.h"

#include <algorithm>
#include <utility>

#include "core/files/FileRules.h"
#include "core/jobs/JobRules.h"

namespace tolvane {

namespace {
// A file as the list shows it, on one line.
std::string Shown(const std::string& File) { return PrintableName(DisplayName(File)); }
}  // namespace

const char BatchQueue::kSharingAdvice[] =
    " Some jobs could not share a file: setting Job > Jobs at once to 1 may help.";

// An AtOnce of 0 becomes 1; otherwise MayBegin would never be true and a batch with names could
// never finish.
BatchQueue::BatchQueue(Kind What, std::vector<std::string> Names, std::size_t AtOnce)
    : what_(What), names_(std::move(Names)), atOnce_(std::max<std::size_t>(AtOnce, 1)) {}

// Checks no limit itself: call it only while MayBegin(), since the position returned is later used
// as an index into names_.
std::size_t BatchQueue::Begin() {
  running_.insert(next_);
  return next_++;
}

void BatchQueue::Finish(std::size_t Position, bool Succeeded, bool Sharing) {
  // erase gives 0 for a position that is not running, so a second report cannot raise finished_ or
  // change the first result.
  if (stopped_ || running_.erase(Position) == 0) return;
  ++finished_;
  if (Succeeded) return;
  failed_.insert(Position);
  sharing_ = sharing_ || Sharing;
}

void BatchQueue::Stop() { stopped_ = true; }

void BatchQueue::FailAfter(std::size_t Position) {
  if (stopped_ || Position >= next_ || running_.count(Position) != 0) return;
  failed_.insert(Position);
}

std::vector<std::string> BatchQueue::Failed() const {
  std::vector<std::string> names;
  for (const std::size_t at : failed_) names.push_back(names_[at]);
  return names;
}

std::string BatchQueue::StatusText() const {
  if (Done() || running_.empty()) return std::string();
  const std::string doing = what_ == Kind::DecompileAll ? " Decompiling " : " Compiling ";
  const std::string total = std::to_string(names_.size());
  // Numbered by the jobs begun alone: with eight at once, the first job
  // still running when the other seven had ended showed "1 of 8" after
  // "8 of 8 (5 running)".
  const std::string begun = doing + std::to_string(next_) + " of " + total;
  if (running_.size() == 1 && *running_.begin() + 1 == next_) return begun + ": " + Shown(names_[next_ - 1]);
  return begun + " (" + std::to_string(running_.size()) + " running)";
}

std::string BatchQueue::RunningText() const {
  // Before the first Begin next_ is 0 and is raised to 1; the min comes last so that an empty
  // batch reads "0 of 0".
  const std::size_t at = std::min(std::max<std::size_t>(next_, 1), names_.size());
  return std::string(what_ == Kind::DecompileAll ? "Decompile All, " : "Compile All, ") + std::to_string(at) + " of " +
         std::to_string(names_.size());
}

std::string BatchQueue::SummaryText(const std::string& TimeOfDay) const {
  std::string text = TimeOfDay + (what_ == Kind::DecompileAll ? " Decompile All: " : " Compile All: ");
  const std::string total = std::to_string(names_.size());
  if (stopped_)
    text += "stopped after " + std::to_string(finished_) + " of " + total + "; " + std::to_string(Succeeded()) +
            " succeeded";
  else
    text += std::to_string(Succeeded()) + " of " + total + " succeeded";
  if (!failed_.empty()) {
    text += "; failed: ";
    std::size_t shown = 0;
    for (auto at = failed_.begin(); at != failed_.end() && shown < kNamesShown; ++at, ++shown)
      text += (shown ? ", " : "") + Shown(names_[*at]);
    // With 23 failures the loop ends at shown = 20, leaving "and 3 more".
    if (failed_.size() > shown) text += " and " + std::to_string(failed_.size() - shown) + " more";
  }
  text += ".";
  // With one job at a time nothing else of the batch held the file.
  if (sharing_ && atOnce_ > 1) text += kSharingAdvice;
  return text;
}

std::string BatchQueue::FinalStatusText() const {
  if (stopped_) return kStoppedStatus;
  return failed_.empty() ? kDoneStatus : kFailedStatus;
}

std::string BatchQueue::ReplaceQuestion(Kind What, std::size_t Count) {
  const bool decompile = What == Kind::DecompileAll;
  return std::string(decompile ? "Decompile All Listed" : "Compile All Listed") + " replaces " + std::to_string(Count) +
         " existing " + (decompile ? ".txt" : ".qb") + (Count == 1 ? " file. Replace it?" : " files. Replace them?");
}

std::string BatchQueue::DifferingTextsQuestion(std::size_t Count) {
  if (Count == 1) return "1 decompiled text differs from the existing .txt file. Replace it?";
  return std::to_string(Count) + " decompiled texts differ from the existing .txt files. Replace them?";
}

std::string BatchQueue::TextsKeptLine(const std::string& TimeOfDay, std::size_t Count) {
  if (Count == 1) return TimeOfDay + " 1 existing .txt file kept; its decompiled text was not written.";
  return TimeOfDay + " " + std::to_string(Count) +
         " existing .txt files kept; their decompiled texts were not written.";
}

std::string BatchQueue::TextsSavedLine(const std::string& TimeOfDay, std::size_t Count) {
  if (Count == 1)
    return TimeOfDay + " 1 existing .txt file kept; its decompiled text was saved as NAME.decompiled.txt.";
  return TimeOfDay + " " + std::to_string(Count) +
         " existing .txt files kept; their decompiled texts were saved as NAME.decompiled.txt.";
}

}  // namespace tolvane
