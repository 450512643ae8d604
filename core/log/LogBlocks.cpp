#include "LogBlocks.h"

#include <utility>

namespace tolvane {

void LogBlocks::Open(std::uint32_t Id, std::string StartLine) {
  blocks_.erase(Id);
  blocks_.emplace(Id, Block{std::move(StartLine), LogStore(make_ ? make_() : nullptr)});
}

bool LogBlocks::Tool(std::uint32_t Id, std::string_view Bytes) {
  const auto at = blocks_.find(Id);
  if (at == blocks_.end()) return false;
  at->second.Output.Append(Bytes);
  return true;
}

bool LogBlocks::Close(std::uint32_t Id, std::string_view EndLine, LogFeed& Log) {
  const auto at = blocks_.find(Id);
  if (at == blocks_.end()) return false;
  const Block block = std::move(at->second);
  blocks_.erase(at);
  if (!block.StartLine.empty()) Log.Message(block.StartLine);
  // A piece the file cannot give back any more (a failed read) is lost to
  // the block alone; the rest of the log goes on.
  block.Output.CopyTo([&Log](std::string_view Piece) {
    Log.Tool(Piece);
    return true;
  });
  if (!EndLine.empty()) Log.Message(EndLine);
  return true;
}

std::uint64_t LogBlocks::Kept() const {
  std::uint64_t bytes = 0;
  for (const auto& [id, block] : blocks_) bytes += block.Output.Size();
  return bytes;
}

}  // namespace tolvane
