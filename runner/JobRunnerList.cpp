// JobRunner: Contents, the tool's listing of the UnPack page's archive
// (tool -p l ARCHIVE). Under every rule of a job (the name checks, the tool
// found and trusted as for any job, its start and end lines, Stop), but it
// writes nothing: no temporary file or folder, nothing put in place, nothing
// asked at its end. What the tool prints comes back as any job's output;
// the window makes the table of it (ArchiveListing.h).
#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "runner/JobRunner.h"
#include "runner/RunnerShared.h"
#include "services/SystemServices.h"

namespace tolvane {

using toolnames::NameUse;
using toolnames::PassInCodePage;

// Request.Script: the archive as the field names it, which the tool reads
// in the current folder, where it runs.
JobId JobRunner::StartList(const JobRequest& Request, Slot& Into) {
  const std::string& archive = Request.Script;
  if (archive.empty()) return Refuse(kNoArchiveToList);
  if (NamesNoProgram(Request.Tool)) return Refuse(kNoToolRefusal);
  if (DeviceNameRefused(kArchiveField, archive)) return 0;
  const std::string path = FindTool(Request.Tool, JobKind::List);
  if (path.empty()) return 0;
  const toolnames::PassedName prx = PassInCodePage(CodePageOf(path), archive, "", NameUse::ReadOnly);
  if (NameRefused(prx)) return 0;
  return Launch(Into, JobKind::List, Request, ListCommand(path, prx.Text, SystemDirectory()), nullptr, nullptr,
                archive);
}

}  // namespace tolvane
