// ContentsStart: Contents under every rule of a job (the name checks, the
// tool found and trusted as for any job, its start and end lines, Stop),
// but it writes nothing: no temporary file or folder, nothing put in place,
// nothing asked at its end. What the tool prints comes back as any job's
// output; the window makes the table of it (ArchiveListing.h).
#include "runner/starts/ContentsStart.h"

#include <string>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "services/SystemServices.h"

namespace tolvane {

using toolnames::NameUse;
using toolnames::PassInCodePage;

std::optional<JobPlan> ContentsStart(const JobRequest& Request, JobRefusals& Refusals, ToolFinder& Tools) {
  const std::string& archive = Request.Script;
  if (archive.empty()) return Refusals.Refuse(kNoArchiveToList);
  if (NamesNoProgram(Request.Tool)) return Refusals.Refuse(kNoToolRefusal);
  if (Refusals.DeviceNameRefused(kArchiveField, archive)) return std::nullopt;
  const std::string path = Tools.Find(Request.Tool, JobKind::List);
  if (path.empty()) return std::nullopt;
  const toolnames::PassedName prx = PassInCodePage(Tools.CodePageOf(path), archive, "", NameUse::ReadOnly);
  if (Refusals.NameRefused(prx)) return std::nullopt;
  return JobPlan{JobKind::List, ListCommand(path, prx.Text, SystemDirectory()), nullptr, nullptr, archive, nullptr, 0};
}

}  // namespace tolvane
