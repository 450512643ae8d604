// The qarn command line run in-process on real files in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>

#include "script_tool/include/qarn/formats.h"
#include "script_tool/include/qarn/tool.h"
#include "script_tool/tests/scratch_dir.h"
#include "script_tool/tests/test_support.h"

namespace qarn {
namespace {

using test::CompileOrDie;
using namespace std::string_literals;
namespace fs = std::filesystem;

// Runs the tool's commands through RunTool inside the test process and checks the exit code, both
// output texts and the files on disk. A test puts its input into the current directory, calls Qarn
// with the arguments a shell would pass, and compares the Outcome with exact text or a fixed
// beginning. Expected bytes often come from the library's own Compile, EncodeArchive and
// ListingHeader, so the tests check the command line around the format code more than the format
// itself. Refusal tests also look at the directory, since a failed command must leave nothing new
// behind.
struct Outcome {
  int code;
  std::string out, err;
};

// The arguments exclude the program name. Passing "\n" as the line end keeps the expected messages
// the same on every platform.
Outcome Qarn(const std::vector<std::string>& args) {
  StringOutput out, err;
  int code = RunTool(args, ToolStreams{out, err, "\n"});
  return {code, out.text, err.text};
}

class Tool : public test::ScratchDir {};

TEST_F(Tool, NoArgumentsPrintsUsage) {
  // Blank arguments count as none: " " and "" give the usage text with exit code 0, just as -h
  // does.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {" "}, {""}, {"-h"}}) {
    Outcome r = Qarn(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, UsageText("\n"));
    EXPECT_EQ(r.err, "");
  }
  EXPECT_NE(UsageText("\r\n").find("qarn -d NAME.qb [-vivu1]"), std::string::npos);
}

TEST_F(Tool, CompileWritesBesideTheTextAndDecompileGivesItBack) {
  // The s suffix keeps the embedded NUL, where a conversion from a plain literal would stop. The
  // text also mixes \r\n with \n, has an escaped #qarn line and lacks a final line end; all of
  // this must come back byte for byte.
  const std::string text = "say \"hi\"\r\n\0wait\n#qarn:#qarn x\nend"s;
  Put("level1.txt", text);
  Outcome c = Qarn({"-c", "level1.txt"});
  ASSERT_EQ(c.code, 0) << c.err;
  EXPECT_EQ(c.err, "");
  const std::string compiled = Get("level1.qb");
  // The count is six bytes below the file size because the escape "#qarn:" on the third line is
  // not part of the script's text.
  EXPECT_EQ(c.out, "compiling level1.txt\n  4 lines, " + std::to_string(text.size() - 6) +
                       " bytes of text\nwrote level1.qb (" + std::to_string(compiled.size()) + " bytes)\n");
  EXPECT_EQ(Here(), (std::set<std::string>{"level1.qb", "level1.txt"}));

  // A blank option, whatever its length, must act like a missing one and not be reported as
  // unknown.
  for (const auto& option : std::vector<std::vector<std::string>>{{}, {" "}, {""}, {"   "}}) {
    std::vector<std::string> args = {"-d", "level1.qb"};
    args.insert(args.end(), option.begin(), option.end());
    Outcome d = Qarn(args);
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.out, text);
    EXPECT_EQ(d.err, "");
  }
}

TEST_F(Tool, CompileNamesTheOutputAfterTheInput) {
  fs::create_directory("sub");
  // Only a .txt ending is replaced, in lower or upper case: B.TXT gives B.qb, while c.text keeps
  // its ending and becomes c.text.qb. The output stays in the input's directory.
  const struct {
    const char* input;
    const char* output;
  } cases[] = {{"a.txt", "a.qb"},       {"B.TXT", "B.qb"},         {"noext", "noext.qb"},
               {"c.text", "c.text.qb"}, {"sub/d.txt", "sub/d.qb"}, {"my level.txt", "my level.qb"}};
  for (const auto& c : cases) {
    Put(c.input, "x\n");
    Outcome r = Qarn({"-c", c.input});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get(c.output), CompileOrDie("x\n")) << c.input;
  }
}

TEST_F(Tool, ListingOptionAddsAHeaderLineAndReportsOnStandardError) {
  Put("a.txt", "one\ntwo\n");
  ASSERT_EQ(Qarn({"-c", "a.txt"}).code, 0);
  const std::string compiled = Get("a.qb");
  Outcome d = Qarn({"-d", "a.qb", "-vivu1"});
  ASSERT_EQ(d.code, 0) << d.err;
  auto script = DecodeScript(compiled);
  ASSERT_TRUE(script.ok);
  EXPECT_EQ(d.out, ListingHeader(script.value, "a.qb", StoredChecksum(compiled)) + "one\ntwo\n");
  // The report goes to standard error, so a redirected standard output holds just the listing. The
  // 8 bytes are "one\n" and "two\n"; the header line is not counted.
  EXPECT_EQ(d.err, "qarn: a.qb: 2 lines, 8 bytes of text\n");
  // The listing does not compile, and names its first line.
  Put("b.txt", d.out);
  Outcome c = Qarn({"-c", "b.txt"});
  EXPECT_EQ(c.code, kBadInput);
  EXPECT_EQ(c.err,
            "qarn: b.txt:1: this is a listing made by qarn -d with -vivu1: delete this "
            "line to compile the script\n");
  EXPECT_FALSE(fs::exists("b.qb"));
}

TEST_F(Tool, EveryErrorHasItsLineAndExitCode) {
  const std::string good = CompileOrDie("x\n");
  Put("good.qb", good);
  Put("text.qb", "plain text\n");
  // Compiled, "x\n" is a 24-byte header and a 6-byte body, so cutting the last byte leaves 5 of
  // the promised 6.
  Put("cut.qb", good.substr(0, good.size() - 1));
  Put("bent.qb", [&] {
    auto g = good;
    // A flipped bit in the body leaves the size right, so the checksum is the check that fails.
    g[good.size() - 2] ^= 4;
    return g;
  }());
  Put("bad.txt", "fine\n#qarnx\n");
  Put("bad2.txt", "#qarn:oops");
  Put("arch.prx", EncodeArchive({{"good.qb", good}}));
  Put("notarch.prx", good);
  fs::create_directory("folder.qb");
  // Here err is the beginning of the expected message. Entries ending in \n give the whole line;
  // the others stop early, for example before the checksum values.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"-d", "missing.qb"}, kCannotRead, "qarn: missing.qb: cannot open: no such file\n"},
      {{"-d", "folder.qb"}, kCannotRead, "qarn: folder.qb: cannot read: it is a directory\n"},
      {{"-d", "text.qb"}, kBadInput, "qarn: text.qb: not a compiled script (wrong magic)\n"},
      {{"-d", "cut.qb"},
       kBadInput,
       "qarn: cut.qb: truncated: the header promises 6 bytes after it, the file holds 5\n"},
      {{"-d", "bent.qb"}, kBadInput, "qarn: bent.qb: bad checksum (stored "},
      {{"-d", "good.qb", "-vivu2"},
       kUsageError,
       "qarn: unknown option \"-vivu2\" for -d (the option is -vivu1) (run qarn without arguments "
       "for help)\n"},
      {{"-d"}, kUsageError, "qarn: -d needs the name of a compiled script (run qarn"},
      {{"-d", " "}, kUsageError, "qarn: -d needs the name of a compiled script"},
      {{"-c"}, kUsageError, "qarn: -c needs the name of a text script"},
      {{"-c", "a.txt", "b.txt"}, kUsageError, "qarn: unexpected argument \"b.txt\""},
      {{"-c", "missing.txt"}, kCannotRead, "qarn: missing.txt: cannot open: no such file\n"},
      {{"-c", "bad.txt"},
       kBadInput,
       "qarn: bad.txt:2: unknown directive \"#qarnx\" (a line of text that begins with #qarn is "
       "written as #qarn:#qarn...)\n"},
      {{"-c", "bad2.txt"},
       kBadInput,
       "qarn: bad2.txt:1: \"#qarn:\" must be followed by a line that begins with #qarn\n"},
      {{"-p"}, kUsageError, "qarn: -p needs an action: x (extract), l (list) or c (create)"},
      {{"-p", "q", "arch.prx"}, kUsageError, "qarn: unknown action \"q\" for -p (x, l or c)"},
      {{"-p", "x"}, kUsageError, "qarn: -p x needs the name of an archive"},
      {{"-p", "x", " "}, kUsageError, "qarn: -p x needs the name of an archive"},
      {{"-p", "x", "arch.prx", "more"}, kUsageError, "qarn: unexpected argument \"more\""},
      {{"-p", "c", "new.prx"}, kUsageError, "qarn: -p c needs the compiled scripts"},
      {{"-p", "x", "missing.prx"}, kCannotRead, "qarn: missing.prx: cannot open: no such file\n"},
      {{"-p", "x", "notarch.prx"}, kBadInput, "qarn: notarch.prx: not a script archive (wrong magic)\n"},
      {{"-p", "c", "new.prx", "text.qb"}, kBadInput, "qarn: text.qb: not a compiled script"},
      {{"-p", "c", "new.prx", "missing.qb"}, kCannotRead, "qarn: missing.qb: cannot open"},
      {{"-x"}, kUsageError, "qarn: unknown command \"-x\""},
  };
  // Taken once the input files are in place, so a later difference can only come from a command.
  const auto before = Here();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    Outcome r = Qarn(c.args);
    EXPECT_EQ(r.code, c.code);
    // This compares just the first c.err.size() characters; the newline count that follows then
    // holds the whole error to one line.
    EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Here(), before) << "a failed command left a file behind";
  }
}

TEST_F(Tool, FailedCompileLeavesTheOldCompiledFile) {
  Put("s.qb", "old");
  Put("s.txt", "ok\n#qarn oops\n");
  EXPECT_EQ(Qarn({"-c", "s.txt"}).code, kBadInput);
  EXPECT_EQ(Get("s.qb"), "old");
  // Here the text compiles but a directory occupies the output name, so the write is what fails.
  // The final directory comparison also shows that no temporary file remains.
  fs::create_directory("t.qb");
  Put("t.txt", "ok\n");
  Outcome r = Qarn({"-c", "t.txt"});
  EXPECT_EQ(r.code, kCannotWrite);
  EXPECT_EQ(r.err, "qarn: t.qb: cannot write: a directory of that name is in the way\n");
  EXPECT_EQ(Here(), (std::set<std::string>{"s.qb", "s.txt", "t.qb", "t.txt"}));
}

TEST_F(Tool, ArchiveMadeByTheToolExtractsElsewhere) {
  fs::create_directory("src");
  Put("src/a.txt", "alpha\n");
  Put("src/b.txt", "");
  ASSERT_EQ(Qarn({"-c", "src/a.txt"}).code, 0);
  ASSERT_EQ(Qarn({"-c", "src/b.txt"}).code, 0);
  Outcome c = Qarn({"-p", "c", "pack.prx", "src/a.qb", "src/b.qb"});
  ASSERT_EQ(c.code, 0) << c.err;
  // Scripts are stored under their bare file name, so src/a.qb becomes a.qb. The 34 bytes are the
  // 24-byte header plus 10 for the line "alpha"; an empty script is the header alone.
  EXPECT_EQ(c.out.substr(0, c.out.find("wrote")), "added a.qb (34 bytes)\nadded b.qb (24 bytes)\n");

  Outcome l = Qarn({"-p", "l", "pack.prx"});
  EXPECT_EQ(l.code, 0);
  EXPECT_EQ(l.out, "pack.prx: 2 scripts\n  a.qb  34 bytes, 1 line\n  b.qb  24 bytes, 0 lines\n");

  fs::create_directory("out");
  // Extraction writes into the current directory, not beside the archive. The test steps back
  // before the next ASSERT because the paths after it are relative to "work".
  fs::current_path("out");
  Outcome x = Qarn({"-p", "x", "../pack.prx"});
  fs::current_path("..");
  ASSERT_EQ(x.code, 0) << x.err;
  EXPECT_EQ(x.out,
            "extracted a.qb (34 bytes)\nextracted b.qb (24 bytes)\n"
            "2 scripts extracted from ../pack.prx\n");
  EXPECT_EQ(Get("out/a.qb"), Get("src/a.qb"));
  EXPECT_EQ(Get("out/b.qb"), Get("src/b.qb"));
  EXPECT_EQ(Tree("out"), (std::set<std::string>{"a.qb", "b.qb"}));

  // An archive without entries is valid, and extracting it succeeds.
  Put("empty.prx", EncodeArchive({}));
  Outcome e = Qarn({"-p", "x", "empty.prx"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.out, "0 scripts extracted from empty.prx\n");
}

// A list file names the scripts one a line (LF or CR LF, a byte
// order mark and blank lines skipped), mixed with names given directly;
// a list that cannot be read is an input that cannot be read.
TEST_F(Tool, CreateTakesTheNamesOfAListFile) {
  const std::string a = CompileOrDie("alpha\n"), b = CompileOrDie("beta\n"), c = CompileOrDie("gamma\n");
  Put("a.qb", a);
  Put("b b.qb", b);
  Put("c;d.qb", c);  // (names beyond ASCII: the window's list files, under Wine)
  Put("list",
      "\xEF\xBB\xBF"
      "b b.qb\r\n\r\nc;d.qb\n  \n");
  Outcome r = Qarn({"-p", "c", "p.prx", "a.qb", "@list"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto entries = DecodeArchive(Get("p.prx"));
  ASSERT_TRUE(entries.ok);
  ASSERT_EQ(entries.value.size(), 3u);
  EXPECT_EQ(entries.value[0].name, "a.qb");
  EXPECT_EQ(entries.value[1].name, "b b.qb");
  EXPECT_EQ(entries.value[1].data, b);
  EXPECT_EQ(entries.value[2].name, "c;d.qb");

  Outcome missing = Qarn({"-p", "c", "q.prx", "@nolist"});
  EXPECT_EQ(missing.code, kCannotRead);
  EXPECT_EQ(missing.err, "qarn: nolist: cannot open: no such file\n");
  Put("empty", "\r\n");
  EXPECT_EQ(Qarn({"-p", "c", "q.prx", "@empty"}).code, kUsageError);
  EXPECT_FALSE(fs::exists("q.prx"));
}

TEST_F(Tool, ExtractOverwritesScriptsOfTheSameName) {
  Put("a.qb", "old");
  Put("p.prx", EncodeArchive({{"a.qb", CompileOrDie("new\n")}}));
  EXPECT_EQ(Qarn({"-p", "x", "p.prx"}).code, 0);
  EXPECT_EQ(Get("a.qb"), CompileOrDie("new\n"));
}

TEST_F(Tool, CreateRefusesNamesThatCannotComeOutAgain) {
  const std::string good = CompileOrDie("x\n");
  fs::create_directories("one");
  fs::create_directories("two");
  // Separate directories let both files exist where the file system ignores case. Stored names are
  // compared without regard to case, so X.QB collides with x.qb.
  Put("one/x.qb", good);
  Put("two/X.QB", good);
  Put("script.bin", good);
#ifndef _WIN32
  Put("con.qb", good);  // an ordinary file here, a device on Windows
#endif
  const struct {
    std::vector<std::string> files;
    std::string err;
  } cases[] = {
      {{"one/x.qb", "two/X.QB"}, "qarn: two/X.QB: the archive already holds a script named \"X.QB\"\n"},
      {{"script.bin"},
       "qarn: script.bin: cannot be stored as \"script.bin\": not the name of a "
       "compiled script (it must end in .qb)\n"},
#ifndef _WIN32
      {{"con.qb"}, "qarn: con.qb: cannot be stored as \"con.qb\": a reserved device name on Windows\n"},
#endif
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-p", "c", "p.prx"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    Outcome r = Qarn(args);
    EXPECT_EQ(r.code, kBadInput);
    EXPECT_EQ(r.err, c.err);
    // The first case has an acceptable script ahead of the refused one, so this also rules out a
    // partly filled archive.
    EXPECT_FALSE(fs::exists("p.prx"));
  }
}

// Hostile archives: every entry is judged first, so nothing at all is written.
TEST_F(Tool, ExtractRefusesEntriesThatAreNotPlainScriptNames) {
  const std::string good = CompileOrDie("x\n");
  // These names cover parent and absolute paths, drive prefixes, stream syntax, device names,
  // trailing dots and blanks, wildcards, wrong endings and an embedded NUL. The NUL case needs its
  // explicit length of 5, or the string would end after "a".
  const std::string names[] = {"../up.qb",
                               "..\\up.qb",
                               "sub/x.qb",
                               "/tmp/abs.qb",
                               "C:x.qb",
                               "c:\\x.qb",
                               "x.qb:ads",
                               "CON.qb",
                               "nul.qb",
                               "com1.qb",
                               "..",
                               ".",
                               "",
                               "x.qb.",
                               "x.qb ",
                               "a*b.qb",
                               "qarn.exe",
                               "x.txt",
                               std::string("a\0.qb", 5),
                               ".qarn-1-0.tmp"};
  // With "sub" present, "sub/x.qb" could really be written, so its refusal is due to the name and
  // not to a missing directory.
  fs::create_directory("sub");
  const auto before = Here();
  for (const std::string& name : names) {
    SCOPED_TRACE(Printable(name));
    // The good entry comes first on purpose: a tool that wrote entries as it read them would leave
    // first.qb behind.
    Put("evil.prx", EncodeArchive({{"first.qb", good}, {name, good}}));
    Outcome r = Qarn({"-p", "x", "evil.prx"});
    EXPECT_EQ(r.code, kBadInput);
    EXPECT_EQ(r.err.rfind("qarn: evil.prx: entry 2 \"" + Printable(name) + "\" refused: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    auto after = Here();
    // The archive was written after "before" was taken, so it is removed from the comparison.
    after.erase("evil.prx");
    EXPECT_EQ(after, before);
    // Looking from root_ also catches "../up.qb", which would land beside "work" where Here() does
    // not look.
    EXPECT_EQ(Tree(root_), (std::set<std::string>{"work", "work/evil.prx", "work/sub"}));
  }
  // Names that differ only in case count as the same, since one file would overwrite the other on
  // a file system that ignores case.
  Put("dup.prx", EncodeArchive({{"a.qb", good}, {"A.qb", good}}));
  Outcome d = Qarn({"-p", "x", "dup.prx"});
  EXPECT_EQ(d.code, kBadInput);
  EXPECT_EQ(d.err, "qarn: dup.prx: entry 2 \"A.qb\" refused: an earlier entry has the same name\n");

  std::string bent = good;
  // The damage is done before the archive is encoded, so the archive's own checksum covers the
  // bent bytes and only the inner script's check fails. The intact a.qb must not be written
  // either.
  bent.back() ^= 1;
  Put("inner.prx", EncodeArchive({{"a.qb", good}, {"b.qb", bent}}));
  Outcome i = Qarn({"-p", "x", "inner.prx"});
  EXPECT_EQ(i.code, kBadInput);
  EXPECT_EQ(i.err.rfind("qarn: inner.prx: entry 2 \"b.qb\": bad checksum", 0), 0u) << i.err;
  EXPECT_FALSE(fs::exists("a.qb"));
}

}  // namespace
}  // namespace qarn
