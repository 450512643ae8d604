#include "core/log/LogBlocks.h"

#include <algorithm>
#include <utility>

namespace tolvane {

void LogBlocks::Open(std::uint32_t Id, std::string StartLine) {
  blocks_.erase(Id);
  blocks_.emplace(Id, Block{std::move(StartLine), LogStore(), false});
}

bool LogBlocks::Tool(std::uint32_t Id, std::string_view Bytes) {
  const auto at = blocks_.find(Id);
  if (at == blocks_.end()) return false;
  Block& block = at->second;
  if (!block.OnFile && make_ && block.Output.Size() + Bytes.size() > kInMemory) {
    // What the memory held goes first, then everything on the file.
    LogStore onFile(make_());
    block.Output.CopyTo([&onFile](std::string_view Piece) {
      onFile.Append(Piece);
      return true;
    });
    block.Output = std::move(onFile);
    block.OnFile = true;
  }
  block.Output.Append(Bytes);
  return true;
}

bool LogBlocks::Close(std::uint32_t Id, std::string_view EndLine) {
  const auto at = blocks_.find(Id);
  if (at == blocks_.end()) return false;
  Block block = std::move(at->second);
  blocks_.erase(at);
  const std::size_t first = joining_.size();
  if (!block.StartLine.empty()) joining_.push_back({LogInk::Message, std::move(block.StartLine), nullptr, 0, false});
  joining_.push_back({LogInk::Tool, std::string(), std::make_unique<LogStore>(std::move(block.Output)), 0, false});
  if (!EndLine.empty()) joining_.push_back({LogInk::Message, std::string(EndLine), nullptr, 0, false});
  // Marked so that Join can tell where the block began and when it ended
  // (TakeJoined: the errors of its job are read from its lines then).
  joining_[first].Starts = Id;
  joining_.back().Ends = Id;
  return true;
}

bool LogBlocks::ShowSoFar(std::uint32_t Id, std::string_view Line) {
  const auto at = blocks_.find(Id);
  if (at == blocks_.end()) return false;
  if (!Line.empty()) joining_.push_back({LogInk::Message, std::string(Line), nullptr, 0, false});
  auto shown = std::make_unique<LogStore>();
  std::swap(*shown, at->second.Output);  // the block goes on in a store of its own
  at->second.OnFile = false;
  joining_.push_back({LogInk::Tool, std::string(), std::move(shown), 0, false});
  return true;
}

std::uint64_t LogBlocks::Kept() const {
  std::uint64_t bytes = 0;
  for (const auto& [id, block] : blocks_) bytes += block.Output.Size();
  return bytes;
}

void LogBlocks::Later(LogInk Ink, std::string_view Text) {
  if (Ink != LogInk::Tool) {
    joining_.push_back({Ink, std::string(Text), nullptr, 0, false});
    return;
  }
  if (joining_.empty() || !joining_.back().Open)
    joining_.push_back({LogInk::Tool, std::string(), std::make_unique<LogStore>(make_ ? make_() : nullptr), 0, true});
  joining_.back().Output->Append(Text);
}

bool LogBlocks::Join(LogFeed& Log, std::size_t Budget) {
  std::uint64_t left = Budget;
  while (!joining_.empty()) {
    Waiting& next = joining_.front();
    if (next.Starts != 0) {
      starts_[next.Starts] = Log.View().LinesEnded();
      next.Starts = 0;
    }
    if (!next.Output) {
      if (next.Ink == LogInk::Input)
        Log.Input(next.Line);
      else
        Log.Message(next.Line);
    } else {
      if (left == 0) return true;
      const std::uint64_t take = std::min(left, next.Output->Size() - next.Given);
      // A piece the file cannot give back any more (a failed read) is lost
      // to the block alone; the rest of the log goes on.
      next.Output->CopyTo(next.Given, take, [&Log](std::string_view Piece) {
        Log.Tool(Piece);
        return true;
      });
      next.Given += take;
      left -= take;
      if (next.Given < next.Output->Size()) return true;
    }
    if (next.Ends != 0) {
      const auto start = starts_.find(next.Ends);
      const std::uint64_t after = Log.View().LinesEnded();
      joined_.push_back({next.Ends, start != starts_.end() ? start->second : after, after});
      if (start != starts_.end()) starts_.erase(start);
    }
    joining_.pop_front();
  }
  return false;
}

}  // namespace tolvane
