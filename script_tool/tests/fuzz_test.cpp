// Random and mutated inputs for the decompiler, the compiler and the archive
// extractor, from fixed random starts and a bounded number of rounds: no
// crash, no hang, every accepted file is the one its contents encode, and
// the extractor writes nothing but plain script names in its own directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "script_tool/include/qarn/formats.h"
#include "script_tool/include/qarn/tool.h"
#include "script_tool/tests/scratch_dir.h"
#include "script_tool/tests/test_support.h"

namespace qarn {
namespace {

using test::CompileOrDie;
using test::Reseal;
namespace fs = std::filesystem;

// Source of the inputs in these tests: from one start value it makes small random choices, builds
// texts, names, scripts and archives from them, and damages them with Mutate. The order of draws
// decides the inputs, so an added or removed draw changes what follows for the same start.
class Mutator {
 public:
  explicit Mutator(std::uint32_t start) : rng_(start) {}

  // Gives 0 to n - 1. Zero is taken out first, as n - 1 would wrap round to the largest size_t.
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool Coin(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
  char Byte() {
    static const char interesting[] = {'\0', '\n', '\r', '#', ':', '.', '/', '\\', ' ', '\x7f', '\xff', '\x01', '\x02'};
    return Coin(50) ? interesting[Below(sizeof interesting)] : static_cast<char>(Below(256));
  }
  std::string Bytes(std::size_t max) {
    std::string s(Below(max + 1), '\0');
    for (char& c : s) c = Byte();
    return s;
  }

  // A text that is likely to touch the directive rules and line ends.
  std::string Text() {
    static const char* const pieces[] = {"#qarn",  "#qarn:", "#qarn:#qarn", "#qarn listing", "\n", "\r\n", "\r",
                                         "say hi", "",       " ",           "#qar",          "\0"};
    std::string t;
    for (std::size_t n = Below(12); n > 0; --n) {
      if (Coin(70))
        t += pieces[Below(std::size(pieces))];
      else
        t += Bytes(8);
      if (Coin(40)) t += '\n';
    }
    return t;
  }

  std::string Name() {
    static const char* const names[] = {"a.qb",   "../a.qb", "..",   "CON.qb",   "x/y.qb",   "c:z.qb",
                                        "b.qb:s", "q.qb.",   "B.QB", "nul.1.qb", "..\\w.qb", ""};
    // Ten possible names, so archives with several entries often repeat one, which the extractor
    // has to refuse.
    if (Coin(50)) return "s" + std::to_string(Below(10)) + ".qb";
    std::string n = Coin(60) ? names[Below(std::size(names))] : Bytes(10) + ".qb";
    if (Coin(20)) n = Mutate(n, 2);
    return n;
  }

  std::string Mutate(std::string s, int rounds) {
    for (int r = 0; r < rounds; ++r) {
      // May equal s.size(), where insert appends and erase removes nothing.
      std::size_t at = Below(s.size() + 1);
      switch (Below(8)) {
        case 0:
          if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
          break;
        case 1:
          if (!s.empty()) s[Below(s.size())] = Byte();
          break;
        case 2:
          s.insert(at, Bytes(6));
          break;
        case 3:
          s.erase(at, Below(8));
          break;
        case 4:
          s.resize(Below(s.size() + 1));
          break;
        case 5:
          if (!s.empty()) {
            std::size_t from = Below(s.size());
            s.insert(at, s.substr(from, Below(16)));
          }
          break;
        case 6:  // a length or count field set to an edge value
          if (s.size() >= 4) {
            static const std::uint32_t edges[] = {0, 1, 2, 5, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
            // The last offset drawn is s.size() - 4, so the four bytes fit: with 10 bytes,
            // Below(7) gives 0 to 6.
            test::Store32(s, Below(s.size() - 3), edges[Below(std::size(edges))]);
          }
          break;
        default:
          if (s.size() >= 2) test::Store16(s, Below(s.size() - 1), static_cast<std::uint16_t>(Below(0x10000)));
          break;
      }
    }
    return s;
  }

  // Mutates a compiled script or archive and, most of the time, makes its
  // header agree again, so the damage reaches the parser behind the checksum.
  std::string MutateFile(std::string s) {
    s = Mutate(std::move(s), 1 + static_cast<int>(Below(4)));
    if (Coin(70)) Reseal(s);
    return s;
  }

  std::string Script() {
    // Forty percent are compiled scripts, an empty one or one with an escaped line, passed through
    // MutateFile. The others compile a random text, or "x" where the compiler refuses it, and stay
    // unharmed.
    return Coin(40) ? MutateFile(CompileOrDie(Coin(50) ? "" : "a\n#qarn:#qarn\nb")) : [&] {
      auto r = Compile(Text());
      return r.ok ? r.value : CompileOrDie("x");
    }();
  }

  std::string GoodScript() {
    // Qualified, because in this class the plain name is the method Script.
    qarn::Script s;
    for (std::size_t n = Below(4); n > 0; --n) {
      std::string text = Bytes(12);
      // A stored line must not hold an LF, or DecodeScript would refuse the file. Other bytes may
      // stay: the lines go straight to EncodeScript, so a leading #qarn needs no escape.
      std::replace(text.begin(), text.end(), '\n', ' ');
      s.lines.push_back({text, true});
    }
    return EncodeScript(s);
  }

  // `whole` percent of the archives hold only good entries and are left unharmed.
  std::string Archive(int whole = 0) {
    std::vector<Entry> entries;
    // Coin(0) is false, so by default the entries come from Name and Script. A good archive can
    // still repeat a name: four entries drawn from ten names all differ with chance 0.9 x 0.8 x
    // 0.7, about half.
    bool good = Coin(whole);
    for (std::size_t n = Below(5); n > 0; --n) {
      if (good)
        entries.push_back({"s" + std::to_string(Below(10)) + ".qb", GoodScript()});
      else
        entries.push_back({Name(), Script()});
    }
    std::string a = EncodeArchive(entries);
    return !good && Coin(50) ? MutateFile(a) : a;
  }

 private:
  std::mt19937 rng_;
};

// The failure messages print start and round; with the same standard library, the same start gives
// the same inputs again.
constexpr std::uint32_t kStarts[] = {1, 0x2545F491, 20240611};

TEST(Fuzz, TextsThatCompileComeBackExactly) {
  for (std::uint32_t start : kStarts) {
    Mutator m(start);
    for (int i = 0; i < 20000; ++i) {
      std::string text = m.Coin(80) ? m.Text() : m.Bytes(40);
      auto compiled = Compile(text);
      if (!compiled.ok) {
        // One more than the LFs is the highest line number a problem can name, counting a last
        // line without LF.
        std::size_t lines = std::count(text.begin(), text.end(), '\n') + 1;
        ASSERT_GE(compiled.problem.line, 1u);
        ASSERT_LE(compiled.problem.line, lines);
        continue;
      }
      auto back = Decompile(compiled.value);
      ASSERT_TRUE(back.ok) << back.problem.message;
      ASSERT_EQ(back.value, text) << "start " << start << " round " << i;
    }
  }
}

TEST(Fuzz, DecompilerAcceptsOnlyFilesItWouldWrite) {
  int accepted = 0;
  for (std::uint32_t start : kStarts) {
    Mutator m(start);
    for (int i = 0; i < 20000; ++i) {
      std::string file = m.Coin(90) ? m.Script() : m.Bytes(64);
      auto text = Decompile(file);
      if (!text.ok) {
        ASSERT_FALSE(text.problem.message.empty());
        ASSERT_EQ(text.problem.message.find('\n'), std::string::npos);
        continue;
      }
      ++accepted;
      auto again = Compile(text.value);
      ASSERT_TRUE(again.ok) << again.problem.message;
      ASSERT_EQ(again.value, file) << "start " << start << " round " << i;
    }
  }
  std::printf("decompiler accepted %d of %d inputs\n", accepted, 20000 * 3);
  // Guards against a mutator that produces little but rejects: the loop above would then pass
  // while comparing almost nothing.
  EXPECT_GT(accepted, 1000);
}

TEST(Fuzz, ArchiveReaderAcceptsOnlyFilesItWouldWrite) {
  int accepted = 0;
  for (std::uint32_t start : kStarts) {
    Mutator m(start);
    for (int i = 0; i < 20000; ++i) {
      std::string file = m.Archive();
      auto entries = DecodeArchive(file);
      if (!entries.ok) continue;
      ++accepted;
      ASSERT_EQ(EncodeArchive(entries.value), file) << "start " << start << " round " << i;
    }
  }
  std::printf("archive reader accepted %d of %d inputs\n", accepted, 20000 * 3);
  EXPECT_GT(accepted, 1000);
}

class FuzzExtract : public test::ScratchDir {};

TEST_F(FuzzExtract, WritesOnlyPlainScriptNamesHere) {
  // Deep enough that a name climbing up would land inside the scratch tree.
  fs::create_directories("a/b/c");
  fs::current_path("a/b/c");
  // What the tree holds before extraction; whatever else turns up was written by the tool.
  const std::set<std::string> frame = {"work", "work/a", "work/a/b", "work/a/b/c", "work/a/b/c/in.prx"};
  int extracted = 0;
  for (std::uint32_t start : kStarts) {
    Mutator m(start);
    for (int i = 0; i < 700; ++i) {
      Put("in.prx", m.Archive(30));
      StringOutput out, err;
      int code = RunTool({"-p", "x", "in.prx"}, ToolStreams{out, err, "\n"});
      ASSERT_TRUE(code == kOk || code == kBadInput) << code << " " << err.text;
      for (const std::string& path : Tree(root_)) {
        if (frame.count(path)) continue;
        ASSERT_EQ(path.rfind("work/a/b/c/", 0), 0u) << "written outside: " << path;
        // The prefix work/a/b/c/ is 11 characters long.
        std::string name = path.substr(11);
        ASSERT_EQ(CheckEntryName(name), "") << "written: " << Printable(name);
        ASSERT_TRUE(fs::is_regular_file(name)) << Printable(name);
        ASSERT_TRUE(DecodeScript(Get(name)).ok) << Printable(name);
        // Extract judges the whole archive before the first save, so a file next to an error code
        // means that order was broken.
        ASSERT_EQ(code, kOk);
        // Removed so that a later refused archive is not blamed for this file.
        fs::remove(name);
        ++extracted;
      }
    }
  }
  // The mutations must leave some archives whole, or the check above proves little.
  std::printf("extracted %d files from %d archives\n", extracted, 700 * 3);
  EXPECT_GT(extracted, 300);
}

}  // namespace
}  // namespace qarn
