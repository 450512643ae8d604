#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "script_tool/include/qarn/formats.h"
#include "script_tool/tests/test_support.h"

namespace qarn {
namespace {

using test::CompileOrDie;
using test::Reseal;
using test::Store16;
using test::Store32;

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// Texts that compile, each with its number of lines.
const struct {
  const char* name;
  std::string text;
  // Counts the LFs, plus one for a non-empty tail without LF. A CR does not end a line, so
  // "a\rb\rc\r" is one line, and the mixed text gives "a\r", "", "b\rc", "\r" and "last": five.
  std::size_t lines;
} kTexts[] = {
    {"empty", "", 0},
    {"one LF", "\n", 1},
    {"two LFs", "\n\n", 2},
    {"no final LF", "abc", 1},
    {"LF ends", "say hello\nwait 3\n", 2},
    {"CRLF ends", "say hello\r\nwait 3\r\n", 2},
    {"CR only", "a\rb\rc\r", 1},
    {"mixed ends, unterminated tail", "a\r\n\nb\rc\n\r\nlast", 5},
    {"lone CR", "\r", 1},
    {"NUL bytes", std::string("\0x\0\n\0", 5), 2},
    {"every byte", AllBytes() + "\n" + AllBytes(), 4},
    {"directive-like lines kept", "#qarn:#qarn go\n#qarn:#qarn listing of x\n#qarn:#qarn:\n", 3},
    {"near misses are plain", std::string("#qar\n #qarn\n#QARN\nqarn\n#qa\0rn", 29), 5},
    {"long line", std::string(100000, 'x') + "\n", 1},
};

TEST(RoundTrip, TextThroughCompiledAndBack) {
  for (const auto& c : kTexts) {
    SCOPED_TRACE(c.name);
    auto compiled = Compile(c.text);
    ASSERT_TRUE(compiled.ok) << compiled.problem.message;
    auto script = DecodeScript(compiled.value);
    ASSERT_TRUE(script.ok) << script.problem.message;
    EXPECT_EQ(script.value.lines.size(), c.lines);
    auto text = Decompile(compiled.value);
    ASSERT_TRUE(text.ok) << text.problem.message;
    EXPECT_EQ(text.value, c.text);
    // And the compiled file survives the way back through text.
    EXPECT_EQ(CompileOrDie(text.value), compiled.value);
  }
}

TEST(RoundTrip, CompiledLinesThatLookLikeDirectivesComeBackEscaped) {
  Script s;
  s.lines = {{"#qarn", true}, {"#qarnival", true}, {"#qarn listing of x.qb", true}, {"#qarn:", false}};
  Bytes compiled = EncodeScript(s);
  auto text = Decompile(compiled);
  ASSERT_TRUE(text.ok);
  EXPECT_EQ(text.value, "#qarn:#qarn\n#qarn:#qarnival\n#qarn:#qarn listing of x.qb\n#qarn:#qarn:");
  EXPECT_EQ(CompileOrDie(text.value), compiled);
}

TEST(RoundTrip, CompiledFileLayout) {
  Bytes b = CompileOrDie("hi\nyo");
  // A 24-byte header, then per line a kind byte, a four-byte length and the text: 24 + 5 + 2 + 5 +
  // 2 = 38.
  ASSERT_EQ(b.size(), 24u + 5 + 2 + 5 + 2);
  EXPECT_EQ(b.substr(0, 8), std::string(kScriptMagic, 8));
  // Little-endian: version 1 and flags 0 in two bytes each, 2 lines in four bytes, then 0x0e = 14
  // bytes of records. Bytes 20 to 23, left for the checksum, are not compared.
  EXPECT_EQ(b.substr(8, 12), std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x0e\x00\x00\x00", 12));
  // Kind 1 marks a line that ended with LF, kind 2 a last line without one; the LF itself is not
  // stored.
  EXPECT_EQ(b.substr(24), std::string("\x01\x02\x00\x00\x00hi\x02\x02\x00\x00\x00yo", 14));
  // The standard check value of CRC-32 for these nine digits, which pins the polynomial, the bit
  // order and the final inversion.
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
}

TEST(CompileErrors, NameTheLine) {
  const struct {
    std::string text;
    unsigned line;
    const char* message;
  } cases[] = {
      {"#qarn\n", 1, "unknown directive \"#qarn\""},
      {"ok\n\n#qarnival time\n", 3, "unknown directive \"#qarnival\""},
      {"a\r\nb\r\n#qarn\r\n", 3, "unknown directive \"#qarn\""},
      {"a\n#qarn:plain\n", 2, "\"#qarn:\" must be followed by a line that begins with #qarn"},
      {"#qarn:", 1, "\"#qarn:\" must be followed"},
      {"#qarn listing of a.qb: compiled script version 1\nhello\n", 1,
       "this is a listing made by qarn -d with -vivu1: delete this line"},
      {"x\n#qarn\x01\x02", 2, "unknown directive \"#qarn\\x01\\x02\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = Compile(c.text);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.problem.line, c.line);
    EXPECT_NE(r.problem.message.find(c.message), std::string::npos) << r.problem.message;
  }
}

TEST(Listing, HeaderDescribesTheScriptAndDoesNotCompile) {
  Bytes b = CompileOrDie("one\ntwo\n");
  auto s = DecodeScript(b);
  ASSERT_TRUE(s.ok);
  Bytes header = ListingHeader(s.value, "level1.qb", StoredChecksum(b));
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", StoredChecksum(b));
  EXPECT_EQ(header, std::string("#qarn listing of level1.qb: compiled script version 1, 2 lines, "
                                "8 bytes of text, checksum ") +
                        crc + "\n");
  auto again = Compile(header + FormatText(s.value));
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.problem.line, 1u);
  // Without its header line the listing is the script again.
  EXPECT_EQ(CompileOrDie(FormatText(s.value)), b);
}

// A damaged copy of a good compiled script and the message it must give.
struct Damage {
  const char* name;
  std::string (*make)(std::string good);
  const char* message;
};

// Offsets refer to the 41 bytes of "hello\nyo\n" compiled: header 0 to 23, record 1 at 24 (kind),
// 25 (length) and 29 (text), record 2 at 34. The magic is judged on the bytes present: five
// matching bytes give "truncated", while twelve bytes of other text give "wrong magic".
const Damage kScriptDamage[] = {
    {"empty file", [](std::string) { return std::string(); }, "truncated: 0 bytes"},
    {"cut in the magic", [](std::string g) { return g.substr(0, 5); }, "truncated: 5 bytes"},
    {"cut in the header", [](std::string g) { return g.substr(0, 23); }, "truncated: 23 bytes"},
    {"cut in the lines", [](std::string g) { return g.substr(0, g.size() - 3); },
     "truncated: the header promises 17 bytes after it, the file holds 14"},
    {"text file", [](std::string) { return std::string("hello world\n"); }, "not a compiled script (wrong magic)"},
    {"archive instead",
     [](std::string g) {
       return EncodeArchive({{"a.qb", g}});
     },
     "not a compiled script (wrong magic)"},
    {"CRLF mangled magic", [](std::string g) { return g.replace(6, 2, "\n"); }, "not a compiled script (wrong magic)"},
    {"newer version",
     [](std::string g) {
       // Not resealed: the version has to be reported even though the checksum was not renewed, so
       // a newer file is not called damaged.
       Store16(g, 8, 2);
       return g;
     },
     "unsupported version 2 (this qarn reads version 1)"},
    {"flags",
     [](std::string g) {
       Store16(g, 10, 0x0100);
       return g;
     },
     "unknown flags 0x0100"},
    {"trailing bytes", [](std::string g) { return g + "xy"; },
     "2 unexpected bytes after the end of the compiled script"},
    {"flipped text byte",
     [](std::string g) {
       g[30] ^= 0x20;
       return g;
     },
     "bad checksum (stored "},
    {"flipped count",
     [](std::string g) {
       // Turns the count from 2 to 3. The checksum covers the count in the header too, and is
       // judged before the records are walked.
       g[12] ^= 1;
       return g;
     },
     "bad checksum"},
    {"unknown record kind",
     [](std::string g) {
       g[24] = 7;
       Reseal(g);
       return g;
     },
     "damaged line record 1: unknown kind 7"},
    {"record too long",
     [](std::string g) {
       Store32(g, 25, 1000);
       Reseal(g);
       return g;
     },
     "damaged line record 1: its length runs past the end"},
    {"too many lines counted",
     [](std::string g) {
       Store32(g, 12, 9);
       Reseal(g);
       return g;
     },
     "damaged line record 3: the records end early (the header counts 9)"},
    {"too few lines counted",
     [](std::string g) {
       Store32(g, 12, 1);
       Reseal(g);
       return g;
     },
     "damaged: 7 bytes left after the last line record"},
    {"LF inside a line",
     [](std::string g) {
       // An LF inside a line would split it in two when written as text, so the file could not
       // come back the same.
       g[29] = '\n';
       Reseal(g);
       return g;
     },
     "damaged line record 1: a line holds an LF"},
    {"unterminated line not last",
     [](std::string g) {
       g[24] = 2;
       Reseal(g);
       return g;
     },
     "damaged line record 1: only a last, non-empty line may lack its LF"},
};

TEST(DecodeErrors, EachDamageHasItsMessage) {
  const std::string good = CompileOrDie("hello\nyo\n");  // records: 5+5, 5+2 bytes
  for (const auto& d : kScriptDamage) {
    SCOPED_TRACE(d.name);
    auto r = Decompile(d.make(good));
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.problem.message.find(d.message), std::string::npos) << r.problem.message;
  }
  // An empty line without LF adds nothing to the text, so it would give the empty text a second
  // encoding. EncodeScript does not stop it; DecodeScript does.
  Script empty_tail;
  empty_tail.lines = {{"", false}};
  auto r = DecodeScript(EncodeScript(empty_tail));
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.problem.message.find("only a last, non-empty line"), std::string::npos);
}

TEST(Archive, EncodesAndDecodesNamedScripts) {
  std::vector<Entry> entries = {{"a.qb", CompileOrDie("x\n")}, {"b.qb", CompileOrDie("")}};
  auto r = DecodeArchive(EncodeArchive(entries));
  ASSERT_TRUE(r.ok) << r.problem.message;
  ASSERT_EQ(r.value.size(), 2u);
  EXPECT_EQ(r.value[0].name, "a.qb");
  EXPECT_EQ(r.value[1].data, entries[1].data);
  auto none = DecodeArchive(EncodeArchive({}));
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.value.empty());
}

TEST(Archive, DamageHasItsMessage) {
  // Sixty-four bytes: header 24, name length 2 at offset 24, name 4 at 26, data size 4 at 30, then
  // 24 + 5 + 1 = 30 bytes of script. A name of another length would move the offsets used below.
  const std::string good = EncodeArchive({{"a.qb", CompileOrDie("x\n")}});
  const struct {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"compiled script", CompileOrDie("x"), "not a script archive (wrong magic)"},
      {"cut", good.substr(0, good.size() - 1), "truncated: the header promises"},
      {"short", good.substr(0, 10), "truncated: 10 bytes"},
      {"flipped",
       [&] {
         auto g = good;
         g.back() ^= 1;
         return g;
       }(),
       "bad checksum"},
      {"name too long",
       [&] {
         auto g = good;
         Store16(g, 24, 500);
         Reseal(g);
         return g;
       }(),
       "damaged entry 1: its name runs past the end"},
      {"size cut off",
       [&] {
         // Ends two bytes into the four-byte size. Reseal also corrects the size the header
         // promises, or the answer would be "truncated".
         auto g = good.substr(0, 24 + 2 + 4 + 2);
         Reseal(g);
         return g;
       }(),
       "damaged entry 1: its size is cut off"},
      {"data too long",
       [&] {
         auto g = good;
         Store32(g, 30, 5000);
         Reseal(g);
         return g;
       }(),
       "damaged entry 1: its data runs past the end"},
      {"count too high",
       [&] {
         auto g = good;
         Store32(g, 12, 3);
         Reseal(g);
         return g;
       }(),
       "damaged entry 2: the entries end early (the header counts 3)"},
      {"count too low",
       [&] {
         auto g = good;
         // Leaves the whole entry unread: 2 + 4 + 4 + 30 = 40 bytes.
         Store32(g, 12, 0);
         Reseal(g);
         return g;
       }(),
       "damaged: 40 bytes left after the last entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = DecodeArchive(c.file);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.problem.message.find(c.message), std::string::npos) << r.problem.message;
  }
}

TEST(EntryNames, OnlyPlainScriptNamesPass) {
  // The near misses matter here: con1, com10 and lpt are not device names, so the rule must match
  // the whole part before the dot, not its beginning. The ending .QB passes, so its case is
  // ignored.
  for (const char* ok : {"level1.qb", "LEVEL1.QB", "my level.qb", "a.b.qb", "x.qb", "con1.qb", "com10.qb", "lpt.qb",
                         "nul_boss.qb", " lead.qb", "caf\xC3\xA9.qb"}) {
    EXPECT_EQ(CheckEntryName(ok), "") << ok;
  }
  const struct {
    std::string name;
    const char* why;
  } refused[] = {
      {"", "an empty name"},
      {std::string(253, 'a') + ".qb", "longer than 255"},
      {".", "begins with a dot"},
      {"..", "begins with a dot"},
      {"..qb", "begins with a dot"},
      {".qb", "begins with a dot"},
      {"../up.qb", "begins with a dot"},
      {"sub/x.qb", "directory separator"},
      {"sub\\x.qb", "directory separator"},
      {"..\\up.qb", "begins with a dot"},
      {"/etc/x.qb", "directory separator"},
      {"\\\\server\\share\\x.qb", "directory separator"},
      {"C:x.qb", "drive or stream"},
      {"c:\\x.qb", "drive or stream"},
      {"x.qb:stream", "drive or stream"},
      {std::string("a\0b.qb", 6), "control character"},
      {"a\nb.qb", "control character"},
      {"a*.qb", "forbids '*'"},
      {"a?.qb", "forbids '?'"},
      {"a<b.qb", "forbids '<'"},
      {"a|b.qb", "forbids '|'"},
      {"a\"b.qb", "forbids '\"'"},
      {"x.qb.", "trailing dot or blank"},
      {"x.qb ", "trailing dot or blank"},
      {"x.txt", "must end in .qb"},
      {"qarn.exe", "must end in .qb"},
      {"qb", "must end in .qb"},
      {"CON.qb", "reserved device"},
      {"con.qb", "reserved device"},
      {"nul.x.qb", "reserved device"},
      {"Aux .qb", "reserved device"},
      {"PRN.qb", "reserved device"},
      {"com1.qb", "reserved device"},
      {"LPT9.qb", "reserved device"},
      {"COM0.qb", "reserved device"},
      {"com\xC2\xB9.qb", "reserved device"},  // COM with superscript one, U+00B9
      {"lpt\xC2\xB3.qb", "reserved device"},
      {"com\xB9.qb", "not UTF-8"},  // the same in code page 1252: not a name at all
      {"caf\xE9.qb", "not UTF-8"},
      {"a\xE6\x97.qb", "not UTF-8"},      // a character cut short
      {"\xC0\xAE.qb", "not UTF-8"},       // an overlong '.'
      {"a\xED\xA0\x80.qb", "not UTF-8"},  // a surrogate
      {"conin$.qb", "reserved device"},
      {"CONOUT$.qb", "reserved device"},
  };
  for (const auto& c : refused) {
    std::string why = CheckEntryName(c.name);
    EXPECT_NE(why.find(c.why), std::string::npos) << Printable(c.name) << " -> " << why;
  }
}

TEST(Printable, EscapesControlBytesAndCuts) {
  // The literal is split because \x7fb would be read as one hex escape.
  EXPECT_EQ(Printable(std::string("a\0\x1f\x7f"
                                  "b",
                                  5)),
            "a\\x00\\x1f\\x7fb");
  EXPECT_EQ(Printable(std::string(10, 'x'), 4), "xxxx...");
  // A cut falls between characters, never inside one.
  EXPECT_EQ(Printable("ab\xE6\x97\xA5\xE6\x9C\xAC", 3), "ab\xE6\x97\xA5...");
  // A limit of 3 falls inside the first three-byte character and is moved on to its end at byte 5;
  // a limit of 5 is already there.
  EXPECT_EQ(Printable("ab\xE6\x97\xA5\xE6\x9C\xAC", 5), "ab\xE6\x97\xA5...");
  // Stray continuation bytes move the cut by no more than three: 4 + 3 = 7 bytes are kept, not all
  // twenty.
  EXPECT_EQ(Printable(std::string(20, '\x80'), 4), std::string(7, '\x80') + "...");
}

TEST(EntryNames, NamesInAnyScriptPass) {
  for (const std::string name :
       {"m\xC4\x81n.qb", "\xE6\x97\xA5\xE6\x9C\xAC.qb", "\xD0\x9F\xD1\x80\xD0\xB8.qb", "\xF0\x9F\x8E\xB2 roll.qb"})
    EXPECT_EQ(CheckEntryName(name), "") << name;
}

}  // namespace
}  // namespace qarn
