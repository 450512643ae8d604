// OutputDecoder: a console tool's output, as bytes from the pipe, to the
// program's UTF-8 text. Portable: no Windows header.
//
// A tool writes either UTF-8 or the system's ANSI code page, and nothing says
// which. Each line (up to and with its LF) is taken as UTF-8 when it is valid
// UTF-8, and otherwise decoded with the ANSI code page; so one stray byte
// changes the reading of its own line only. (LF is never part of a two-byte
// character in any Windows code page: their second bytes are 0x40 or above.)
//
// The pipe is read in pieces that know nothing of characters: the bytes of a
// character cut off at the end of a read (the start of a UTF-8 sequence, or
// the lead byte of a double-byte character) are held back and joined to the
// next read. Flush gives up what is held back, as it is, when no more output
// of that run is coming.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// The system's ANSI code page as the decoder uses it (on Windows:
// SystemCodePage.h, the system's own code page even when the process itself
// runs with UTF-8).
class AnsiCodePage {
 public:
  virtual ~AnsiCodePage() = default;
  // Whether Byte begins a two-byte character (never, in a single-byte code page).
  virtual bool IsLeadByte(unsigned char Byte) const = 0;
  // Bytes of whole characters, as UTF-8.
  virtual std::string ToUtf8(std::string_view Bytes) const = 0;
};

class OutputDecoder {
 public:
  // Ansi must outlive the decoder.
  explicit OutputDecoder(const AnsiCodePage& Ansi) : ansi_(&Ansi) {}

  // The text of Bytes, joined to what the last call held back; the bytes of
  // a character cut off at the end are held back in turn.
  std::string Decode(std::string_view Bytes);
  // What is held back, decoded as it is (a cut-off character is not valid
  // UTF-8, so the ANSI code page has it), and nothing held any more.
  std::string Flush();
  bool Holding() const { return !held_.empty(); }

 private:
  // One line with its LF, or the unfinished end of a read (Last).
  void DecodeLine(std::string_view Line, bool Last, std::string& Out);

  const AnsiCodePage* ansi_;
  std::string held_;
};

}  // namespace tolvane
