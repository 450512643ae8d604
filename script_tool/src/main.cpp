// qarn.exe: the console script tool that Tolvane drives.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Base.h"
#include "script_tool/include/qarn/tool.h"

using namespace tolvane;

namespace {

class FileOutput : public qarn::Output {
 public:
  explicit FileOutput(std::FILE* f) : f_(f) {}
  bool Write(std::string_view bytes) override {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) return false;
    return std::fflush(f_) == 0;
  }

 private:
  std::FILE* f_;
};

}  // namespace

// The wide entry point (linked with -municode): the arguments arrive as the
// UTF-16 the system keeps them in, so any file name reaches qarn exactly,
// on every Windows and whatever the ANSI code page. (A manifest asking for
// the UTF-8 code page would do this only from Windows 10 1903 on; before
// that, names outside the code page would arrive as '?'.) Inside, names are
// UTF-8, and the messages print them so.
int wmain(int argc, wchar_t** argv) {
  // Script text must reach the redirected file byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
  FileOutput out(stdout), err(stderr);
  return qarn::RunTool(args, qarn::ToolStreams{out, err, "\r\n"});
}
