#include "script_tool/include/qarn/formats.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/Base.h"

namespace qarn {
namespace {

constexpr std::size_t kLen(const char* s) { return std::char_traits<char>::length(s); }

constexpr std::uint8_t kLineWithLf = 1;
constexpr std::uint8_t kLastLineWithoutLf = 2;
constexpr std::size_t kRecordHead = 5;  // kind byte + 32-bit length
// Largest body that the header's 32-bit size field can express; Compile refuses anything above it.
constexpr std::size_t kMaxPayload = 0xFFFFFFFFu;

// Compares bytes only and asks for no word boundary, so "#qarnx" starts with kDirective too and
// ParseText treats it as a directive.
bool StartsWith(const Bytes& s, const char* prefix) {
  std::size_t n = kLen(prefix);
  return s.size() >= n && std::memcmp(s.data(), prefix, n) == 0;
}

// Low byte first, whatever the machine's own order: 0x0102 is written as 02 01. Get16 and Get32
// rely on this order.
void Put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Reads at[0] and at[1] without a bounds check, so callers compare sizes first. The casts to
// unsigned char keep bytes from 0x80 up from being sign-extended into the high bits.
std::uint16_t Get16(const Bytes& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
std::uint32_t Get32(const Bytes& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// Filled from the last digit backwards, so there are eight digits with leading zeros: 0x1F gives
// "0000001f".
std::string Hex32(std::uint32_t v) {
  char buf[9];
  static const char digits[] = "0123456789abcdef";
  for (int i = 7; i >= 0; --i) {
    buf[i] = digits[v & 0xF];
    v >>= 4;
  }
  buf[8] = '\0';
  return buf;
}

std::string Plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// The common 24-byte header of compiled scripts and archives:
// magic[8], version u16, flags u16, count u32, body size u32, CRC-32 u32,
// the CRC taken over bytes 8..20 and the body.
constexpr std::size_t kHeaderSize = 24;
// Header and CheckHeader serve both formats with the one size, so the public constants have to
// agree with it. The message in CheckHeader spells out 24 as well.
static_assert(kScriptHeaderSize == kHeaderSize && kArchiveHeaderSize == kHeaderSize);

// The order of the Put calls is the layout. The checksum is taken when h holds 20 bytes, so its
// first part covers the 12 bytes after the magic, and the second call continues it over the body.
// The body size is cut to 32 bits here; callers keep it within range.
Bytes Header(const char* magic, std::uint16_t version, std::uint32_t count, const Bytes& body) {
  Bytes h(magic, 8);
  Put16(h, version);
  Put16(h, 0);
  Put32(h, count);
  Put32(h, static_cast<std::uint32_t>(body.size()));
  std::uint32_t crc = Crc32(h.data() + 8, 12);
  crc = Crc32(body.data(), body.size(), crc);
  Put32(h, crc);
  return h;
}

// What a decoder needs once the header has passed: body_size then equals the file size less 24.
struct HeaderInfo {
  std::uint32_t count = 0;
  std::size_t body_size = 0;
};

// Checks magic, version, flags, size and checksum; `what` names the kind of file.
Result<HeaderInfo> CheckHeader(const Bytes& file, const char* magic, std::uint16_t version, const char* what) {
  // A file shorter than the magic is compared over the bytes it has. Three matching bytes, or an
  // empty file, thus get the "truncated" message below instead of "wrong magic".
  std::size_t have = std::min<std::size_t>(file.size(), 8);
  if (std::memcmp(file.data(), magic, have) != 0)
    return Result<HeaderInfo>::Fail(std::string("not a ") + what + " (wrong magic)");
  // Must come before the reads below, which have no bounds checks, and before the subtraction of
  // kHeaderSize, which would wrap for a shorter file.
  if (file.size() < kHeaderSize)
    return Result<HeaderInfo>::Fail("truncated: " + Plural(file.size(), "byte") + ", but a " + what +
                                    " has a 24-byte header");
  std::uint16_t v = Get16(file, 8);
  if (v != version)
    return Result<HeaderInfo>::Fail("unsupported version " + std::to_string(v) + " (this qarn reads version " +
                                    std::to_string(version) + ")");
  std::uint16_t flags = Get16(file, 10);
  // Hex32 gives eight digits and a 16-bit value fills the last four, so substr(4) shows flags 1 as
  // 0x0001.
  if (flags != 0)
    return Result<HeaderInfo>::Fail("unknown flags 0x" + Hex32(flags).substr(4) +
                                    " in the header (damaged or made by a newer qarn)");
  HeaderInfo info;
  info.count = Get32(file, 12);
  info.body_size = Get32(file, 16);
  std::size_t actual = file.size() - kHeaderSize;
  // The size is compared before the checksum, so a cut or extended file is named as such, and the
  // CRC below reads exactly the bytes that exist.
  if (actual < info.body_size)
    return Result<HeaderInfo>::Fail("truncated: the header promises " + Plural(info.body_size, "byte") +
                                    " after it, the file holds " + std::to_string(actual));
  if (actual > info.body_size)
    return Result<HeaderInfo>::Fail(Plural(actual - info.body_size, "unexpected byte") + " after the end of the " +
                                    what);
  std::uint32_t stored = Get32(file, 20);
  std::uint32_t crc = Crc32(file.data() + 8, 12);
  crc = Crc32(file.data() + kHeaderSize, info.body_size, crc);
  if (crc != stored)
    return Result<HeaderInfo>::Fail("bad checksum (stored " + Hex32(stored) + ", contents give " + Hex32(crc) + ")");
  return Result<HeaderInfo>::Ok(info);
}

// The first word of a directive line, for messages.
std::string DirectiveWord(const Bytes& line) {
  // Stopping at CR as well keeps a CRLF line from showing \x0d at the end of the word in the
  // message.
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
  return Printable(line.substr(0, end), 40);
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc) {
  // Built on the first call and then shared: t[i] is the effect of shifting byte i through the
  // polynomial, one bit at a time, so the loop below can take whole bytes.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  const auto* p = static_cast<const unsigned char*>(data);
  // Inverting on entry undoes the inversion on return, which makes calls chain: Crc32(b, n,
  // Crc32(a, m)) equals the CRC of a followed by b. Header and CheckHeader depend on that.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Counts lines as stored, without the "#qarn:" prefixes that FormatText adds: "a" with its LF and
// "b" without one give 3.
std::size_t Script::TextSize() const {
  std::size_t n = 0;
  for (const Line& l : lines) n += l.text.size() + (l.terminated ? 1 : 0);
  return n;
}

std::string Printable(const std::string& s, std::size_t max_len) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // Cut before a character, never inside one (names are UTF-8; a sequence
    // is at most 4 bytes, so bytes that are not UTF-8 are cut all the same).
    if (out.size() >= max_len && (!tolvane::utf8::IsContinuation(s[i]) || out.size() >= max_len + 3)) {
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7F) {
      static const char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Splits at LF only, so a CR stays part of its line. Empty text gives a script of no lines, and
// "a\n" gives one line, not a second empty one. FormatText restores accepted text byte for byte.
Result<Script> ParseText(const Bytes& text) {
  Script script;
  std::size_t pos = 0;
  unsigned number = 0;
  while (pos < text.size()) {
    ++number;
    std::size_t lf = text.find('\n', pos);
    Line line;
    line.terminated = lf != Bytes::npos;
    std::size_t end = line.terminated ? lf : text.size();
    line.text.assign(text, pos, end - pos);
    pos = line.terminated ? lf + 1 : end;
    if (StartsWith(line.text, kDirective)) {
      if (StartsWith(line.text, kLiteralDirective)) {
        line.text.erase(0, kLen(kLiteralDirective));
        if (!StartsWith(line.text, kDirective))
          return Result<Script>::Fail("\"#qarn:\" must be followed by a line that begins with #qarn", number);
      } else if (StartsWith(line.text, kListingDirective)) {
        return Result<Script>::Fail(
            "this is a listing made by qarn -d with -vivu1: delete this line to compile the script", number);
      } else {
        return Result<Script>::Fail("unknown directive \"" + DirectiveWord(line.text) +
                                        "\" (a line of text that begins with #qarn is written "
                                        "as #qarn:#qarn...)",
                                    number);
      }
    }
    script.lines.push_back(std::move(line));
  }
  return Result<Script>::Ok(std::move(script));
}

// The prefix goes on each stored line that begins with #qarn, so ParseText takes the result back
// as the same lines. The reserved size leaves those prefixes out and is just a starting point.
Bytes FormatText(const Script& script) {
  Bytes out;
  out.reserve(script.TextSize());
  for (const Line& l : script.lines) {
    if (StartsWith(l.text, kDirective)) out += kLiteralDirective;
    out += l.text;
    if (l.terminated) out += '\n';
  }
  return out;
}

// Printable escapes an LF in source_name, so the header stays one line, which ParseText refuses by
// its opening words.
Bytes ListingHeader(const Script& script, const std::string& source_name, std::uint32_t checksum) {
  return std::string(kListingDirective) + " of " + Printable(source_name, 200) + ": compiled script version " +
         std::to_string(kScriptVersion) + ", " + Plural(script.lines.size(), "line") + ", " +
         Plural(script.TextSize(), "byte") + " of text, checksum " + Hex32(checksum) + "\n";
}

// Each line becomes a kind byte, a 32-bit length and its bytes without the LF: "hi" with an LF is
// 01 02 00 00 00 68 69. Lengths and count are cut to 32 bits, hence the size check in Compile
// beforehand.
Bytes EncodeScript(const Script& script) {
  Bytes body;
  for (const Line& l : script.lines) {
    body.push_back(static_cast<char>(l.terminated ? kLineWithLf : kLastLineWithoutLf));
    Put32(body, static_cast<std::uint32_t>(l.text.size()));
    body += l.text;
  }
  return Header(kScriptMagic, kScriptVersion, static_cast<std::uint32_t>(script.lines.size()), body) + body;
}

// Returns the field as it stands, without comparing it with the contents; CheckHeader does that.
std::uint32_t StoredChecksum(const Bytes& file) { return Get32(file, 20); }

Result<Script> DecodeScript(const Bytes& file) {
  auto header = CheckHeader(file, kScriptMagic, kScriptVersion, "compiled script");
  if (!header.ok) return Result<Script>::Fail(header.problem.message);
  const std::size_t end = file.size();
  std::size_t pos = kHeaderSize;
  Script script;
  // The count comes from the file and may be far too large, so the reservation is capped by how
  // many 5-byte record heads the body can hold: a 10-byte body reserves room for 2 lines at most.
  script.lines.reserve(std::min<std::size_t>(header.value.count, header.value.body_size / kRecordHead));
  for (std::uint32_t i = 0; i < header.value.count; ++i) {
    std::string where = "damaged line record " + std::to_string(i + 1) + ": ";
    // pos stays at or below end throughout, so end - pos cannot wrap. Testing lengths against that
    // difference also avoids a sum pos + len that could overflow.
    if (end - pos < kRecordHead)
      return Result<Script>::Fail(where + "the records end early (the header counts " +
                                  std::to_string(header.value.count) + ")");
    auto kind = static_cast<std::uint8_t>(file[pos]);
    std::uint32_t len = Get32(file, pos + 1);
    pos += kRecordHead;
    if (kind != kLineWithLf && kind != kLastLineWithoutLf)
      return Result<Script>::Fail(where + "unknown kind " + std::to_string(kind));
    if (len > end - pos) return Result<Script>::Fail(where + "its length runs past the end");
    Line line;
    line.terminated = kind == kLineWithLf;
    line.text.assign(file, pos, len);
    pos += len;
    // An LF inside a record would come out of FormatText as two lines, and compiling that text
    // would give other records.
    if (line.text.find('\n') != Bytes::npos) return Result<Script>::Fail(where + "a line holds an LF");
    // In the middle, a line without LF would run into the next one in the text; at the end, an
    // empty one would leave no trace there. Either way the text could not be compiled back to the
    // same script.
    if (!line.terminated && (i + 1 != header.value.count || line.text.empty()))
      return Result<Script>::Fail(where + "only a last, non-empty line may lack its LF");
    script.lines.push_back(std::move(line));
  }
  // Catches a header count smaller than the number of records present.
  if (pos != end)
    return Result<Script>::Fail("damaged: " + Plural(end - pos, "byte") + " left after the last line record");
  return Result<Script>::Ok(std::move(script));
}

Result<Bytes> Compile(const Bytes& text) {
  auto script = ParseText(text);
  if (!script.ok) return Result<Bytes>::Fail(script.problem.message, script.problem.line);
  // Checked before EncodeScript narrows sizes to 32 bits. The sum is slightly high, since TextSize
  // counts LFs that records do not store: 1000 lines of 19 bytes plus LF give 25000 here against a
  // body of 24000.
  if (script.value.TextSize() + kRecordHead * script.value.lines.size() > kMaxPayload)
    return Result<Bytes>::Fail("too large for a compiled script (4 GiB of lines at most)");
  return Result<Bytes>::Ok(EncodeScript(script.value));
}

Result<Bytes> Decompile(const Bytes& compiled) {
  auto script = DecodeScript(compiled);
  // No line number is passed on: DecodeScript names the record in its message instead.
  if (!script.ok) return Result<Bytes>::Fail(script.problem.message);
  return Result<Bytes>::Ok(FormatText(script.value));
}

// An entry is a 16-bit name length, the name, a 32-bit data length and the data. The casts cut
// larger sizes silently; a name that passed CheckEntryName is at most 255 bytes and fits.
Bytes EncodeArchive(const std::vector<Entry>& entries) {
  Bytes body;
  for (const Entry& e : entries) {
    Put16(body, static_cast<std::uint16_t>(e.name.size()));
    body += e.name;
    Put32(body, static_cast<std::uint32_t>(e.data.size()));
    body += e.data;
  }
  return Header(kArchiveMagic, kArchiveVersion, static_cast<std::uint32_t>(entries.size()), body) + body;
}

// Walks the entries as DecodeScript walks records, testing each field against the bytes left
// before reading it. Repeated and empty names come through, so callers must handle them.
Result<std::vector<Entry>> DecodeArchive(const Bytes& file) {
  using R = Result<std::vector<Entry>>;
  auto header = CheckHeader(file, kArchiveMagic, kArchiveVersion, "script archive");
  if (!header.ok) return R::Fail(header.problem.message);
  const std::size_t end = file.size();
  std::size_t pos = kHeaderSize;
  std::vector<Entry> entries;
  // An entry takes at least 6 bytes, its two length fields, which caps what a false count can
  // reserve.
  entries.reserve(std::min<std::size_t>(header.value.count, header.value.body_size / 6));
  for (std::uint32_t i = 0; i < header.value.count; ++i) {
    std::string where = "damaged entry " + std::to_string(i + 1) + ": ";
    if (end - pos < 2)
      return R::Fail(where + "the entries end early (the header counts " + std::to_string(header.value.count) + ")");
    std::uint16_t name_len = Get16(file, pos);
    pos += 2;
    if (name_len > end - pos) return R::Fail(where + "its name runs past the end");
    Entry e;
    e.name.assign(file, pos, name_len);
    pos += name_len;
    if (end - pos < 4) return R::Fail(where + "its size is cut off");
    std::uint32_t data_len = Get32(file, pos);
    pos += 4;
    if (data_len > end - pos) return R::Fail(where + "its data runs past the end");
    e.data.assign(file, pos, data_len);
    pos += data_len;
    entries.push_back(std::move(e));
  }
  if (pos != end) return R::Fail("damaged: " + Plural(end - pos, "byte") + " left after the last entry");
  return R::Ok(std::move(entries));
}

// Returns the first objection found. The empty test has to lead, as name[0] and name.back() need a
// byte to look at.
std::string CheckEntryName(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (name.size() > kMaxEntryName) return "a name longer than 255 bytes";
  if (name[0] == '.') return "not a plain file name (it begins with a dot)";
  // Names are UTF-8 (Windows keeps them as UTF-16): bytes that are not would
  // become some other name, perhaps that of another entry.
  if (tolvane::utf8::ValidPrefix(name) != name.size()) return "not a plain file name (it is not UTF-8)";
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\') return "not a plain file name (it holds a directory separator)";
    if (c == ':') return "not a plain file name (it holds ':', a drive or stream)";
    if (c < 0x20) return "not a plain file name (it holds a control character)";
    // strchr would also match a NUL, through the terminator of its list, but the control character
    // test above has already returned for that.
    if (std::strchr("<>\"|?*", ch)) return std::string("not a plain file name (Windows forbids '") + ch + "')";
  }
  char last = name.back();
  if (last == '.' || last == ' ') return "not a plain file name (Windows drops a trailing dot or blank)";
  // Changes ASCII letters only, independent of locale, so "A.QB" is accepted and UTF-8 bytes are
  // left alone.
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  std::string low = lower(name);
  // The size test guards the subtraction after it; "a.qb" is the shortest name that passes.
  if (low.size() < 4 || low.compare(low.size() - 3, 3, ".qb") != 0)
    return "not the name of a compiled script (it must end in .qb)";
  if (IsDeviceName(name)) return "a reserved device name on Windows";
  return "";
}

bool IsDeviceName(const std::string& name) {
  // Cut at the first dot, not the last: "com1.tar.gz" is judged as "com1". Blanks before the dot
  // go too, so "NUL .txt" counts as "nul". The argument must be a bare file name, since
  // directories are not removed here.
  std::string base = name.substr(0, name.find('.'));
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
  bool device = std::find_if(std::begin(devices), std::end(devices), [&](const char* d) { return base == d; }) !=
                std::end(devices);
  // Exactly one digit may follow: "com1" is a device, while "com" and "com10" are not.
  if (base.size() >= 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0)) {
    std::string digit = base.substr(3);
    // U+00B9, U+00B2, U+00B3: superscript one, two and three, in UTF-8.
    if ((digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
        digit == "\xC2\xB3")
      device = true;
  }
  return device;
}

}  // namespace qarn
