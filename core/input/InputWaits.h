// Which running tools wait for input, told from their output and its
// timing alone. Portable: no Windows header.
//
// A tool that asks ("Output file exists. Overwrite? [y/N] ") prints a
// prompt without a line end and then nothing more: a job whose output ends
// without a line end, followed by kSilenceMs of silence, waits for input. A
// second tells a prompt from output still on its way: the pipes deliver a
// tool's lines within a poll (40 to 250 ms), and a tool mid-line for a whole
// second is as good as waiting. Any further output, an answer or the job's
// end ends the wait.
//
// Several jobs of a batch may wait at once; an answer goes to the one that
// began to wait first (the one whose silence began first), then the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class InputWaits {
 public:
  static constexpr std::uint64_t kSilenceMs = 1000;

  // Job printed Bytes at NowMs (a monotonic clock in milliseconds).
  void Output(std::uint32_t Job, std::string_view Bytes, std::uint64_t NowMs);
  // Job was sent an answer, or has ended: it waits no more.
  void Answered(std::uint32_t Job) { Forget(Job); }
  void Ended(std::uint32_t Job) { Forget(Job); }

  // The jobs whose silence has reached kSilenceMs since the last look, in
  // the order they began to wait.
  std::vector<std::uint32_t> Look(std::uint64_t NowMs);
  // The job an answer goes to: the first of those that wait; 0 for none.
  std::uint32_t First() const;
  // Whether some job's output ends mid-line, so a look may find it waiting.
  bool Watching() const { return !open_.empty(); }

  // The status bar's text while Name waits:
  //   " level1 waits for input: type the answer in the Input line (Ctrl+Z ends its input)."
  static std::string StatusText(const std::string& Name);
  // The input line's caption: "Input (level7):" while level7 is the one
  // answered, "Input:" with Name empty.
  static std::string Caption(const std::string& Name);
  // The log's red lines of a job kept apart (LogBlocks.h) that waits: over
  // what it has written so far, "12:00:03 level7 is waiting for input:";
  // over an answer the log does not show right after its prompt,
  // "12:00:05 level7 is answered:".
  static std::string WaitingLine(const std::string& Time, const std::string& Name);
  static std::string AnsweredLine(const std::string& Time, const std::string& Name);

 private:
  struct Tool {
    std::uint32_t Job;
    std::uint64_t Since;  // its last output
    bool Waiting;
  };
  void Forget(std::uint32_t Job);

  std::vector<Tool> open_;  // jobs whose output ends mid-line, by Since
};

}  // namespace tolvane
