// What the log tests share: a code page that needs no system, and a look at
// what a feed's store holds.
#pragma once

#include <string>
#include <string_view>

#include "base/Base.h"
#include "core/log/LogFeed.h"

namespace tolvane {

// Windows-1252 for the bytes the tests use, every other byte as Latin-1.
class Latin1 : public AnsiCodePage {
 public:
  bool IsLeadByte(unsigned char) const override { return false; }
  std::string ToUtf8(std::string_view Bytes) const override {
    std::u16string wide;
    for (char b : Bytes) {
      const auto byte = static_cast<unsigned char>(b);
      wide += byte == 0x80 ? u'\u20AC' : static_cast<char16_t>(byte);
    }
    return utf8::FromUtf16(wide);
  }
};

// Everything Feed's store holds, in one string.
inline std::string Stored(const LogFeed& Feed) {
  std::string out;
  Feed.Store().CopyTo([&](std::string_view Piece) {
    out += Piece;
    return true;
  });
  return out;
}

}  // namespace tolvane
