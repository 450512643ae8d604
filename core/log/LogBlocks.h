// LogBlocks: the output of jobs that run beside others, kept apart until each
// ends and then given to the log (LogFeed.h) as one block: the red line that
// names the job, everything its tool wrote, and the red line of its end. So
// blocks come in the order the jobs end, and no job's text is interleaved
// with another's. Portable: no Windows header.
//
// A job's bytes are kept raw, as the tool wrote them, and decoded only when
// its block goes into the log, where the decoder meets them in one piece. Each
// job's bytes are kept in a LogStore of its own, on a file the Maker gives
// (the user's temporary folder on Windows, TempLogFile.h), so a job that
// floods its output costs no memory while it runs; in memory when Maker is
// null or gives none.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "LogFeed.h"
#include "LogStore.h"

namespace tolvane {

class LogBlocks {
 public:
  using Maker = std::function<std::unique_ptr<LogStore::Medium>()>;

  explicit LogBlocks(Maker Make = nullptr) : make_(std::move(Make)) {}

  // Job Id's output is kept apart from now on; StartLine (may be empty)
  // opens its block.
  void Open(std::uint32_t Id, std::string StartLine);
  bool Holds(std::uint32_t Id) const { return blocks_.count(Id) != 0; }
  // Bytes job Id's tool wrote; false when Id's output is not kept apart.
  bool Tool(std::uint32_t Id, std::string_view Bytes);
  // Job Id has ended: its block, closed by EndLine (may be empty), goes
  // into Log whole, and is forgotten. False when nothing was kept for Id.
  bool Close(std::uint32_t Id, std::string_view EndLine, LogFeed& Log);
  // Bytes kept for jobs still running.
  std::uint64_t Kept() const;
  std::size_t Count() const { return blocks_.size(); }

 private:
  struct Block {
    std::string StartLine;
    LogStore Output;
  };

  Maker make_;
  std::map<std::uint32_t, Block> blocks_;
};

}  // namespace tolvane
