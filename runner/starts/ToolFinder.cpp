// ToolFinder: the tool of a job, found, trusted and read.
#include "runner/starts/ToolFinder.h"

#include <windows.h>

#include "base/Base.h"

namespace tolvane {

namespace {

// The longest current folder a child can be started in: process creation
// takes a current directory of at most MAX_PATH characters with its trailing
// backslash and final null, and this program (not long-path aware) names its
// files by paths of that size too.
constexpr std::size_t kLongestJobFolder = MAX_PATH - 2;

}  // namespace

// Not found, the current folder too long for any child to start in, or a
// tool that came with the folder and may not run (FolderToolAllowed).
std::string ToolFinder::Find(const std::string& ToolText, JobKind Kind) {
  const std::string folder = CurrentDirectory();
  if (Widen(folder).size() > kLongestJobFolder) {
    refusals_.NotStarted(Kind, "The folder " + folder + " is " + std::to_string(Widen(folder).size()) +
                                   " characters long; a tool can be run only in a folder of at most " +
                                   std::to_string(kLongestJobFolder) + " characters. Nothing was run.");
    return std::string();
  }
  const std::string tool = toolnames::ToolPathText(ToolText);
  const toolnames::FoundTool found = toolnames::FindTool(tool);
  if (found.Path.empty()) refusals_.NotStarted(Kind, toolnames::ToolNotFoundLine(tool, folder));
  if (found.Place == toolnames::ToolPlace::CurrentFolder && !FolderToolAllowed(found.Path, Kind)) return std::string();
  return found.Path;
}

// A tool found only in the current folder (the data folder the user opened)
// runs once the user has said so, and again while its bytes stay those the
// user trusted. Only a job the user started asks, and only from the loop:
// the start-up run, a batch's job (the batch asked before it began) and a
// job started inside a tick or under a box of the listener's say so in red
// and run nothing. A No runs nothing either, and says so.
bool ToolFinder::FolderToolAllowed(const std::string& Path, JobKind Kind) {
  const ToolTrust::Verdict verdict = trust_ ? trust_->Check(Path) : ToolTrust::Verdict{};
  if (verdict.Trusted) return true;
  if (Kind == JobKind::Startup || state_.InBatch() || !state_.MayAsk()) {
    refusals_.NotStarted(Kind, FolderToolNotAskedLine(Path));
    return false;
  }
  const HWND window = state_.Window();
  const bool yes = listener_.FolderToolAllowed(FolderToolQuestion(Path));
  if (!state_.Window() || state_.Window() != window) return false;  // closed while the question showed
  if (!yes) {
    refusals_.NotStarted(Kind, FolderToolRefusedLine(Path));
    return false;
  }
  if (trust_ && !verdict.Sha256.empty()) trust_->Trust(Path, verdict.Sha256);
  return true;
}

// A batch's jobs all run one tool: its manifest is read for the first of
// them (some 4 ms under Wine, the most a batch job's start cost the window's
// thread).
unsigned ToolFinder::CodePageOf(const std::string& Path) {
  const bool batch = state_.InBatch();
  if (batch && batchCodePage_ && batchCodePage_->first == Path) return batchCodePage_->second;
  const unsigned codePage = toolnames::ToolCodePage(Path);
  if (batch) batchCodePage_.emplace(Path, codePage);
  return codePage;
}

}  // namespace tolvane
