#include "core/files/SaveSettler.h"

#include <algorithm>

namespace tolvane {

namespace {
// How long a compile's time is kept after it: a change is told at most about
// a second after it was made (the watch's longest gather), by when it is
// looked at here.
constexpr std::int64_t kKeepToolTimeMs = 10000;
}  // namespace

void SaveSettler::Changed(const std::string& File, std::int64_t Now) {
  if (ToolMayHaveWritten(Now)) return;
  const auto found = std::find_if(waiting_.begin(), waiting_.end(), [&](const Pending& W) { return W.File == File; });
  if (found != waiting_.end())
    found->Due = Now + quietMs_;
  else
    waiting_.push_back({File, Now + quietMs_});
}

void SaveSettler::Gone(const std::string& File) {
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [&](const Pending& W) { return W.File == File; }),
                 waiting_.end());
  // The stamp goes too, so a later file of that name is not measured against it.
  own_.erase(File);
}

void SaveSettler::OwnWrite(const std::string& File, const FileStamp& Stamp) { own_[File] = Stamp; }

void SaveSettler::Clear() {
  waiting_.clear();
  own_.clear();
}

void SaveSettler::CompileStarted(std::int64_t Now) {
  toolTimes_.erase(std::remove_if(toolTimes_.begin(), toolTimes_.end(),
                                  [&](const ToolTime& T) { return T.Until && *T.Until + kKeepToolTimeMs < Now; }),
                   toolTimes_.end());
  toolTimes_.push_back({Now, std::nullopt});
}

void SaveSettler::CompileEnded(std::int64_t Now) {
  for (ToolTime& time : toolTimes_)
    if (!time.Until) time.Until = Now + quietMs_;
}

bool SaveSettler::ToolMayHaveWritten(std::int64_t At) const {
  return std::any_of(toolTimes_.begin(), toolTimes_.end(),
                     [&](const ToolTime& T) { return At >= T.From && (!T.Until || At <= *T.Until); });
}

std::optional<std::int64_t> SaveSettler::NextDue() const {
  if (waiting_.empty()) return std::nullopt;
  std::int64_t due = waiting_.front().Due;
  for (const Pending& w : waiting_) due = std::min(due, w.Due);
  return due;
}

std::optional<std::string> SaveSettler::Take(std::int64_t Now, bool JobRunning, const Probe& LookAt) {
  if (JobRunning) return std::nullopt;
  for (;;) {
    // Picks the earliest due time; on a tie the file that changed first stays chosen.
    auto next = waiting_.end();
    for (auto w = waiting_.begin(); w != waiting_.end(); ++w)
      if (w->Due <= Now && (next == waiting_.end() || w->Due < next->Due)) next = w;
    if (next == waiting_.end()) return std::nullopt;
    const Look look = LookAt(next->File);
    if (look.Is == Look::Busy) {  // a writer still has it open: look again once it has been quiet as long
      // Now is fixed during the call, so with a positive quietMs_ this entry is not picked again
      // and the loop moves on.
      next->Due = Now + quietMs_;
      continue;
    }
    // Copied first, since erasing invalidates next.
    const std::string file = next->File;
    waiting_.erase(next);
    if (look.Is == Look::Gone) continue;
    const auto own = own_.find(file);
    // The stamp is kept here, so another late report of the same write is dropped as well.
    if (own != own_.end() && own->second == look.Stamp) continue;  // as Tolvane's job left it
    if (own != own_.end()) own_.erase(own);
    return file;
  }
}

}  // namespace tolvane
