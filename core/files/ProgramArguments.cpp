#include "core/files/ProgramArguments.h"

#include <cstddef>

namespace tolvane {

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// A Tolvane.exe started from Explorer with several files dropped on it gets
// one argument per file: a box naming hundreds of them would not fit the
// screen, so it names the first 10 (the batch summary's rule, in small).
constexpr std::size_t kNamedIgnored = 10;

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
  std::vector<std::string> args;
  const std::size_t size = CommandLine.size();
  std::size_t at = 0;

  std::string program;
  for (bool quoted = false; at < size && (quoted || !IsBlank(CommandLine[at])); ++at) {
    if (CommandLine[at] == '"')
      quoted = !quoted;
    else
      program += CommandLine[at];
  }
  // Added even when empty, so entry 0 is the program and ReadProgramArguments can count from entry
  // 1.
  args.push_back(program);

  for (;;) {
    while (at < size && IsBlank(CommandLine[at])) ++at;
    if (at >= size) break;
    std::string arg;
    bool quoted = false;
    while (at < size && (quoted || !IsBlank(CommandLine[at]))) {
      // The whole run is counted before anything is added, because its meaning depends on whether
      // a quote follows.
      std::size_t backslashes = 0;
      while (at < size && CommandLine[at] == '\\') ++backslashes, ++at;
      if (at < size && CommandLine[at] == '"') {
        arg.append(backslashes / 2, '\\');
        // An odd run escapes the quote: three backslashes and a quote give one backslash and a
        // literal quote.
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && at + 1 < size && CommandLine[at + 1] == '"') {
          arg += '"';
          // Passes the first quote of the pair; the step below passes the second. The quoted part
          // stays open.
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        arg.append(backslashes, '\\');
        // After a run of backslashes the text may have ended or a blank may close the argument;
        // both are left to the loop's condition.
        if (at < size && (quoted || !IsBlank(CommandLine[at]))) arg += CommandLine[at++];
      }
    }
    // An empty quoted pair still counts as an argument.
    args.push_back(arg);
  }
  return args;
}

ProgramArguments ReadProgramArguments(const std::string& CommandLine) {
  std::vector<std::string> args = SplitCommandLine(CommandLine);
  ProgramArguments read;
  if (args.size() > 1) read.OpenPath = args[1];
  if (args.size() > 2) read.Ignored.assign(args.begin() + 2, args.end());
  return read;
}

std::string IgnoredArgumentsText(const std::vector<std::string>& Ignored) {
  std::string text = "Tolvane opens one folder or file; ignored:";
  const std::size_t named = Ignored.size() < kNamedIgnored ? Ignored.size() : kNamedIgnored;
  for (std::size_t i = 0; i < named; ++i) {
    const std::string& arg = Ignored[i];
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    text += quote ? " \"" + arg + "\"" : " " + arg;
  }
  // With 12 ignored arguments, 10 are named and " and 2 more" follows.
  if (Ignored.size() > named) text += " and " + std::to_string(Ignored.size() - named) + " more";
  return text;
}

}  // namespace tolvane
