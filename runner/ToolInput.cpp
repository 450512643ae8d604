// ToolInput: what the window sends the running tools.
#include "runner/ToolInput.h"

#include "runner/RunnerMessages.h"

namespace tolvane {

bool ToolInput::Takes(JobId Id) {
  const JobSlot* slot = slots_.Of(Id);
  return slot && !slot->Job->Held && !slot->Job->InputEnding && !slot->Job->InputEnded && slot->Pipe &&
         slot->Pipe->Active();
}

bool ToolInput::Send(JobId Id, const std::string& Line) {
  if (!Takes(Id)) return false;
  slots_.Of(Id)->Pipe->SendLine(Line);
  return true;
}

bool ToolInput::End(JobId Id) {
  if (!Takes(Id)) return false;
  slots_.Of(Id)->Job->InputEnding = true;
  CloseOnceTaken();
  return true;
}

std::size_t ToolInput::Waiting(JobId Id) const {
  const JobSlot* slot = slots_.Of(Id);
  return slot && slot->Pipe ? static_cast<std::size_t>(slot->Pipe->InputWaiting()) : 0;
}

// A tool that never reads keeps it open until its end.
void ToolInput::CloseOnceTaken() {
  KillTimer(state_.Window(), kEndInputTimer);
  bool waiting = false;
  for (const auto& slot : slots_) {
    if (!slot->Job || !slot->Job->InputEnding || slot->Job->InputEnded) continue;
    if (slot->Pipe && slot->Pipe->InputWaiting() > 0)
      waiting = true;
    else
      Close(*slot);
  }
  if (waiting) SetTimer(state_.Window(), kEndInputTimer, kEndInputPollMs, nullptr);
}

void ToolInput::Close(JobSlot& Of) {
  if (Of.Pipe) Of.Pipe->ClosePipe();
  if (!Of.Job || Of.Job->InputEnded) return;
  Of.Job->InputEnded = true;
  listener_.JobInputEnded(Of.Job->Id);
}

}  // namespace tolvane
