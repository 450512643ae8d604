// LogBlocks: the output of jobs that run beside others, kept apart until each
// ends and then given to the log (LogFeed.h) as one block: the red line that
// names the job, everything its tool wrote, and the red line of its end. So
// blocks come in the order the jobs end, and no job's text is interleaved
// with another's. Portable: no Windows header.
//
// A job's bytes are kept raw, as the tool wrote them, and decoded only when
// its block goes into the log. Each job's bytes are kept in a LogStore of its
// own, on a file the Maker gives (the user's temporary folder on Windows,
// TempLogFile.h), so a job that floods its output costs no memory while it
// runs; in memory when Maker is null or gives none. The file is made only
// once a block holds more than kInMemory bytes: a batch of small jobs makes
// none (each made, written, read back and deleted cost the window's thread
// some 1 ms a job under Wine, 15 at once: bench_batch).
//
// An ended block joins the log in steps (Join), between which the window
// answers its user: eight blocks of 300 MB given whole kept the window from
// answering for about 3 s each (bench_log). Until every ended block has
// joined, what else comes for the log (the program's lines, a tool's output
// not kept apart, input sent) waits behind them (Later), so the log's order
// is the order things came in.
//
// A job that waits for input (InputWaits.h) cannot be left unseen until its
// end, which waits for the user's answer: what it has written so far joins
// the log at once (ShowSoFar), under a red line that says so, in order with
// what else joins; the rest stays kept apart and joins at its end, opened by
// its StartLine as any block.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log/LogFeed.h"
#include "core/log/LogStore.h"
#include "core/log/LogView.h"

namespace tolvane {

class LogBlocks {
 public:
  using Maker = std::function<std::unique_ptr<LogStore::Medium>()>;

  // What a block keeps in memory before it moves to its file: at most
  // JobRunner::kMostAtOnce (64) of them run at once, 4 MiB in all.
  static constexpr std::size_t kInMemory = 64 * 1024;

  explicit LogBlocks(Maker Make = nullptr) : make_(std::move(Make)) {}

  // Job Id's output is kept apart from now on; StartLine (may be empty)
  // opens its block.
  void Open(std::uint32_t Id, std::string StartLine);
  bool Holds(std::uint32_t Id) const { return blocks_.count(Id) != 0; }
  // Bytes job Id's tool wrote; false when Id's output is not kept apart.
  bool Tool(std::uint32_t Id, std::string_view Bytes);
  // Job Id has ended: its block, closed by EndLine (may be empty), is to
  // join the log (Join). False when nothing was kept for Id.
  bool Close(std::uint32_t Id, std::string_view EndLine);
  // Job Id waits for input: Line (may be empty) and the bytes kept for it so
  // far are to join the log (Join); what it writes after stays kept. False
  // when Id's output is not kept apart.
  bool ShowSoFar(std::uint32_t Id, std::string_view Line);
  // Bytes kept for jobs still running.
  std::uint64_t Kept() const;
  std::size_t Count() const { return blocks_.size(); }

  // Whether ended blocks (or what came after them) wait to join the log.
  bool Joining() const { return !joining_.empty(); }
  // Text for the log while Joining(): a tool's bytes (LogInk::Tool), a line
  // of the program's or one sent to the tool; it joins after what waits.
  void Later(LogInk Ink, std::string_view Text);
  // Gives Log about Budget bytes more of what waits (the red lines of a
  // block count as nothing); true while more waits.
  bool Join(LogFeed& Log, std::size_t Budget);
  // Forgets what waits to join (the log was emptied).
  void DropJoining() {
    joining_.clear();
    starts_.clear();
  }
  // A block that has joined the log whole since the last TakeJoined: its
  // job, and how many lines the log had ended before its first and after
  // its last.
  struct Joined {
    std::uint32_t Id;
    std::uint64_t LinesBefore;
    std::uint64_t LinesAfter;
  };
  std::vector<Joined> TakeJoined() { return std::exchange(joined_, {}); }

 private:
  struct Block {
    std::string StartLine;
    LogStore Output;  // in memory until it has passed kInMemory, then on its file
    bool OnFile = false;
  };
  // What waits to join, in order: a line, or a tool's bytes (Output, of
  // which Given have joined).
  struct Waiting {
    LogInk Ink = LogInk::Tool;
    std::string Line;
    std::unique_ptr<LogStore> Output;
    std::uint64_t Given = 0;
    bool Open = false;         // tool bytes that came Later: more may be added
    std::uint32_t Starts = 0;  // the first of job Starts' block
    std::uint32_t Ends = 0;    // the last of job Ends' block
  };

  Maker make_;
  std::map<std::uint32_t, Block> blocks_;
  std::deque<Waiting> joining_;
  std::map<std::uint32_t, std::uint64_t> starts_;  // a joining block's LinesBefore
  std::vector<Joined> joined_;
};

}  // namespace tolvane
