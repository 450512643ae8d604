// The file formats of qarn: text scripts, compiled scripts (.qb) and script
// archives (.prx). Everything here works on bytes in memory; see README.md
// for the byte layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

using Bytes = std::string;  // any bytes, NUL included

// CRC-32 (reflected polynomial 0xEDB88320), continued from `crc`.
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

// One line of a script: its bytes without the LF, and whether an LF ended it.
// Only the last line can lack the LF, and then it is not empty.
struct Line {
  Bytes text;
  bool terminated = true;
  bool operator==(const Line& o) const { return text == o.text && terminated == o.terminated; }
};

struct Script {
  std::vector<Line> lines;
  std::size_t TextSize() const;  // bytes of the text script, LFs included
};

// A failure: what went wrong, as a phrase that follows "FILE: " or, with a
// line number, "FILE:LINE: ".
struct Problem {
  std::string message;
  unsigned line = 0;  // 1-based line of a text script, 0 when no line applies
};

template <typename T>
struct Result {
  T value{};
  bool ok = false;
  Problem problem;
  static Result Ok(T v) {
    Result r;
    r.value = std::move(v);
    r.ok = true;
    return r;
  }
  static Result Fail(std::string message, unsigned line = 0) {
    Result r;
    r.problem = Problem{std::move(message), line};
    return r;
  }
};

// Text scripts ---------------------------------------------------------------

// The byte string that starts a directive line; every other line is kept as it is.
inline constexpr char kDirective[] = "#qarn";
// A directive line "#qarn:" + L stands for the plain line L, which itself begins with "#qarn".
inline constexpr char kLiteralDirective[] = "#qarn:";
// The first line of a listing (decompile -vivu1) begins with this; it does not compile.
inline constexpr char kListingDirective[] = "#qarn listing";

Result<Script> ParseText(const Bytes& text);
Bytes FormatText(const Script& script);
// The header line that -vivu1 puts before the script, LF included.
Bytes ListingHeader(const Script& script, const std::string& source_name, std::uint32_t checksum);

// Compiled scripts -------------------------------------------------------------

inline constexpr char kScriptMagic[] = "\x9AQRNQB\r\n";  // 8 bytes
inline constexpr std::uint16_t kScriptVersion = 1;
inline constexpr std::size_t kScriptHeaderSize = 24;

Bytes EncodeScript(const Script& script);
Result<Script> DecodeScript(const Bytes& file);
// The checksum stored in a compiled script's header (file must be at least a header long).
std::uint32_t StoredChecksum(const Bytes& file);

// Compile and decompile, whole files.
Result<Bytes> Compile(const Bytes& text);
Result<Bytes> Decompile(const Bytes& compiled);

// Archives -----------------------------------------------------------------------

inline constexpr char kArchiveMagic[] = "\x9AQRNPX\r\n";  // 8 bytes
inline constexpr std::uint16_t kArchiveVersion = 1;
inline constexpr std::size_t kArchiveHeaderSize = 24;
inline constexpr std::size_t kMaxEntryName = 255;

struct Entry {
  std::string name;
  Bytes data;  // a compiled script
};

// Writes the entries as they are; callers check names and data first.
Bytes EncodeArchive(const std::vector<Entry>& entries);
// Reads the archive's structure and checksum; names and data are not judged here.
Result<std::vector<Entry>> DecodeArchive(const Bytes& file);

// Empty when `name` is a plain file name of a compiled script that may be
// created in the current directory on any system; otherwise why not.
std::string CheckEntryName(const std::string& name);

// True when Windows opens a device for this file name (CON, NUL, COM1.txt, ...),
// whatever its extension.
bool IsDeviceName(const std::string& name);

// A name as it may be shown on one line: control bytes become \xNN, long ones are cut.
std::string Printable(const std::string& s, std::size_t max_len = 60);

}  // namespace qarn
