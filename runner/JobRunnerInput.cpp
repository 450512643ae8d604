// JobRunner: the running tool's standard input.
#include "runner/JobRunner.h"

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "runner/RunnerShared.h"

namespace tolvane {

JobRunner::Slot* JobRunner::SlotOf(JobId Id) const {
  for (const auto& slot : slots_)
    if (slot->Job && slot->Job->Id == Id) return slot.get();
  return nullptr;
}

bool JobRunner::TakesInput(JobId Id) {
  const Slot* slot = SlotOf(Id);
  return slot && !slot->Job->Held && !slot->Job->InputEnding && !slot->Job->InputEnded && slot->Pipe &&
         slot->Pipe->Active();
}

bool JobRunner::SendInput(JobId Id, const std::string& Line) {
  if (!TakesInput(Id)) return false;
  SlotOf(Id)->Pipe->SendLine(Line);
  return true;
}

bool JobRunner::EndInput(JobId Id) {
  if (!TakesInput(Id)) return false;
  SlotOf(Id)->Job->InputEnding = true;
  CloseInputsOnceTaken();
  return true;
}

std::size_t JobRunner::InputWaiting(JobId Id) const {
  const Slot* slot = SlotOf(Id);
  return slot && slot->Pipe ? static_cast<std::size_t>(slot->Pipe->InputWaiting()) : 0;
}

std::string JobRunner::NameOf(JobId Id) const {
  const Slot* slot = SlotOf(Id);
  return slot ? slot->Job->Job.Name() : std::string();
}

// An input that is to end closes once nothing sent waits any more; till then
// a timer looks again (a tool that never reads keeps it open until its end).
void JobRunner::CloseInputsOnceTaken() {
  KillTimer(window_, kEndInputTimer);
  bool waiting = false;
  for (const auto& slot : slots_) {
    if (!slot->Job || !slot->Job->InputEnding || slot->Job->InputEnded) continue;
    if (slot->Pipe && slot->Pipe->InputWaiting() > 0)
      waiting = true;
    else
      CloseInput(*slot);
  }
  if (waiting) SetTimer(window_, kEndInputTimer, kEndInputPollMs, nullptr);
}

void JobRunner::CloseInput(Slot& Of) {
  if (Of.Pipe) Of.Pipe->ClosePipe();
  if (!Of.Job || Of.Job->InputEnded) return;
  Of.Job->InputEnded = true;
  listener_.JobInputEnded(Of.Job->Id);
}

}  // namespace tolvane
