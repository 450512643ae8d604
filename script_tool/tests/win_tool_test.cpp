// qarn.exe run for real: started with CreateProcess from this program's own
// directory, and through cmd.exe /c with the command lines the window builds.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "qarn/formats.h"
#include "qarn/tool.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { Reset(); return &h_; }
  void Reset() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

fs::path ExeDir() {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  return fs::path(std::string(buf, n)).parent_path();
}

struct Outcome {
  DWORD code = 0xFFFFFFFF;
  std::string out, err;
};

// Starts `command_line` hidden in `dir` with its output and error on pipes, as
// the window does, and waits for it.
Outcome Start(const std::string& command_line, const fs::path& dir) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Handle out_r, out_w, err_r, err_w, in_r, in_w;
  EXPECT_TRUE(CreatePipe(out_r.out(), out_w.out(), &sa, 0));
  EXPECT_TRUE(CreatePipe(err_r.out(), err_w.out(), &sa, 0));
  EXPECT_TRUE(CreatePipe(in_r.out(), in_w.out(), &sa, 0));
  SetHandleInformation(out_r.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_r.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(in_w.get(), HANDLE_FLAG_INHERIT, 0);
  in_w.Reset();  // nothing is sent to the tool

  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = in_r.get();
  si.hStdOutput = out_w.get();
  si.hStdError = err_w.get();
  PROCESS_INFORMATION pi{};
  std::string line = command_line;
  std::string cwd = dir.string();
  Outcome r;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      cwd.c_str(), &si, &pi)) {
    ADD_FAILURE() << "CreateProcess failed (" << GetLastError() << "): " << command_line;
    return r;
  }
  Handle process(pi.hProcess), thread(pi.hThread);
  out_w.Reset();
  err_w.Reset();
  in_r.Reset();
  auto drain = [](HANDLE h, std::string* into) {
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) into->append(buf, got);
  };
  std::thread a(drain, out_r.get(), &r.out), b(drain, err_r.get(), &r.err);
  EXPECT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0) << command_line;
  a.join();
  b.join();
  GetExitCodeProcess(process.get(), &r.code);
  return r;
}

class QarnExe : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    static int counter = 0;
    dir_ = fs::path(tmp) / ("qarn-win-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    dir_ /= "work";
    // Like the demo folder: the tool sits in the directory it works in.
    fs::copy_file(ExeDir() / "qarn.exe", dir_ / "qarn.exe");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_.parent_path(), ec);
  }

  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream f(dir_ / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good());
  }
  std::string Get(const std::string& name) {
    std::ifstream f(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::set<std::string> Tree(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      names.insert(fs::relative(e.path(), dir).generic_string());
    return names;
  }
  Outcome Run(const std::string& command_line) { return Start(command_line, dir_); }

  fs::path dir_;
};

const std::string kText = "say \"hi\"\r\nwait 3\n\n\0\x01\xff bytes\r\r\n#qarn:#qarn kept\nlast"s;

TEST_F(QarnExe, StartsWithoutArgumentsAndPrintsUsage) {
  // A bare name: CreateProcess finds qarn.exe beside this program.
  Outcome r = Start("qarn.exe", dir_);
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.out, qarn::UsageText("\r\n"));
  EXPECT_EQ(r.err, "");
}

TEST_F(QarnExe, CompileAndDecompileThroughCmdAsTheWindowDoes) {
  Put("level1.txt", kText);
  Outcome c = Run("cmd /c qarn.exe -c level1.txt");
  ASSERT_EQ(c.code, 0u) << c.err;
  EXPECT_EQ(c.out.rfind("compiling level1.txt\r\n  6 lines, ", 0), 0u) << c.out;
  EXPECT_NE(c.out.find("\r\nwrote level1.qb ("), std::string::npos) << c.out;
  const std::string compiled = Get("level1.qb");
  EXPECT_EQ(compiled, qarn::Compile(kText).value);

  // The option " " leaves three blanks before the redirection.
  Outcome d = Run("cmd /c qarn.exe -d level1.qb   > out1.txt");
  EXPECT_EQ(d.code, 0u);
  EXPECT_EQ(d.out + d.err, "");
  EXPECT_EQ(Get("out1.txt"), kText) << "line ends or bytes changed on the way";

  Outcome v = Run("cmd /c qarn.exe -d level1.qb -vivu1 > out2.txt");
  EXPECT_EQ(v.code, 0u);
  EXPECT_EQ(v.out, "");
  EXPECT_EQ(v.err, "qarn: level1.qb: 6 lines, " + std::to_string(kText.size() - 6) +
                       " bytes of text\r\n");
  auto script = qarn::DecodeScript(compiled);
  ASSERT_TRUE(script.ok);
  EXPECT_EQ(Get("out2.txt"),
            qarn::ListingHeader(script.value, "level1.qb", qarn::StoredChecksum(compiled)) + kText);

  // The tool named by its full path, as the Exe tab allows.
  std::string tool = (ExeDir() / "qarn.exe").string();
  Outcome p = Run("cmd /c " + tool + " -d level1.qb   > out3.txt");
  EXPECT_EQ(p.code, 0u) << p.out << p.err;
  EXPECT_EQ(Get("out3.txt"), kText);
}

TEST_F(QarnExe, QuotedNamesWithBlanks) {
  Put("my level.txt", kText);
  Outcome c = Run("cmd /d /c \"\"qarn.exe\" -c \"my level.txt\"\"");
  ASSERT_EQ(c.code, 0u) << c.out << c.err;
  Outcome d = Run("cmd /d /c \"\"qarn.exe\" -d \"my level.qb\" \" \" > \"my level out.txt\"\"");
  EXPECT_EQ(d.code, 0u) << d.out << d.err;
  EXPECT_EQ(Get("my level out.txt"), kText);
  Outcome v = Run("cmd /d /c \"\"qarn.exe\" -d \"my level.qb\" \"-vivu1\" > \"my level v.txt\"\"");
  EXPECT_EQ(v.code, 0u) << v.out << v.err;
  EXPECT_EQ(Get("my level v.txt").rfind("#qarn listing of my level.qb: ", 0), 0u);
}

TEST_F(QarnExe, ErrorsReachTheLogThroughCmd) {
  Put("bad.txt", "fine\r\n#qarn go\r\n");
  Put("text.qb", "not compiled\r\n");
  const struct { std::string line; DWORD code; std::string message; } cases[] = {
      {"cmd /c qarn.exe -d nothere.qb   > out.txt", 2,
       "qarn: nothere.qb: cannot open: no such file\r\n"},
      {"cmd /c qarn.exe -d text.qb -vivu1 > out.txt", 3,
       "qarn: text.qb: not a compiled script (wrong magic)\r\n"},
      {"cmd /c qarn.exe -c bad.txt", 3,
       "qarn: bad.txt:2: unknown directive \"#qarn\" (a line of text that begins with #qarn is "
       "written as #qarn:#qarn...)\r\n"},
      {"cmd /c qarn.exe -c nothere.txt", 2, "qarn: nothere.txt: cannot open: no such file\r\n"},
      {"qarn.exe -d CON", 2, "qarn: CON: cannot read: a device, not a file\r\n"},
      {"qarn.exe -d nul.qb -vivu1", 2, "qarn: nul.qb: cannot read: a device, not a file\r\n"},
      {"cmd /c qarn.exe -c COM1.txt", 2, "qarn: COM1.txt: cannot read: a device, not a file\r\n"},
      {"qarn.exe -p x aux.prx", 2, "qarn: aux.prx: cannot read: a device, not a file\r\n"},
      // No globbing of arguments: the name is taken as it is.
      {"qarn.exe -d *.qb", 2, "qarn: *.qb: cannot open: no such file\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Outcome r = Run(c.line);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.message);
  }
  EXPECT_FALSE(fs::exists(dir_ / "bad.qb"));
  // cmd itself creates the redirection target before the tool runs; it stays empty.
  EXPECT_EQ(Get("out.txt"), "");
}

TEST_F(QarnExe, UnpacksAnArchiveItMade) {
  Put("a.txt", "alpha\n");
  Put("b.txt", "");
  ASSERT_EQ(Run("qarn.exe -c a.txt").code, 0u);
  ASSERT_EQ(Run("qarn.exe -c b.txt").code, 0u);
  Outcome c = Run("qarn.exe -p c qb_scripts.prx a.qb b.qb");
  ASSERT_EQ(c.code, 0u) << c.err;
  fs::create_directory(dir_ / "out");
  fs::copy_file(dir_ / "qb_scripts.prx", dir_ / "out" / "qb_scripts.prx");
  Outcome x = Start("qarn.exe -p x qb_scripts.prx", dir_ / "out");
  ASSERT_EQ(x.code, 0u) << x.err;
  EXPECT_EQ(x.out, "extracted a.qb (34 bytes)\r\nextracted b.qb (24 bytes)\r\n"
                   "2 scripts extracted from qb_scripts.prx\r\n");
  EXPECT_EQ(Get("out/a.qb"), Get("a.qb"));
  EXPECT_EQ(Tree(dir_ / "out"), (std::set<std::string>{"a.qb", "b.qb", "qb_scripts.prx"}));

  // An empty archive field leaves the trailing blank and no name.
  Outcome e = Run("qarn.exe -p x ");
  EXPECT_EQ(e.code, 1u);
  EXPECT_EQ(e.err, "qarn: -p x needs the name of an archive (run qarn without arguments for help)\r\n");
}

TEST_F(QarnExe, UnpackRefusesNamesThatLeaveTheDirectory) {
  const std::string good = qarn::Compile("x\n").value;
  fs::create_directory(dir_ / "sub");
  Put("evil.prx", "");
  const auto before_parent = Tree(dir_.parent_path());
  for (const std::string name : {"..\\up.qb", "../up.qb", "sub\\in.qb", "C:up.qb", "x.qb:ads",
                                 "CON.qb", "nul.qb", "COM1.qb", "x.qb.", "..", "qarn.exe"}) {
    SCOPED_TRACE(name);
    Put("evil.prx", qarn::EncodeArchive({{"first.qb", good}, {name, good}}));
    Outcome r = Run("qarn.exe -p x evil.prx");
    EXPECT_EQ(r.code, 3u);
    EXPECT_EQ(r.err.rfind("qarn: evil.prx: entry 2 \"" + name + "\" refused: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Tree(dir_.parent_path()), before_parent);
  }
}

}  // namespace
