#include "base/Utf8.h"

namespace tolvane {

namespace utf8 {
namespace {

// Length of the sequence Lead begins (strict UTF-8), 0 when it cannot begin one.
std::size_t SequenceLength(unsigned char Lead) {
  if (Lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so none of them
  // counts as a lead.
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 0;
}

// The allowed range of the second byte after Lead (the rest are 80..BF).
bool SecondByteOk(unsigned char Lead, unsigned char Second, bool AllowSurrogates) {
  // E0 and F0 raise the lower bound to shut out overlong forms; ED lowers the upper bound to stop
  // before D800, and F4 to stop at U+10FFFF.
  switch (Lead) {
    case 0xE0:
      return Second >= 0xA0 && Second <= 0xBF;
    case 0xED:
      return Second >= 0x80 && Second <= (AllowSurrogates ? 0xBF : 0x9F);
    case 0xF0:
      return Second >= 0x90 && Second <= 0xBF;
    case 0xF4:
      return Second >= 0x80 && Second <= 0x8F;
    default:
      return IsContinuation(Second);
  }
}

// Decodes one sequence at Text[At]; returns its length, 0 when it is not
// well-formed (or is cut off by the end of Text).
std::size_t Decode(std::string_view Text, std::size_t At, bool AllowSurrogates, char32_t& Code) {
  const auto lead = static_cast<unsigned char>(Text[At]);
  const std::size_t length = SequenceLength(lead);
  // Checked before any later byte is read, so the reads below stay inside Text. The caller must
  // pass At below Text.size().
  if (length == 0 || At + length > Text.size()) return 0;
  if (length == 1) {
    Code = lead;
    return 1;
  }
  if (!SecondByteOk(lead, static_cast<unsigned char>(Text[At + 1]), AllowSurrogates)) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!IsContinuation(Text[At + i])) return 0;
  // The mask keeps the lead's payload bits: 1F, 0F or 07 for lengths 2, 3 and 4. For C4 81 that is
  // 4, then (4 << 6) | 1 = U+0101.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(Text[At + i]) & 0x3F);
  Code = code;
  return length;
}

void Append(std::string& Out, char32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

bool IsLowSurrogate(char16_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

// Unpaired: what an unpaired surrogate becomes; 0 keeps it as itself.
std::string Encode(std::u16string_view Text, char32_t Unpaired) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char16_t unit = Text[i];
    if (IsHighSurrogate(unit) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      Append(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (Text[i + 1] - 0xDC00));
      ++i;
    } else if (Unpaired != 0 && (IsHighSurrogate(unit) || IsLowSurrogate(unit))) {
      Append(out, Unpaired);
    } else {
      Append(out, unit);  // with Unpaired 0, an unpaired surrogate keeps its own three bytes
    }
  }
  return out;
}

}  // namespace

std::u16string ToUtf16(std::string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    char32_t code = 0;
    const std::size_t length = Decode(Text, i, true, code);
    if (length == 0) {
      out += u'\uFFFD';
      // Stepping one byte gives each bad byte its own U+FFFD and lets decoding resume at the next
      // one.
      ++i;
      continue;
    }
    i += length;
    if (code >= 0x10000) {
      // U+1F600 leaves F600 here; its upper ten bits, 3D, make D83D and its lower ten, 200, make
      // DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

std::string FromUtf16(std::u16string_view Text) { return Encode(Text, 0); }

std::string WellFormed(std::string_view Text) { return Encode(ToUtf16(Text), 0xFFFD); }

std::size_t ValidPrefix(std::string_view Text) {
  std::size_t i = 0;
  while (i < Text.size()) {
    char32_t code = 0;
    const std::size_t length = Decode(Text, i, false, code);
    if (length == 0) break;
    i += length;
  }
  return i;
}

std::size_t IncompleteTail(std::string_view Text) {
  // A cut-off sequence is at most three bytes: a lead byte and what follows it.
  for (std::size_t back = 1; back <= 3 && back <= Text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(Text[Text.size() - back]);
    if (IsContinuation(byte)) continue;
    const std::size_t length = SequenceLength(byte);
    // Covers a complete sequence as well as a byte that cannot be a lead, whose length is 0.
    // Neither is worth waiting for.
    if (length <= back) return 0;
    if (back >= 2 && !SecondByteOk(byte, static_cast<unsigned char>(Text[Text.size() - back + 1]), false)) return 0;
    for (std::size_t i = 2; i < back; ++i)
      if (!IsContinuation(Text[Text.size() - back + i])) return 0;
    return back;
  }
  return 0;
}

}  // namespace utf8

}  // namespace tolvane
