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

#include "base/Base.h"
#include "script_tool/include/qarn/formats.h"
#include "script_tool/include/qarn/tool.h"

using namespace tolvane;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Paths here are built from UTF-8 (u8path) and read back as UTF-8, so names
// outside the ANSI code page survive the round trip.
fs::path U8(const std::string& utf8) { return fs::u8path(utf8); }

fs::path ExeDir() { return U8(ModuleDirectory()); }

struct Outcome {
  DWORD code = 0xFFFFFFFF;
  std::string out, err;
};

// A child started hidden in `dir` with its output and error on pipes, as the
// window starts it; the command line is UTF-8 and goes to the system as UTF-16.
class Child {
 public:
  Child(const std::string& command_line, const fs::path& dir) : line_(command_line) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    UniqueHandle out_w, err_w, in_r, in_w;
    EXPECT_TRUE(CreatePipe(out_r_.put(), out_w.put(), &sa, 0));
    EXPECT_TRUE(CreatePipe(err_r_.put(), err_w.put(), &sa, 0));
    EXPECT_TRUE(CreatePipe(in_r.put(), in_w.put(), &sa, 0));
    SetHandleInformation(out_r_.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_r_.get(), HANDLE_FLAG_INHERIT, 0);
    in_w.reset();  // nothing is sent to the tool

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = in_r.get();
    si.hStdOutput = out_w.get();
    si.hStdError = err_w.get();
    PROCESS_INFORMATION pi{};
    std::wstring line = Widen(command_line);
    const std::wstring cwd = dir.wstring();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, cwd.c_str(), &si,
                        &pi)) {
      ADD_FAILURE() << "CreateProcess failed (" << GetLastError() << "): " << command_line;
      return;
    }
    process_.reset(pi.hProcess);
    CloseHandle(pi.hThread);
    auto drain = [](HANDLE h, std::string* into) {
      char buf[4096];
      DWORD got = 0;
      while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) into->append(buf, got);
    };
    out_thread_ = std::thread(drain, out_r_.get(), &result_.out);
    err_thread_ = std::thread(drain, err_r_.get(), &result_.err);
  }
  ~Child() { Wait(); }

  HANDLE process() const { return process_.get(); }
  bool Running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
  Outcome Wait() {
    if (process_) {
      EXPECT_EQ(WaitForSingleObject(process_.get(), 60000), WAIT_OBJECT_0) << line_;
      GetExitCodeProcess(process_.get(), &result_.code);
      process_.reset();
    }
    if (out_thread_.joinable()) out_thread_.join();
    if (err_thread_.joinable()) err_thread_.join();
    return result_;
  }

 private:
  std::string line_;
  UniqueHandle process_, out_r_, err_r_;
  std::thread out_thread_, err_thread_;
  Outcome result_;
};

// Starts `command_line` in `dir` and waits for it.
Outcome Start(const std::string& command_line, const fs::path& dir) { return Child(command_line, dir).Wait(); }

class QarnExe : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int counter = 0;
    dir_ = fs::path(tmp) / ("qarn-win-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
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
    std::ofstream f(dir_ / U8(name), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good());
  }
  std::string Get(const std::string& name) {
    std::ifstream f(dir_ / U8(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::set<std::string> Tree(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      names.insert(fs::relative(e.path(), dir).generic_u8string());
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
  EXPECT_EQ(v.err, "qarn: level1.qb: 6 lines, " + std::to_string(kText.size() - 6) + " bytes of text\r\n");
  auto script = qarn::DecodeScript(compiled);
  ASSERT_TRUE(script.ok);
  EXPECT_EQ(Get("out2.txt"), qarn::ListingHeader(script.value, "level1.qb", qarn::StoredChecksum(compiled)) + kText);

  // The tool named by its full path, as the Exe tab allows.
  std::string tool = (ExeDir() / "qarn.exe").u8string();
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
  const struct {
    std::string line;
    DWORD code;
    std::string message;
  } cases[] = {
      {"cmd /c qarn.exe -d nothere.qb   > out.txt", 2, "qarn: nothere.qb: cannot open: no such file\r\n"},
      {"cmd /c qarn.exe -d text.qb -vivu1 > out.txt", 3, "qarn: text.qb: not a compiled script (wrong magic)\r\n"},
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
  EXPECT_EQ(x.out,
            "extracted a.qb (34 bytes)\r\nextracted b.qb (24 bytes)\r\n"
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
  for (const std::string name : {"..\\up.qb", "../up.qb", "sub\\in.qb", "C:up.qb", "x.qb:ads", "CON.qb", "nul.qb",
                                 "COM1.qb", "x.qb.", "..", "qarn.exe"}) {
    SCOPED_TRACE(name);
    Put("evil.prx", qarn::EncodeArchive({{"first.qb", good}, {name, good}}));
    Outcome r = Run("qarn.exe -p x evil.prx");
    EXPECT_EQ(r.code, 3u);
    EXPECT_EQ(r.err.rfind("qarn: evil.prx: entry 2 \"" + name + "\" refused: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Tree(dir_.parent_path()), before_parent);
  }
}

// Names a Windows folder can hold, whatever the ANSI code page: each reaches
// qarn as itself, through cmd as the window runs it and directly, is named so
// in qarn's messages (UTF-8), and touches only its own files. "man" sits
// beside "mān", the pair a best-fit conversion folds together.
TEST_F(QarnExe, AnyFileNameReachesTheToolAsItIs) {
  Put("man.txt", "plain man\n");
  Put("man.qb", "not to be touched");
  const std::string names[] = {
      "m\xC4\x81n",                                        // mān
      "\xE6\x97\xA5\xE6\x9C\xAC",                          // 日本
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Привет
      "\xF0\x9F\x8E\xB2 dice",                             // an emoji, outside the BMP, and a blank
  };
  std::set<std::string> expected = {"qarn.exe", "man.txt", "man.qb"};
  std::string pack_args;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string text = "say " + name + "\r\n";
    Put(name + ".txt", text);
    Outcome c = Run("cmd /d /c \"\"qarn.exe\" -c \"" + name + ".txt\"\"");
    ASSERT_EQ(c.code, 0u) << c.out << c.err;
    EXPECT_EQ(c.out.rfind("compiling " + name + ".txt\r\n", 0), 0u) << c.out;
    EXPECT_NE(c.out.find("\r\nwrote " + name + ".qb ("), std::string::npos) << c.out;
    EXPECT_EQ(Get(name + ".qb"), qarn::Compile(text).value);

    Outcome d = Run("cmd /d /c \"\"qarn.exe\" -d \"" + name + ".qb\" \" \" > \"" + name + " out.txt\"\"");
    EXPECT_EQ(d.code, 0u) << d.out << d.err;
    EXPECT_EQ(Get(name + " out.txt"), text);

    // Started directly, the listing names the file in its header and on standard error.
    Outcome v = Run("qarn.exe -d \"" + name + ".qb\" -vivu1");
    EXPECT_EQ(v.code, 0u) << v.err;
    EXPECT_EQ(v.out.rfind("#qarn listing of " + name + ".qb: ", 0), 0u) << v.out;
    EXPECT_EQ(v.err, "qarn: " + name + ".qb: 1 line, " + std::to_string(text.size()) + " bytes of text\r\n");

    Outcome m = Run("qarn.exe -d \"" + name + " missing.qb\"");
    EXPECT_EQ(m.code, 2u);
    EXPECT_EQ(m.err, "qarn: " + name + " missing.qb: cannot open: no such file\r\n");

    expected.insert({name + ".txt", name + ".qb", name + " out.txt"});
    pack_args += " \"" + name + ".qb\"";
  }
  EXPECT_EQ(Get("man.qb"), "not to be touched");
  EXPECT_EQ(Tree(dir_), expected);

  // An archive keeps the names (UTF-8) and gives the same files back elsewhere.
  const std::string archive = "\xE6\x97\xA5\xE6\x9C\xAC.prx";
  Outcome p = Run("qarn.exe -p c \"" + archive + "\"" + pack_args);
  ASSERT_EQ(p.code, 0u) << p.err;
  fs::create_directory(dir_ / "out");
  Outcome x = Start("\"" + (dir_ / "qarn.exe").u8string() + "\" -p x ..\\" + archive, dir_ / "out");
  ASSERT_EQ(x.code, 0u) << x.err;
  EXPECT_NE(x.out.find("\r\nextracted \xE6\x97\xA5\xE6\x9C\xAC.qb ("), std::string::npos) << x.out;
  std::set<std::string> extracted;
  for (const std::string& name : names) {
    extracted.insert(name + ".qb");
    EXPECT_EQ(Get("out/" + name + ".qb"), Get(name + ".qb")) << name;
  }
  EXPECT_EQ(Tree(dir_ / "out"), extracted);
}

// The temporary file is marked for deletion while qarn writes it, so a qarn
// ended mid-write (TerminateProcess, as the kill button and Stop end it)
// leaves no ".qarn-*.tmp" and the old compiled script as it was.
TEST_F(QarnExe, EndedMidWriteLeavesNoTemporaryFile) {
  // One long line: 192 MiB to write take Wine here about 0.2 s, long enough
  // to see the temporary file and end qarn while it writes.
  Put("big.txt", std::string(192u << 20, 'x'));
  Put("big.qb", "old");
  const std::wstring pattern = (dir_ / ".qarn-*.tmp").wstring();
  auto temporary_exists = [&] {
    WIN32_FIND_DATAW found;
    UniqueFind find(FindFirstFileW(pattern.c_str(), &found));
    return static_cast<bool>(find);
  };

  Child qarn("qarn.exe -c big.txt", dir_);
  bool seen = false;
  while (!(seen = temporary_exists()) && qarn.Running()) Sleep(0);
  ASSERT_TRUE(seen) << "qarn ended before its temporary file was seen; make big.txt larger";
  ASSERT_TRUE(TerminateProcess(qarn.process(), 9));
  EXPECT_EQ(qarn.Wait().code, 9u) << "qarn finished before it was ended";

  // An ended process's handles close a moment after its end is signalled
  // (under a loaded machine Wine took more than the test's next step), and
  // with them goes the file deleted on close.
  for (int i = 0; i < 200 && temporary_exists(); ++i) Sleep(10);
  EXPECT_FALSE(temporary_exists());
  EXPECT_EQ(Get("big.qb"), "old");
  EXPECT_EQ(Tree(dir_), (std::set<std::string>{"qarn.exe", "big.txt", "big.qb"}));
}

}  // namespace
