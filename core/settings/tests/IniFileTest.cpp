#include "core/settings/IniFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

namespace {

using List = std::vector<std::string>;
using namespace std::string_literals;

constexpr const char* kExe = "QARN CMD.Exe";

// Bytes shown with their line ends and bytes outside ASCII visible.
std::string Shown(const std::string& Bytes) {
  std::string shown;
  for (const char c : Bytes.substr(0, 200)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "<" + std::string(1, kHex[byte >> 4]) + kHex[byte & 0xF] + ">";
    }
  }
  return shown;
}

// The written line holds no line end of its own: the file is one line.
void ExpectOneLine(const IniFile& Ini) {
  const std::string bytes = Ini.Bytes();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find_first_of("\r\n"), bytes.size() - 2) << Shown(bytes);
}

// Whatever a setting holds comes back from the file exactly, in one line.
TEST(IniFile, HostileTextsComeBackExactlyInOneLine) {
  const std::string texts[] = {
      "",
      "qarn.exe",
      "a=b=c",
      "=",
      "C:\\new\\tools\\qarn.exe",
      "\\\\server\\share\\x0\\qarn.exe",
      "\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\"",
      "line\r\nbreak",
      "\r",
      "\n\n",
      "nul\0inside\0"s,
      " leading",
      "trailing\t",
      "  ",
      " inner  blanks stay ",
      "\\x0D written plainly",
      "\\x5C\\x5c\\x41",
      "\\",
      "ends in a backslash\\",
      "\\\r\\\n",
      "a|b",
      "\xFF\xFE not UTF-8 \xC0\x80",
      "\xED\xA0\x80 a lone surrogate",
      "\xEF\xBB\xBF a byte order mark",
      "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
      "[QARN CMD]",
      "; not a comment",
      std::string(1 << 20, 'x') + "\r\n" + std::string(1 << 20, '\\'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(Shown(text));
    IniFile written;
    written.SetText(kExe, text);
    ExpectOneLine(written);
    EXPECT_EQ(IniFile(written.Bytes()).Text(kExe), text) << Shown(written.Bytes());
  }
}

TEST(IniFile, ListsAndNumbersComeBackExactly) {
  const struct {
    List Written, Read;
  } lists[] = {
      {{}, {}},
      {{"C:\\mods"}, {"C:\\mods"}},
      {{"C:\\mods", "D:\\more mods\\"}, {"C:\\mods", "D:\\more mods\\"}},
      {{"a|b", "|", "c"}, {"a|b", "|", "c"}},
      {{" x ", "\t", "y"}, {" x ", "\t", "y"}},
      {{"", "a", ""}, {"a"}},  // a REG_MULTI_SZ value cannot hold an empty entry either
      {{"\\", "\\x7C", "a\r\nb", "nul\0"s}, {"\\", "\\x7C", "a\r\nb", "nul\0"s}},
  };
  for (const auto& c : lists) {
    IniFile written;
    written.SetList("QARN CMD.RecentFolders", c.Written);
    ExpectOneLine(written);
    EXPECT_EQ(IniFile(written.Bytes()).List("QARN CMD.RecentFolders"), c.Read) << Shown(written.Bytes());
  }
  for (const unsigned number : {0u, 1u, 8u, 4294967295u}) {
    IniFile written;
    written.SetNumber("QARN CMD.JobsAtOnce", number);
    EXPECT_EQ(IniFile(written.Bytes()).Number("QARN CMD.JobsAtOnce"), number);
  }
}

// A file written by hand reads as its writer means it.
TEST(IniFile, HandWrittenLinesReadAsWritten) {
  const struct {
    std::string File;
    std::optional<std::string> Exe;
  } cases[] = {
      {"QARN CMD.Exe=C:\\new\\qarn.exe", "C:\\new\\qarn.exe"},
      {"QARN CMD.Exe=\\\\server\\tools\\x41\\qarn.exe", "\\\\server\\tools\\x41\\qarn.exe"},
      {"  qarn cmd.EXE \t=  C:\\q.exe \t\r\n", "C:\\q.exe"},
      {"\xEF\xBB\xBFQARN CMD.Exe=bom", "bom"},
      {"Other=1\rQARN CMD.Exe=old Mac line ends\r", "old Mac line ends"},
      {"Other=1\nQARN CMD.Exe=bare LFs\n", "bare LFs"},
      {"QARN CMD.Exe=first\r\nQARN CMD.Exe=second\r\n", "first"},
      {"QARN CMD.Exe=a=b", "a=b"},
      {"QARN CMD.Exe=", ""},
      {"QARN CMD.Exe=\\x20padded\\x20", " padded "},
      {"QARN CMD.Exe", std::nullopt},
      {"=qarn.exe", std::nullopt},
      {"; QARN CMD.Exe=qarn.exe", std::nullopt},
      {"[QARN CMD]\r\nExe=qarn.exe", std::nullopt},  // no headings: the name is the whole name
      {"", std::nullopt},
      {"\xEF\xBB\xBF", std::nullopt},
      {std::string(1 << 20, '=') + "\r\nQARN CMD.Exe=after a long line", "after a long line"},
  };
  for (const auto& c : cases) EXPECT_EQ(IniFile(c.File).Text(kExe), c.Exe) << Shown(c.File);

  const struct {
    std::string Value;
    std::optional<unsigned> Number;
  } numbers[] = {
      {"4", 4u},          {" 8 ", 8u},
      {"0004", 4u},       {"4294967295", 4294967295u},
      {"4294967296", {}}, {"99999999999", {}},
      {"-1", {}},         {"0x10", {}},
      {"1.5", {}},        {"", {}},
      {"4 4", {}},        {"\\x20", {}},
  };
  for (const auto& c : numbers)
    EXPECT_EQ(IniFile("QARN CMD.JobsAtOnce=" + c.Value).Number("QARN CMD.JobsAtOnce"), c.Number) << c.Value;

  EXPECT_EQ(IniFile("QARN CMD.RecentFolders=C:\\a|| \t |D:\\b |").List("QARN CMD.RecentFolders"),
            (List{"C:\\a", "D:\\b"}));
  EXPECT_EQ(IniFile("QARN CMD.RecentFolders=").List("QARN CMD.RecentFolders"), List{});
}

// Writing a setting changes its own line only: the byte order mark, other
// names, comments, blank lines and bytes that are not UTF-8 stay; a second
// line of the same name goes; a new name comes at the end.
TEST(IniFile, WritingKeepsEveryOtherLine) {
  const std::string before =
      "\xEF\xBB\xBF; Tolvane's settings\n"
      "Other.Name = kept as it is \xFF\n"
      "\n"
      "qarn cmd.exe=old\r"
      "[heading]\r\n" +
      std::string(100000, '#') +
      "\r\n"
      "QARN CMD.Exe=older\n"
      "Last=no line end";
  IniFile ini(before);
  ini.SetText(kExe, "C:\\tools\\qarn.exe");
  ini.SetNumber("QARN CMD.JobsAtOnce", 2);
  EXPECT_EQ(ini.Bytes(),
            "\xEF\xBB\xBF; Tolvane's settings\r\n"
            "Other.Name = kept as it is \xFF\r\n"
            "\r\n"
            "QARN CMD.Exe=C:\\tools\\qarn.exe\r\n"
            "[heading]\r\n" +
                std::string(100000, '#') +
                "\r\n"
                "Last=no line end\r\n"
                "QARN CMD.JobsAtOnce=2\r\n");
  EXPECT_EQ(IniFile(ini.Bytes()).Text("Other.Name"), "kept as it is \xFF");

  IniFile fresh;
  EXPECT_EQ(fresh.Bytes(), "");
  fresh.SetText(kExe, "qarn.exe");
  EXPECT_EQ(fresh.Bytes(), "QARN CMD.Exe=qarn.exe\r\n");  // no byte order mark unless the file had one
}

}  // namespace

}  // namespace tolvane
