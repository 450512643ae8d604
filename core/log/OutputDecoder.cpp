#include "core/log/OutputDecoder.h"

#include <cstdint>
#include <cstring>

#include "base/Base.h"

namespace tolvane {

namespace {
// The bytes before the first one of 128 or above, eight at a time.
std::size_t AsciiPrefix(std::string_view Bytes) {
  std::size_t i = 0;
  for (std::uint64_t word = 0; i + 8 <= Bytes.size(); i += 8) {
    std::memcpy(&word, Bytes.data() + i, 8);
    if (word & 0x8080808080808080u) break;
  }
  while (i < Bytes.size() && static_cast<unsigned char>(Bytes[i]) < 0x80) ++i;
  return i;
}
}  // namespace

std::string OutputDecoder::Decode(std::string_view Bytes) {
  std::string joined;
  if (!held_.empty()) {
    joined = std::move(held_) + std::string(Bytes);
    held_.clear();
    Bytes = joined;
  }
  // The lines before the first invalid byte are UTF-8 in one piece (a tool
  // that writes UTF-8 or ASCII: all of them); one look per line took 1.6 ns
  // a byte of 80-character lines.
  const std::size_t ascii = AsciiPrefix(Bytes);
  const std::size_t valid = ascii + utf8::ValidPrefix(Bytes.substr(ascii));
  if (valid == Bytes.size()) return std::string(Bytes);
  const std::size_t lastLf = Bytes.substr(0, valid).rfind('\n');
  std::size_t start = lastLf == std::string_view::npos ? 0 : lastLf + 1;
  std::string out(Bytes.substr(0, start));
  out.reserve(Bytes.size());
  while (start < Bytes.size()) {
    const std::size_t lf = Bytes.find('\n', start);
    const bool last = lf == std::string_view::npos;
    const std::size_t end = last ? Bytes.size() : lf + 1;
    DecodeLine(Bytes.substr(start, end - start), last, out);
    start = end;
  }
  return out;
}

std::string OutputDecoder::Flush() {
  std::string out = held_.empty() ? std::string() : ansi_->ToUtf8(held_);
  held_.clear();
  return out;
}

void OutputDecoder::DecodeLine(std::string_view Line, bool Last, std::string& Out) {
  const std::size_t valid = utf8::ValidPrefix(Line);
  if (valid == Line.size()) {
    Out.append(Line);
    return;
  }
  if (Last && valid + utf8::IncompleteTail(Line) == Line.size()) {
    Out.append(Line.substr(0, valid));
    held_.assign(Line.substr(valid));
    return;
  }
  std::size_t keep = 0;
  if (Last) {
    // Whether the last byte is a lead byte whose second byte has not come:
    // only a walk from a character boundary (the start) can tell, as second
    // bytes may look like lead bytes.
    std::size_t i = 0;
    while (i < Line.size()) i += ansi_->IsLeadByte(static_cast<unsigned char>(Line[i])) ? 2 : 1;
    keep = i - Line.size();  // 1 when the walk stepped past the end
  }
  Out += ansi_->ToUtf8(Line.substr(0, Line.size() - keep));
  held_.assign(Line.substr(Line.size() - keep));
}

}  // namespace tolvane
