// JobRefusals: the words of a job that does not run.
#include "runner/starts/JobRefusals.h"

#include "base/Base.h"
#include "core/batch/BatchRules.h"

namespace tolvane {

std::nullopt_t JobRefusals::Refuse(const std::string& Text) {
  if (state_.InBatch())
    listener_.RunnerLine(Text, std::string());
  else
    listener_.JobRefused(Text);
  return std::nullopt;
}

bool JobRefusals::DeviceNameRefused(const char* Field, const std::string& Text) {
  if (!IsDeviceName(Text)) return false;
  Refuse(DeviceNameRefusal(Field, Text));
  return true;
}

bool JobRefusals::NameRefused(const toolnames::PassedName& Name) {
  if (!Name.Refused) return false;
  Refuse(Name.Refusal);
  return true;
}

std::nullopt_t JobRefusals::NotWritable(const std::string& What, std::uint32_t SystemError) {
  sharing_ = SharingWatch::IsSharingError(SystemError);
  const JobOutcome outcome = Job::NotWritable(What, SystemErrorSentence(SystemError), TimeOfDay());
  listener_.RunnerLine(outcome.Line, state_.InBatch() ? std::string() : outcome.Status);
  return std::nullopt;
}

void JobRefusals::NotStarted(JobKind Kind, const std::string& Line) {
  listener_.RunnerLine(Line, state_.InBatch() ? std::string() : Job::NotStartedStatus(Kind));
}

}  // namespace tolvane
