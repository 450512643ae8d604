// JobStarts: Decompile, Compile, Unpack and the start-up run, from the name
// fields to the command line. Every job finds its tool the same way
// (ToolNames.h) before anything runs, and starts what it found: a program
// itself, a batch file through cmd.exe (CommandLine.h).
#include "runner/starts/JobStarts.h"

#include <memory>
#include <string>
#include <utility>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "core/kill/ProcessMatch.h"
#include "runner/starts/ContentsStart.h"
#include "runner/RunnerMessages.h"
#include "services/SystemServices.h"
#include "services/files/JobFiles.h"

namespace tolvane {

using toolnames::NameUse;
using toolnames::PassInCodePage;
using toolnames::PassToTool;

std::optional<JobPlan> JobStarts::Plan(const JobRequest& Request, bool OutputAtLaunch) {
  switch (Request.Kind) {
    case JobKind::Decompile:
      return Decompile(Request, OutputAtLaunch);
    case JobKind::Compile:
      return Compile(Request);
    case JobKind::Unpack:
      return Unpack(Request);
    case JobKind::Pack:
      return pack_.Plan(Request);
    case JobKind::List:
      return ContentsStart(Request, refusals_, tools_);
    case JobKind::Startup:
      break;
  }
  return Startup(Request);
}

// The tool once, without arguments, when the window opens: a job like the
// others. An empty tool field runs nothing and says nothing.
std::optional<JobPlan> JobStarts::Startup(const JobRequest& Request) {
  if (NamesNoProgram(Request.Tool)) return std::nullopt;
  const std::string path = tools_.Find(Request.Tool, JobKind::Startup);
  if (path.empty()) return std::nullopt;
  return JobPlan{JobKind::Startup, StartupCommand(path, SystemDirectory()), nullptr, nullptr,
                 WantedExeName(toolnames::ToolPathText(Request.Tool)), nullptr, 0};
}

// The Decompile of Script into Output as the name fields hold them.
std::optional<JobPlan> JobStarts::Decompile(const JobRequest& Request, bool OutputAtLaunch) {
  const std::string qbName = NameAsTyped(Request.Script, ".qb");
  const std::string txtName = NameAsTyped(Request.Output, ".txt");
  if (qbName.empty() || txtName.empty()) return refusals_.Refuse("No file to DeCompile");
  if (NamesNoProgram(Request.Tool)) return refusals_.Refuse(kNoToolRefusal);
  if (refusals_.DeviceNameRefused(kQbField, Request.Script) || refusals_.DeviceNameRefused(kTxtField, Request.Output))
    return std::nullopt;
  const std::string path = tools_.Find(Request.Tool, JobKind::Decompile);
  if (path.empty()) return std::nullopt;
  // The tool reads the script by a name it can receive; its output goes into
  // a temporary file, and NAME.txt is replaced only on success.
  const toolnames::PassedName qb = PassInCodePage(tools_.CodePageOf(path), qbName, ".qb", NameUse::ReadOnly);
  if (refusals_.NameRefused(qb)) return std::nullopt;
  std::unique_ptr<PendingFile> output;
  if (!OutputAtLaunch) {
    const BackgroundLaunch::Output text = DecompileOutput(Request, qbName);
    output = std::make_unique<PendingFile>(text.Target, text.Source);
    if (output->Error()) return refusals_.NotWritable(output->Target(), output->Error());
  }
  const JobCommand command = DecompileCommand(path, qb.Text, Request.Options, txtName, SystemDirectory());
  if (command.Refused) return refusals_.Refuse(command.Refusal);
  return JobPlan{JobKind::Decompile, command, std::move(output), nullptr, qbName, nullptr, 0};
}

BackgroundLaunch::Output JobStarts::DecompileOutput(const JobRequest& Request, const std::string& QbName) {
  return {ReplacedFile(JobKind::Decompile, Request.Output), QbName + ".qb"};
}

std::optional<JobPlan> JobStarts::Compile(const JobRequest& Request) {
  const std::string txtName = NameAsTyped(Request.Script, ".txt");
  if (txtName.empty()) return refusals_.Refuse("No file to Compile");
  if (NamesNoProgram(Request.Tool)) return refusals_.Refuse(kNoToolRefusal);
  if (refusals_.DeviceNameRefused(kCompileField, Request.Script)) return std::nullopt;
  const std::string path = tools_.Find(Request.Tool, JobKind::Compile);
  if (path.empty()) return std::nullopt;
  const toolnames::PassedName txt = PassInCodePage(tools_.CodePageOf(path), txtName, ".txt", NameUse::NamesOutput);
  if (refusals_.NameRefused(txt)) return std::nullopt;
  // The tool replaces NAME.qb itself: the old one is copied first, so that
  // it can go to the Recycle Bin once the tool has changed it.
  const std::string qb = ReplacedFile(JobKind::Compile, Request.Script);
  std::unique_ptr<PendingFile> old;
  if (PathExists(qb) && !IsReadOnlyFile(Widen(FullPath(qb)))) {
    old = std::make_unique<PendingFile>(qb);
    if (!old->Error() && !CopyFileW(Widen(FullPath(qb)).c_str(), Widen(FullPath(old->Temporary())).c_str(), FALSE))
      return refusals_.NotWritable("a copy of " + qb, GetLastError());
    if (old->Error()) return refusals_.NotWritable("a copy of " + qb, old->Error());
  }
  return JobPlan{JobKind::Compile, CompileCommand(path, txt.Text, SystemDirectory()), nullptr, nullptr, txtName,
                 std::move(old), 0};
}

// Unpack: only a device name is refused. The tool extracts into a temporary
// folder (UnpackStaging.h), its current directory, so it is given the
// archive by full path; a name that names no file goes as typed, and the
// tool's message names it so.
std::optional<JobPlan> JobStarts::Unpack(const JobRequest& Request) {
  const std::string& archive = Request.Script;
  if (refusals_.DeviceNameRefused(kArchiveField, archive)) return std::nullopt;
  if (NamesNoProgram(Request.Tool)) return refusals_.Refuse(kNoToolRefusal);
  const std::string path = tools_.Find(Request.Tool, JobKind::Unpack);
  if (path.empty()) return std::nullopt;
  const std::string fullArchive = !archive.empty() && PathExists(archive) ? FullPath(archive) : std::string();
  const toolnames::PassedName prx =
      PassToTool(path, fullArchive.empty() ? archive : fullArchive, "", NameUse::ReadOnly);
  if (refusals_.NameRefused(prx)) return std::nullopt;
  auto staging = std::make_unique<UnpackStaging>(CurrentDirectory());
  if (staging->Error()) return refusals_.NotWritable("the unpacked files", staging->Error());
  return JobPlan{JobKind::Unpack, UnpackCommand(path, prx.Text, SystemDirectory()), nullptr, std::move(staging),
                 archive, nullptr, 0};
}

}  // namespace tolvane
