// BatchRun: a batch, its jobs one or several at once: the queue of the
// listed files (BatchQueue), a slot for each job that may run at once and
// their pipes' poll while it runs, its end, and its one question (a Compile
// All's before it begins, a Decompile All's at its end, for the texts that
// wait meanwhile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/batch/BatchRules.h"
#include "runner/starts/JobRefusals.h"
#include "runner/JobRunnerListener.h"
#include "runner/JobSlot.h"
#include "runner/RunnerState.h"
#include "runner/starts/ToolFinder.h"
#include "services/files/JobFiles.h"

namespace tolvane {

class BatchRun {
 public:
  // The most jobs of a batch that run at once when one per processor is
  // asked for: each has a pipe, a thread-pool wait and a slot of its own.
  // 8 left 7 of 15 processors idle (bench_batch).
  static constexpr unsigned kMostAtOnce = 64;
  // One per processor, at most kMostAtOnce.
  static unsigned PerProcessor();

  // What the batch asks of the runner whose jobs it runs.
  class Owner {
   public:
    // Whether a job runs, or a batch does.
    virtual bool Busy() const = 0;
    // Starts the job Request asks for on Into, as Start does: its id, a
    // start under way (the slot's Starting), or 0 when it does not run.
    virtual JobId StartJob(const JobRequest& Request, JobSlot& Into) = 0;

   protected:
    ~Owner() = default;
  };

  BatchRun(Owner& Runner, JobRunnerListener& Listener, JobSlots& Slots, RunnerState& State, ToolFinder& Tools,
           JobRefusals& Refusals)
      : runner_(Runner), listener_(Listener), slots_(Slots), state_(State), tools_(Tools), refusals_(Refusals) {}
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // JobRunner::StartBatch.
  bool Start(BatchQueue::Kind What, std::vector<std::string> Files, const std::string& Tool,
             const std::string& Options);
  // kRunBatchMessage: the jobs of the next files while a slot is free.
  void Run();
  // A job of the batch has been told.
  void JobEnded(std::size_t Position, bool Succeeded, bool Sharing);
  // A succeeded job's text that differs from the user's waits for the
  // question at the batch's end; true when it was taken (Output is then empty).
  bool HoldUntilEnd(std::unique_ptr<PendingFile>& Output, std::size_t Position);
  // kAskBatchEndMessage and its timer: the one question for the texts that wait.
  void AskEnd();
  // The batch is over, once the texts that wait have been asked for.
  void End();
  // Teardown: the batch goes, and the texts that wait with it (their
  // temporaries go; the user's texts stay). Nothing is told.
  void Close();

  // Whether a batch runs (also between two of its jobs), and its queue.
  bool Runs() const { return queue_.has_value(); }
  BatchQueue* Queue() { return queue_ ? &*queue_ : nullptr; }
  const BatchQueue* Queue() const { return queue_ ? &*queue_ : nullptr; }

  // How many jobs of a batch may run at once; 0: one per processor. Taken
  // by the next batch.
  void AtOnce(unsigned Count) { atOnce_ = Count; }
  unsigned AtOnce() const { return atOnce_; }

 private:
  Owner& runner_;
  JobRunnerListener& listener_;
  JobSlots& slots_;
  RunnerState& state_;
  ToolFinder& tools_;
  JobRefusals& refusals_;
  unsigned atOnce_ = 1;  // the window gives the user's choice
  std::optional<BatchQueue> queue_;
  // A Decompile All's texts that differ from the user's, each with its job's
  // place, waiting for the question at the batch's end (BatchQueue::TextWaits).
  struct WaitingText {
    std::unique_ptr<PendingFile> Text;
    std::size_t Position;
  };
  std::vector<WaitingText> waitingTexts_;
  bool askingEnd_ = false;  // its question is open
  JobRequest job_;          // the tool and options of the batch's jobs
  int32_t pollBefore_ = 0;  // the pipes' interval, given back when the batch ends
};

}  // namespace tolvane
