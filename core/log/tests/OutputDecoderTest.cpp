#include "core/log/OutputDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Base.h"
#include "core/log/tests/LogTestText.h"

namespace tolvane {

namespace {

// Shift-JIS's lead bytes (0x81-0x9F, 0xE0-0xFC) and a few of its characters;
// any other pair decodes to U+3000 + the trail byte, a lone lead byte to U+30FB.
class ShiftJisLike : public AnsiCodePage {
 public:
  bool IsLeadByte(unsigned char Byte) const override {
    return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
  }
  std::string ToUtf8(std::string_view Bytes) const override {
    std::u16string wide;
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(Bytes[i]);
      if (!IsLeadByte(byte)) {
        wide += static_cast<char16_t>(byte);
        continue;
      }
      if (i + 1 == Bytes.size()) {
        wide += u'\u30FB';
        continue;
      }
      const unsigned pair = byte << 8 | static_cast<unsigned char>(Bytes[++i]);
      wide += pair == 0x93FA ? u'\u65E5' : pair == 0x967B ? u'\u672C' : static_cast<char16_t>(0x3000 + (pair & 0xFF));
    }
    return utf8::FromUtf16(wide);
  }
};

// Decodes Bytes cut at every one of Cuts, then flushes.
std::string InPieces(OutputDecoder& Decoder, const std::string& Bytes, const std::vector<std::size_t>& Cuts) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t cut : Cuts) {
    out += Decoder.Decode(Bytes.substr(at, cut - at));
    at = cut;
  }
  out += Decoder.Decode(Bytes.substr(at));
  return out + Decoder.Flush();
}

TEST(OutputDecoder, EachLineIsUtf8WhenValidAndOtherwiseTheAnsiCodePage) {
  const Latin1 ansi;
  struct Case {
    const char* Bytes;
    const char* Text;
  };
  const Case cases[] = {
      {"plain ASCII\r\n", "plain ASCII\r\n"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\n", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\n"},  // UTF-8
      {"caf\xE9 \x80"
       "5\r\n",
       "caf\xC3\xA9 \xE2\x82\xAC"
       "5\r\n"},  // 1252
      // One line of each: the stray byte changes its own line only.
      {"na\xC3\xAFve\nna\xEFve\n", "na\xC3\xAFve\nna\xC3\xAFve\n"},
      // Overlong forms and encoded surrogates are not UTF-8.
      {"\xC0\xAF\n", "\xC3\x80\xC2\xAF\n"},
      {"\xED\xA0\x80\n", "\xC3\xAD\xC2\xA0\xE2\x82\xAC\n"},
  };
  for (const Case& c : cases) {
    OutputDecoder decoder(ansi);
    EXPECT_EQ(decoder.Decode(c.Bytes) + decoder.Flush(), c.Text) << c.Bytes;
  }
}

TEST(OutputDecoder, ACharacterCutByAReadIsJoinedWhereverTheCutFalls) {
  const Latin1 latin1;
  const ShiftJisLike shiftJis;
  struct Case {
    const AnsiCodePage* Ansi;
    std::string Bytes;
    std::string Text;
  };
  const Case cases[] = {
      {&latin1, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80!",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80!"},
      {&latin1, "d\xE9j\xE0 vu\r\n", "d\xC3\xA9j\xC3\xA0 vu\r\n"},
      // Shift-JIS: 93 FA 96 7B, "日本"; the trail byte 0x7B, and 0x93 itself, also read as other things.
      {&shiftJis, "\x93\xFA\x96\x7B\r\n", "\xE6\x97\xA5\xE6\x9C\xAC\r\n"},
      {&shiftJis,
       "a\x93\xFA\x96\x7B"
       "b",
       "a\xE6\x97\xA5\xE6\x9C\xAC"
       "b"},
      // A second byte in the lead bytes' range (0x81-0x9F follow 0x93 here).
      {&shiftJis, "\x93\x93\x93\x93", "\xE3\x82\x93\xE3\x82\x93"},
  };
  for (const Case& c : cases) {
    {
      OutputDecoder whole(*c.Ansi);
      ASSERT_EQ(whole.Decode(c.Bytes) + whole.Flush(), c.Text) << c.Bytes;
    }
    for (std::size_t cut = 1; cut < c.Bytes.size(); ++cut) {
      OutputDecoder decoder(*c.Ansi);
      EXPECT_EQ(InPieces(decoder, c.Bytes, {cut}), c.Text) << c.Bytes << " cut at " << cut;
    }
    for (std::size_t first = 1; first + 1 < c.Bytes.size(); ++first) {
      OutputDecoder decoder(*c.Ansi);
      EXPECT_EQ(InPieces(decoder, c.Bytes, {first, first + 1}), c.Text) << c.Bytes << " one byte at " << first;
    }
  }
}

TEST(OutputDecoder, WhatIsHeldBackComesOutOnFlushAsItIs) {
  const ShiftJisLike shiftJis;
  OutputDecoder decoder(shiftJis);
  EXPECT_EQ(decoder.Decode("ab\xE6\x97"), "ab");  // the start of a UTF-8 sequence
  EXPECT_TRUE(decoder.Holding());
  EXPECT_EQ(decoder.Flush(), "\xE3\x82\x97");  // here E6 97 is one double-byte character
  EXPECT_FALSE(decoder.Holding());
  EXPECT_EQ(decoder.Decode("\x93"), "");
  EXPECT_EQ(decoder.Flush(), "\xE3\x83\xBB");
  EXPECT_EQ(decoder.Flush(), "");
  EXPECT_EQ(decoder.Decode("x\n"), "x\n");
}

}  // namespace

}  // namespace tolvane
