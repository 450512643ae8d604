// UTF-8 and UTF-16, both ways, exactly. Portable: no Windows header.
//
// The program keeps every text as UTF-8 in std::string and speaks UTF-16 to
// the system. Windows names may hold unpaired surrogates (a file name is any
// sequence of 16-bit units), so these conversions use the generalised form of
// UTF-8 that encodes an unpaired surrogate like any other code point: every
// UTF-16 string survives the round trip unchanged. Bytes that are not UTF-8
// (only possible in text that did not come from UTF-16) become U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

namespace utf8 {

std::u16string ToUtf16(std::string_view Text);
std::string FromUtf16(std::u16string_view Text);

// Text of the program's (the generalised form) as well-formed UTF-8, for a
// reader outside the program (what is sent to a tool): an unpaired
// surrogate becomes U+FFFD (EF BF BD), never its own three bytes (ED A0 80),
// which a strict reader refuses or reads as three replacement characters;
// two halves of a pair written apart become the pair's four bytes.
std::string WellFormed(std::string_view Text);

// Length of the longest prefix of Text that is well-formed UTF-8 (strict:
// no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t ValidPrefix(std::string_view Text);
// Bytes at the end of Text that begin a well-formed sequence but stop before
// it is complete (0 to 3): what to keep back until the next read.
std::size_t IncompleteTail(std::string_view Text);

// Whether Byte continues a sequence (10xxxxxx) rather than beginning one.
constexpr bool IsContinuation(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80; }
// Whether Unit is the first half of a surrogate pair (D800-DBFF).
constexpr bool IsHighSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }

}  // namespace utf8

}  // namespace tolvane
