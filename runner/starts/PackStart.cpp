// PackStart: the Pack, one job that makes an archive of the listed scripts.
//
// Under every rule of a job: the tool writes a temporary archive beside the
// archive (PendingFile.h), which takes the archive's place only when the
// tool has succeeded, after the one question when an archive that differs is
// there (and the old one goes to the Recycle Bin, as every replaced file).
//
// Each script goes to the tool by its own name, which the tool stores, so a
// short 8.3 name will not do. A line of 2,000 scripts with long names is
// some 160,000 characters, five times what process creation takes (32,767;
// cmd.exe, for a batch file, 8,191): the line is never cut. When the names
// do not fit, or one cannot be written on the line, a tool that offers a
// list file (its usage text names "@LIST") gets one (tool -p c ARCHIVE
// @LIST: the names one a line, UTF-8, in a temporary file of the current
// folder); a tool that does not is refused with the count.
#include "runner/starts/PackStart.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "pipe/ShellPipe.h"
#include "services/SystemServices.h"
#include "services/files/JobFiles.h"

namespace tolvane {

using toolnames::NameUse;
using toolnames::PassInCodePage;

namespace {

// How long the tool's usage is waited for; a tool that waits for input
// when run without arguments is ended then, and counts as offering no list.
constexpr int32_t kUsageWaitMs = 3000;
// What of its usage is read.
constexpr DWORD kUsageBytes = 1 << 16;

UniqueHandle OpenToWrite(const std::string& File) {
  return UniqueHandle(CreateFileW(Widen(FullPath(File)).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ReadStart(const std::string& File) {
  const UniqueHandle file(CreateFileW(Widen(FullPath(File)).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  std::string bytes(kUsageBytes, '\0');
  DWORD read = 0;
  if (!file || !ReadFile(file.get(), bytes.data(), kUsageBytes, &read, nullptr)) read = 0;
  bytes.resize(read);
  return bytes;
}

bool WriteWhole(const std::string& File, const std::string& Bytes) {
  const UniqueHandle file = OpenToWrite(File);
  DWORD written = 0;
  return file && WriteFile(file.get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr) &&
         written == Bytes.size();
}

}  // namespace

std::optional<JobPlan> PackStart::Plan(const JobRequest& Request) {
  const std::string& archive = Request.Script;
  if (Request.Scripts.empty()) return refusals_.Refuse(kNoScriptsToPack);
  if (archive.empty()) return refusals_.Refuse(kNoArchiveToPack);
  if (NamesNoProgram(Request.Tool)) return refusals_.Refuse(kNoToolRefusal);
  if (refusals_.DeviceNameRefused(kArchiveField, archive)) return std::nullopt;
  const std::string path = tools_.Find(Request.Tool, JobKind::Pack);
  if (path.empty()) return std::nullopt;
  auto output = std::make_unique<PendingFile>(archive);
  if (output->Error()) return refusals_.NotWritable(output->Target(), output->Error());
  const unsigned codePage = tools_.CodePageOf(path);
  const toolnames::PassedName temporary = PassInCodePage(codePage, output->Temporary(), "", NameUse::ReadOnly);
  if (refusals_.NameRefused(temporary)) return std::nullopt;

  // The names on the line, when each can be written there exactly.
  std::vector<std::string> names;
  std::string refusal;
  for (const std::string& script : Request.Scripts) {
    const toolnames::PassedName name = PassInCodePage(codePage, script, "", NameUse::NamesOutput);
    if (name.Refused) {
      refusal = name.Refusal;
      break;
    }
    names.push_back(name.Text);
  }
  JobCommand command;
  if (refusal.empty()) {
    command = PackCommand(path, temporary.Text, names, SystemDirectory());
    if (command.Refused) refusal = command.Refusal;
  }
  const bool batch = IsBatchFile(path);
  const bool fits = refusal.empty() && FitsCommandLine(command.CommandLine, batch);
  std::unique_ptr<PendingFile> list;
  if (!fits) {
    if (!OffersListFile(path)) {
      // Names that fit on no line are the first reason, whatever else a
      // name holds: the line as a program would get it.
      std::size_t length = Widen(command.CommandLine).size();
      if (!refusal.empty()) {
        length = Widen(path).size() + Widen(temporary.Text).size() + 10;
        for (const std::string& script : Request.Scripts) length += 1 + Widen(QuoteArgument(script)).size();
      }
      const std::size_t longest = batch ? kLongestCmdLine : kLongestCommandLine;
      if (!refusal.empty() && length <= longest) return refusals_.Refuse(refusal);
      return refusals_.Refuse(PackTooLongRefusal(Request.Scripts.size(), length, longest, toolnames::ToolPathText(Request.Tool)));
    }
    list = std::make_unique<PendingFile>("list of scripts");
    if (list->Error()) return refusals_.NotWritable("the list of scripts", list->Error());
    if (!WriteWhole(list->Temporary(), ListFileText(Request.Scripts)))
      return refusals_.NotWritable("the list of scripts", GetLastError());
    command = PackListCommand(path, temporary.Text, list->Temporary(), SystemDirectory());
  }
  const std::size_t count = Request.Scripts.size();
  return JobPlan{JobKind::Pack, command, std::move(output), nullptr, archive, std::move(list), count};
}

// The tool run once without arguments, its standard output into a temporary
// file: whether its usage names "@LIST". Asked only when a Pack's names do
// not fit on a line, once for each tool the runner meets.
bool PackStart::OffersListFile(const std::string& Tool) {
  if (listFileOffered_ && listFileOffered_->first == Tool) return listFileOffered_->second;
  bool offered = false;
  PendingFile usage("tool usage");
  const JobCommand command = StartupCommand(Tool, SystemDirectory());
  if (!usage.Error() && !command.Refused) {
    UniqueHandle file = OpenToWrite(usage.Temporary());
    ShellPipeEvents quiet;
    std::unique_ptr<ShellPipe> probe;
    try {
      probe = std::make_unique<ShellPipe>(&quiet);
    } catch (const std::exception&) {
    }
    ShellPipe::RunOptions options;
    options.StdOutput = file.get();
    if (file && probe && probe->Run(command.CommandLine, options) == ShellPipe::RunStarted) {
      file.reset();
      probe->FinishChild(kUsageWaitMs);
      offered = UsageOffersListFile(ReadStart(usage.Temporary()));
    }
  }
  listFileOffered_.emplace(Tool, offered);
  return offered;
}

}  // namespace tolvane
