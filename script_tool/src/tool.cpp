#include "script_tool/include/qarn/tool.h"

#include <set>

#include "script_tool/include/qarn/files.h"
#include "script_tool/include/qarn/formats.h"

namespace qarn {
namespace {

constexpr char kHelpHint[] = " (run qarn without arguments for help)";

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Folds ASCII letters only and leaves other bytes, such as those of UTF-8 characters, unchanged,
// whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Count(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

class Session {
 public:
  explicit Session(ToolStreams io) : io_(io) {}

  int Run(const std::vector<std::string>& args);

 private:
  int Decompile(const std::vector<std::string>& args);
  int Compile(const std::vector<std::string>& args);
  int Extract(const std::string& archive, bool list_only);
  int Create(const std::string& archive, const std::vector<std::string>& files);

  // One line of progress on standard output.
  bool Say(const std::string& line) { return io_.out.Write(line + io_.eol) || WriteFailed(); }
  bool WriteFailed() {
    if (!out_failed_) io_.err.Write("qarn: cannot write to standard output" + io_.eol);
    out_failed_ = true;
    return false;
  }
  int Fail(int code, const std::string& line) {
    io_.err.Write("qarn: " + line + io_.eol);
    return code;
  }
  int Usage(const std::string& problem) { return Fail(kUsageError, problem + kHelpHint); }
  // Reads `path` or reports why not.
  bool Read(const std::string& path, Bytes& data, int& code) {
    std::string why;
    if (ReadWholeFile(path, data, why)) return true;
    code = Fail(kCannotRead, Printable(path, 200) + ": " + why);
    return false;
  }
  int Done() { return out_failed_ ? kCannotWrite : kOk; }
  // The names of a list file (@LIST): one a line, UTF-8 (a byte order mark
  // skipped), LF or CR LF; blank lines are skipped. A command line holds at
  // most 32,767 characters, some 500 long names; a list holds any number.
  bool ReadList(const std::string& list, std::vector<std::string>& files, int& code) {
    Bytes text;
    if (!Read(list, text, code)) return false;
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string name = text.substr(at, end - at);
      if (!name.empty() && name.back() == '\r') name.pop_back();
      if (!IsBlank(name)) files.push_back(std::move(name));
      at = end + 1;
    }
    return true;
  }

  ToolStreams io_;
  bool out_failed_ = false;
};

int Session::Run(const std::vector<std::string>& args) {
  bool all_blank = true;
  for (const auto& a : args) all_blank = all_blank && IsBlank(a);
  if (all_blank || args[0] == "-h" || args[0] == "--help" || args[0] == "/?") {
    if (!io_.out.Write(UsageText(io_.eol))) WriteFailed();
    return Done();
  }
  const std::string& command = args[0];
  if (command == "-d") return Decompile(args);
  if (command == "-c") return Compile(args);
  if (command == "-p") {
    if (args.size() < 2 || IsBlank(args[1])) return Usage("-p needs an action: x (extract), l (list) or c (create)");
    const std::string& action = args[1];
    if (action != "x" && action != "l" && action != "c")
      return Usage("unknown action \"" + Printable(action) + "\" for -p (x, l or c)");
    if (args.size() < 3 || IsBlank(args[2])) return Usage("-p " + action + " needs the name of an archive");
    if (action == "c") {
      std::vector<std::string> files;
      for (std::size_t i = 3; i < args.size(); ++i) {
        if (IsBlank(args[i])) continue;
        if (args[i][0] != '@') {
          files.push_back(args[i]);
          continue;
        }
        int code = kOk;
        if (!ReadList(args[i].substr(1), files, code)) return code;
      }
      if (files.empty()) return Usage("-p c needs the compiled scripts to put in the archive");
      return Create(args[2], files);
    }
    for (std::size_t i = 3; i < args.size(); ++i)
      if (!IsBlank(args[i])) return Usage("unexpected argument \"" + Printable(args[i]) + "\"");
    return Extract(args[2], action == "l");
  }
  return Usage("unknown command \"" + Printable(command) + "\"");
}

int Session::Decompile(const std::vector<std::string>& args) {
  if (args.size() < 2 || IsBlank(args[1])) return Usage("-d needs the name of a compiled script");
  const std::string& name = args[1];
  bool listing = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (IsBlank(args[i])) continue;  // the window passes a lone blank for "no option"
    if (args[i] == "-vivu1")
      listing = true;
    else
      return Usage("unknown option \"" + Printable(args[i]) + "\" for -d (the option is -vivu1)");
  }
  Bytes file;
  int code = kOk;
  if (!Read(name, file, code)) return code;
  auto script = DecodeScript(file);
  if (!script.ok) return Fail(kBadInput, Printable(name, 200) + ": " + script.problem.message);
  Bytes text = FormatText(script.value);
  if (listing) {
    // The header goes in front of the text on standard output, while the counts go to standard
    // error, so a redirected listing holds nothing but header and text.
    text.insert(0, ListingHeader(script.value, BaseName(name), StoredChecksum(file)));
    io_.err.Write("qarn: " + Printable(name, 200) + ": " + Count(script.value.lines.size(), "line") + ", " +
                  Count(script.value.TextSize(), "byte") + " of text" + io_.eol);
  }
  if (!io_.out.Write(text)) WriteFailed();
  return Done();
}

int Session::Compile(const std::vector<std::string>& args) {
  if (args.size() < 2 || IsBlank(args[1])) return Usage("-c needs the name of a text script");
  for (std::size_t i = 2; i < args.size(); ++i)
    if (!IsBlank(args[i])) return Usage("unexpected argument \"" + Printable(args[i]) + "\"");
  const std::string& name = args[1];
  const std::string shown = Printable(name, 200);
  std::string target = name;
  // The size test comes first because target.size() - 4 would wrap round for a shorter name. Case
  // is ignored in the ending but kept in the rest: Intro.TXT becomes Intro.qb, while intro.dat
  // becomes intro.dat.qb.
  if (Lower(target).size() >= 4 && Lower(target).compare(target.size() - 4, 4, ".txt") == 0)
    target.resize(target.size() - 4);
  target += ".qb";

  // If even this first line cannot be written, the run stops before anything is read or saved.
  // Later calls of Say do not stop the work; Done reports their failure.
  if (!Say("compiling " + shown)) return Done();
  Bytes text;
  int code = kOk;
  if (!Read(name, text, code)) return code;
  // The parse supplies the line number for an error message and the counts for the progress line;
  // the bytes to save come from qarn::Compile below.
  auto script = ParseText(text);
  if (!script.ok)
    return Fail(kBadInput, shown + ":" + std::to_string(script.problem.line) + ": " + script.problem.message);
  // Qualified, because inside the class the plain name finds the member Compile, which takes the
  // argument list.
  auto compiled = qarn::Compile(text);
  if (!compiled.ok) return Fail(kBadInput, shown + ": " + compiled.problem.message);
  Say("  " + Count(script.value.lines.size(), "line") + ", " + Count(script.value.TextSize(), "byte") + " of text");
  std::string why;
  if (!SaveFile(target, compiled.value, why)) return Fail(kCannotWrite, Printable(target, 200) + ": " + why);
  Say("wrote " + Printable(target, 200) + " (" + Count(compiled.value.size(), "byte") + ")");
  return Done();
}

int Session::Extract(const std::string& archive, bool list_only) {
  const std::string shown = Printable(archive, 200);
  Bytes file;
  int code = kOk;
  if (!Read(archive, file, code)) return code;
  auto entries = DecodeArchive(file);
  if (!entries.ok) return Fail(kBadInput, shown + ": " + entries.problem.message);

  // Every entry is judged before the first file is written.
  std::set<std::string> seen;
  std::vector<std::size_t> lines;
  for (std::size_t i = 0; i < entries.value.size(); ++i) {
    const Entry& e = entries.value[i];
    std::string which = shown + ": entry " + std::to_string(i + 1) + " \"" + Printable(e.name) + "\"";
    std::string why = CheckEntryName(e.name);
    if (!why.empty()) return Fail(kBadInput, which + " refused: " + why);
    // Names are compared in lower case because Windows file names normally ignore case: A.qb and
    // a.qb would land in one file, the second over the first.
    if (!seen.insert(Lower(e.name)).second)
      return Fail(kBadInput, which + " refused: an earlier entry has the same name");
    auto script = DecodeScript(e.data);
    if (!script.ok) return Fail(kBadInput, which + ": " + script.problem.message);
    lines.push_back(script.value.lines.size());
  }
  if (list_only) {
    if (!Say(shown + ": " + Count(entries.value.size(), "script"))) return Done();
    // From here on names are printed without Printable, since CheckEntryName has already refused
    // those with control characters.
    for (std::size_t i = 0; i < entries.value.size(); ++i)
      Say("  " + entries.value[i].name + "  " + Count(entries.value[i].data.size(), "byte") + ", " +
          Count(lines[i], "line"));
    return Done();
  }
  // The names have no directory part by now, so the files land in the current directory. If a save
  // fails, the files written before it stay.
  for (const Entry& e : entries.value) {
    std::string why;
    if (!SaveFile(e.name, e.data, why)) return Fail(kCannotWrite, e.name + ": " + why);
    Say("extracted " + e.name + " (" + Count(e.data.size(), "byte") + ")");
  }
  Say(Count(entries.value.size(), "script") + " extracted from " + shown);
  return Done();
}

// Applies the checks of Extract to names and scripts before it saves, so an archive made here is
// not refused there for a bad or repeated name. The archive is written after the last input has
// passed.
int Session::Create(const std::string& archive, const std::vector<std::string>& files) {
  std::vector<Entry> entries;
  std::set<std::string> seen;
  for (const std::string& path : files) {
    const std::string shown = Printable(path, 200);
    Entry e;
    int code = kOk;
    if (!Read(path, e.data, code)) return code;
    auto script = DecodeScript(e.data);
    if (!script.ok) return Fail(kBadInput, shown + ": " + script.problem.message);
    // Two inputs from different directories can end up with one entry name, which the set below
    // refuses.
    e.name = BaseName(path);
    std::string why = CheckEntryName(e.name);
    if (!why.empty()) return Fail(kBadInput, shown + ": cannot be stored as \"" + Printable(e.name) + "\": " + why);
    if (!seen.insert(Lower(e.name)).second)
      return Fail(kBadInput, shown + ": the archive already holds a script named \"" + Printable(e.name) + "\"");
    entries.push_back(std::move(e));
  }
  Bytes file = EncodeArchive(entries);
  std::string why;
  if (!SaveFile(archive, file, why)) return Fail(kCannotWrite, Printable(archive, 200) + ": " + why);
  for (const Entry& e : entries) Say("added " + e.name + " (" + Count(e.data.size(), "byte") + ")");
  Say("wrote " + Printable(archive, 200) + " (" + Count(entries.size(), "script") + ", " + Count(file.size(), "byte") +
      ")");
  return Done();
}

}  // namespace

std::string UsageText(const std::string& eol) {
  const char* const lines[] = {
      "qarn 1.0 - compiles, decompiles and unpacks game scripts",
      "usage:",
      "  qarn -d NAME.qb [-vivu1]      decompile NAME.qb to standard output;",
      "                                -vivu1 puts a listing header line first",
      "  qarn -c NAME.txt              compile the text script NAME.txt into NAME.qb",
      "  qarn -p x ARCHIVE             extract the scripts of ARCHIVE here",
      "  qarn -p l ARCHIVE             list the scripts of ARCHIVE",
      "  qarn -p c ARCHIVE FILE.qb...  make ARCHIVE from compiled scripts",
      "  qarn -p c ARCHIVE @LIST       the same, the names read from the file LIST",
      "                                (UTF-8, one a line)",
  };
  std::string text;
  for (const char* l : lines) text += std::string(l) + eol;
  return text;
}

int RunTool(const std::vector<std::string>& args, ToolStreams io) { return Session(io).Run(args); }

}  // namespace qarn
