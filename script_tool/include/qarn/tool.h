// The qarn command line: everything the executable does, given its arguments
// and its two output streams.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qarn {

// Exit codes.
enum ExitCode : int {
  kOk = 0,
  kUsageError = 1,   // unknown command or option, missing or surplus argument
  kCannotRead = 2,   // an input file is missing or unreadable
  kBadInput = 3,     // wrong magic, bad checksum, truncated, damaged, compile error, refused name
  kCannotWrite = 4,  // an output file or standard output could not be written
};

class Output {
 public:
  virtual ~Output() = default;
  // Writes all of `bytes`; false when that failed.
  virtual bool Write(std::string_view bytes) = 0;
};

class StringOutput : public Output {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

struct ToolStreams {
  Output& out;      // standard output: data and progress lines
  Output& err;      // standard error: diagnostics
  std::string eol;  // ends the tool's own message lines (not script text)
};

// Runs one command; `args` excludes the program name.
int RunTool(const std::vector<std::string>& args, ToolStreams io);

// The text printed when qarn is started without arguments, with `eol` line ends.
std::string UsageText(const std::string& eol);

}  // namespace qarn
