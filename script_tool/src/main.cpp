// qarn.exe: the console script tool that Tolvane drives.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qarn/tool.h"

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

int main(int argc, char** argv) {
  // Script text must reach the redirected file byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args(argv + 1, argv + argc);
  FileOutput out(stdout), err(stderr);
  return qarn::RunTool(args, qarn::ToolStreams{out, err, "\r\n"});
}
