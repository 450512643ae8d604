// The job runner without a window: real tools (qarn.exe, the hanging
// stand-in as qarn.exe, form_test_child) in a fresh folder, driven by a
// plain message loop, and a listener that records what it is told.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/Base.h"
#include "core/jobs/JobRules.h"
#include "runner/JobRunner.h"

namespace tolvane {

namespace {


std::string ExeDir() { return ModuleDirectory(); }

// The jobs' tool: the one each test puts in its folder, named with the
// folder (a bare name finds the build's own qarn.exe beside this program).
const char kTool[] = ".\\qarn.exe";

// Pumps the thread's messages as a program's loop does until Done() holds
// or TimeoutMs passes; whether Done() held.
bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 20000) {
  const DWORD start = GetTickCount();
  while (!Done()) {
    if (GetTickCount() - start > TimeoutMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}
void PumpFor(DWORD Ms) {
  const DWORD start = GetTickCount();
  PumpUntil([&] { return GetTickCount() - start >= Ms; }, Ms + 1000);
}

std::string ReadBytes(const std::string& Path) {
  const UniqueHandle file(CreateFileW(Widen(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
  const UniqueHandle file(CreateFileW(Widen(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  ASSERT_TRUE(file && WriteFile(file.get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr));
}

// The processes whose parent is Parent (only those of program Exe, when given).
std::vector<DWORD> ChildrenOf(DWORD Parent, const char* Exe = nullptr) {
  std::vector<DWORD> found;
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
    if (entry.th32ParentProcessID == Parent && (!Exe || Narrow(entry.szExeFile) == Exe))
      found.push_back(entry.th32ProcessID);
  return found;
}

// A fresh folder as the current one, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    static int serial = 0;
    path_ =
        CurrentDirectory() + "\\runner-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    CreateDirectoryW(Widen(path_).c_str(), nullptr);
    previous_ = CurrentDirectory();
    SetCurrentDirectoryW(Widen(path_).c_str());
  }
  ~ScratchFolder() {
    SetCurrentDirectoryW(Widen(previous_).c_str());
    RemoveTree(Widen(path_));
  }
  std::string File(const std::string& Name) const { return path_ + "\\" + Name; }
  // Names in the folder, but the tools the test put there.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    const UniqueFind find(FindFirstFileW(Widen(File("*")).c_str(), &data));
    if (find) do {
        const std::string name = Narrow(data.cFileName);
        if (name != "." && name != ".." && name != "qarn.exe") names.push_back(name);
      } while (FindNextFileW(find.get(), &data));
    return names;
  }

 private:
  static void RemoveTree(const std::wstring& Folder) {
    WIN32_FIND_DATAW data;
    const UniqueFind find(FindFirstFileW((Folder + L"\\*").c_str(), &data));
    if (find) do {
        const std::wstring name = data.cFileName, path = Folder + L"\\" + name;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteFileW(path.c_str());
      } while (FindNextFileW(find.get(), &data));
    RemoveDirectoryW(Folder.c_str());
  }
  std::string path_;
  std::string previous_;
};

// What the runner told, one line an event, and the answers it gets.
class Recorder : public JobRunnerListener {
 public:
  JobRunner* Runner = nullptr;
  std::vector<std::string> Told;
  std::string Output;
  bool Answer = true;         // to the replace question
  ReplaceAnswer TextAnswer = ReplaceAnswer::Replace;  // to a Decompile's text question
  TextReplace TextAsked;      // the last such question
  std::string ExistingWhenAsked, DecompiledWhenAsked;  // what its files held then
  std::optional<ReplaceAnswer> TextsAnswer;            // to a batch's end question; none: Answer
  std::vector<std::string> TextsAsked;                 // its files: "a.txt from a.qb, mine\r\n", in the order given
  bool TrustAnswer = false;   // to the question before a tool of the folder runs
  bool Interruptible = true;  // MayInterrupt
  bool AskedInsideTick = false;
  std::size_t MostRunning = 0;  // the most jobs running at once
  std::size_t Apart = 0;        // jobs started beside others

  void JobStarted(JobId Id, const JobStart& Start) override {
    MostRunning = std::max(MostRunning, Runner->Running());
    Apart += Start.Apart ? 1 : 0;
    Told.push_back("started " + std::to_string(Id) + (Start.Line.empty() ? "" : " [" + Untimed(Start.Line) + "]") +
                   Start.Status);
  }
  // A flood's first megabyte is enough for any test.
  void JobOutput(JobId, const std::string& Bytes) override {
    if (Output.size() < (1u << 20)) Output += Bytes;
  }
  void JobEnded(JobId Id, const JobOutcome& Outcome) override {
    Told.push_back("ended " + std::to_string(Id) + " [" + Untimed(Outcome.Line) + "]" + Outcome.Status);
  }
  void JobStillRunning(JobId Id, const std::string& Status) override {
    Told.push_back("still " + std::to_string(Id) + Status);
  }
  bool ReplaceAllowed(JobId Id, const std::string& Question) override {
    AskedInsideTick = AskedInsideTick || Runner->Ticking();
    Told.push_back("asked " + std::to_string(Id) + " " + Question);
    return Answer;
  }
  bool FolderToolAllowed(const std::string& Question) override {
    AskedInsideTick = AskedInsideTick || Runner->Ticking();
    Told.push_back("trust? " + Question);
    return TrustAnswer;
  }
  ReplaceAnswer TextReplaceAnswer(JobId Id, const TextReplace& Ask) override {
    AskedInsideTick = AskedInsideTick || Runner->Ticking();
    Told.push_back("asked " + std::to_string(Id) + " " + Ask.Question);
    TextAsked = Ask;
    ExistingWhenAsked = ReadBytes(Ask.Existing);
    DecompiledWhenAsked = ReadBytes(Ask.Decompiled);
    return TextAnswer;
  }
  ReplaceAnswer TextsReplaceAnswer(const TextsReplace& Ask) override {
    AskedInsideTick = AskedInsideTick || Runner->Ticking();
    Told.push_back("asked 0 " + Ask.Question);
    for (const TextReplace& text : Ask.Texts)
      TextsAsked.push_back(text.ExistingName + " from " + text.SourceName + ", " + ReadBytes(text.Existing) +
                           (ReadBytes(text.Decompiled).empty() ? "" : " and its text"));
    return TextsAnswer.value_or(Answer ? ReplaceAnswer::Replace : ReplaceAnswer::Keep);
  }
  void JobRefused(const std::string& Text) override { Told.push_back("refused " + Text); }
  void RunnerLine(const std::string& Line, const std::string& Status) override {
    Told.push_back("line [" + Untimed(Line) + "]" + Status);
  }
  void BatchProgress(const BatchQueue& Batch) override { Told.push_back("batch" + Batch.StatusText()); }
  void BatchEnded(const BatchQueue& Batch, const std::string& Summary) override {
    Told.push_back("batch ended [" + Untimed(Summary) + "]" + Batch.FinalStatusText());
  }
  bool MayInterrupt() override { return Interruptible; }
  void JobInputEnded(JobId Id) override { Told.push_back("input ended " + std::to_string(Id)); }

  // A red line without its leading time of day.
  static std::string Untimed(const std::string& Line) {
    return std::regex_replace(Line, std::regex(R"(^\S*\d{1,2}.\d{2}.\d{2}\S*( [AaPp]\.?[Mm]\.?)? )"), "");
  }
};

class JobRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listener_.Runner = &runner_;
    ASSERT_TRUE(runner_.Open());
  }
  void TearDown() override {
    runner_.Close();
    for (const char* name : {"TOLVANE_HANG_READY", "TOLVANE_HANG_MS", "TOLVANE_HANG_EXIT", "TOLVANE_HANG_FLOOD",
                             "FORM_TEST_CHILD", "TOLVANE_INPUT_MODE"})
      SetEnvironmentVariableA(name, nullptr);
  }

  void Put(const std::string& From, const std::string& Name) {
    ASSERT_TRUE(CopyFileW(Widen(From).c_str(), Widen(folder_.File(Name)).c_str(), FALSE)) << From;
  }
  void PutDemo(const std::string& Name) { Put(ExeDir() + "\\..\\demo\\" + Name, Name); }
  void UseQarn() { Put(ExeDir() + "\\qarn.exe", "qarn.exe"); }
  // The hanging stand-in as qarn.exe; it ends at once with ExitCode, or
  // hangs (ExitCode empty) once it has set the event returned.
  HANDLE UseStandIn(const char* ExitCode) {
    Put(ExeDir() + "\\hang_tool.exe", "qarn.exe");
    if (ExitCode) {
      SetEnvironmentVariableA("TOLVANE_HANG_MS", "0");
      SetEnvironmentVariableA("TOLVANE_HANG_EXIT", ExitCode);
      return nullptr;
    }
    const std::string name = "tolvane-runner-hang-" + std::to_string(GetCurrentProcessId());
    ready_.reset(CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
    SetEnvironmentVariableA("TOLVANE_HANG_READY", name.c_str());
    return ready_.get();
  }
  // The stand-in that reads its input (or not) as qarn.exe, in Mode.
  void UseInputTool(const char* Mode) {
    Put(ExeDir() + "\\input_tool.exe", "qarn.exe");
    SetEnvironmentVariableA("TOLVANE_INPUT_MODE", Mode);
  }
  // Decompile All over six scripts a.qb .. f.qb, four at once.
  bool DecompileSixFourAtOnce() {
    std::vector<std::string> files;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
      WriteBytes(folder_.File(std::string(name) + ".qb"), "x");
      files.push_back(std::string(name) + ".qb");
    }
    runner_.JobsAtOnce(4);
    return runner_.StartBatch(BatchQueue::Kind::DecompileAll, files, kTool, " ");
  }
  JobId Decompile(const std::string& Name) { return runner_.Start({JobKind::Decompile, kTool, Name, Name, " "}); }
  bool WaitIdle() {
    return PumpUntil([&] { return !runner_.Busy(); });
  }
  std::string Text(const std::string& Name) const { return ReadBytes(folder_.File(Name)); }

  ScratchFolder folder_;
  Recorder listener_;
  JobRunner runner_{listener_};
  UniqueHandle ready_;
};

// A Decompile's NAME.txt is replaced only on success, whatever the tool's
// exit code; the code is told as cmd.exe would show it.
TEST_F(JobRunnerTest, ADecompileReplacesItsTextOnlyOnSuccess) {
  struct Case {
    const char* ExitCode;
    const char* Ending;
    const char* Status;
  };
  const Case cases[] = {
      {"0", "complete.", " Done."},
      {"3", "failed, exit code 3.", " Failed."},
      {"-1", "failed, exit code 0xFFFFFFFF.", " Failed."},
  };
  PutDemo("level1.qb");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ExitCode);
    UseStandIn(c.ExitCode);
    listener_.Told.clear();
    listener_.Output.clear();
    const JobId id = Decompile("level1");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(runner_.Busy());
    ASSERT_TRUE(WaitIdle());
    const std::string n = std::to_string(id);
    EXPECT_EQ(listener_.Told, (std::vector<std::string>{
                                  "started " + n + " [Decompile level1.qb -> level1.txt] Running decompiler query...",
                                  "ended " + n + " [" + c.Ending + "]" + c.Status}));
    EXPECT_EQ(listener_.Output, "qarn: hanging on -d level1.qb\r\n");  // standard error; standard output is the file's
    // The first run makes level1.txt; the failures leave it as the user wrote it.
    EXPECT_EQ(Text("level1.txt"), c.ExitCode == std::string("0") ? "partial output\r\n" : "the user's text\r\n");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"level1.qb", "level1.txt"}));
    WriteBytes(folder_.File("level1.txt"), "the user's text\r\n");
  }
}

// A job that would replace a file the user changed asks first, from the
// loop once the tick that saw the end is over, and not while a box of the
// listener's is open; until then the job counts as running. The question
// names both files, the decompiled one there to be compared; Keep Mine and
// Save puts it beside the user's text as NAME.decompiled.txt.
TEST_F(JobRunnerTest, TheReplaceQuestionIsAskedFromTheLoopAndDecides) {
  PutDemo("level1.qb");
  UseStandIn("0");
  for (const ReplaceAnswer answer : {ReplaceAnswer::Keep, ReplaceAnswer::Replace, ReplaceAnswer::KeepAndSave}) {
    const bool yes = answer == ReplaceAnswer::Replace, beside = answer == ReplaceAnswer::KeepAndSave;
    SCOPED_TRACE(static_cast<int>(answer));
    WriteBytes(folder_.File("level1.txt"), "edited by the user\r\n");
    listener_.Told.clear();
    listener_.TextAnswer = answer;
    listener_.Interruptible = answer != ReplaceAnswer::Keep;  // first with a box of the listener's open when the job ends
    const JobId id = Decompile("level1");
    ASSERT_NE(id, 0u);
    if (answer == ReplaceAnswer::Keep) {
      PumpFor(1500);  // the tool has ended
      EXPECT_EQ(listener_.Told.size(), 1u);
      EXPECT_TRUE(runner_.Busy());
      listener_.Interruptible = true;
    }
    ASSERT_TRUE(WaitIdle());
    const std::string n = std::to_string(id);
    ASSERT_EQ(listener_.Told.size(), 3u);
    EXPECT_EQ(listener_.Told[1], "asked " + n + " level1.txt differs from what level1.qb decompiles to. Replace it?");
    EXPECT_EQ(listener_.Told[2],
              yes      ? "ended " + n + " [complete.] Done."
              : beside ? "ended " + n + " [level1.txt kept; the decompiled text was saved as level1.decompiled.txt.] Done."
                       : "ended " + n + " [level1.txt kept; the decompiled text was not written.] Done.");
    EXPECT_EQ(Text("level1.txt"), yes ? "partial output\r\n" : "edited by the user\r\n");
    EXPECT_EQ(listener_.TextAsked.ExistingName, "level1.txt");
    EXPECT_EQ(listener_.TextAsked.SourceName, "level1.qb");
    EXPECT_EQ(listener_.TextAsked.SaveAs, "level1.decompiled.txt");
    EXPECT_EQ(listener_.ExistingWhenAsked, "edited by the user\r\n");
    EXPECT_EQ(listener_.DecompiledWhenAsked, "partial output\r\n");
    if (beside) {
      EXPECT_EQ(Text("level1.decompiled.txt"), "partial output\r\n");
    }
  }
  EXPECT_FALSE(listener_.AskedInsideTick);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"level1.decompiled.txt", "level1.qb", "level1.txt"}));
}

// Stop ends the tool and what it started at once; NAME.txt stays as it was.
TEST_F(JobRunnerTest, StopEndsTheTreeAndKeepsTheText) {
  PutDemo("level1.qb");
  HANDLE ready = UseStandIn(nullptr);
  SetEnvironmentVariableA("TOLVANE_HANG_FLOOD", "1");  // a grandchild that writes on
  WriteBytes(folder_.File("level1.txt"), "the user's text\r\n");
  const JobId id = Decompile("level1");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(ready, 0) == WAIT_OBJECT_0; }));
  const DWORD tool = runner_.Pipe()->ChildProcessId();
  EXPECT_EQ(runner_.JobOfProcess(tool), id);
  std::vector<DWORD> pids = ChildrenOf(tool);
  ASSERT_EQ(pids.size(), 1u) << "the tool's grandchild";
  pids.push_back(tool);
  std::vector<UniqueHandle> tree;
  for (const DWORD pid : pids) tree.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, pid));
  ASSERT_TRUE(tree[0] && tree[1]);
  EXPECT_EQ(runner_.RunningText(), "Decompile level1");

  runner_.Stop();
  EXPECT_FALSE(runner_.Busy());
  EXPECT_EQ(listener_.Told.back(), "ended " + std::to_string(id) + " [stopped.] Stopped.");
  for (const UniqueHandle& process : tree) EXPECT_EQ(WaitForSingleObject(process.get(), 5000), WAIT_OBJECT_0);
  EXPECT_EQ(Text("level1.txt"), "the user's text\r\n");
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"level1.qb", "level1.txt"}));
}

// What does not run says why: a box's text for a job asked alone, a red
// line where the tool is missing; start-up without a tool says nothing.
TEST_F(JobRunnerTest, AJobThatCannotRunSaysWhy) {
  struct Case {
    JobRequest Request;
    std::vector<std::string> Told;
  };
  UseQarn();
  WriteBytes(folder_.File("broken.exe"), "not a program");
  // A tool of the folder runs only once trusted: this one is, as a Yes would.
  const std::string root = "Software\\TolvaneTests\\runner-broken-" + std::to_string(GetCurrentProcessId());
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  const ToolTrust trust(SettingsStore(root), "app");
  trust.Trust(folder_.File("broken.exe"), trust.Check(folder_.File("broken.exe")).Sha256);
  runner_.KeepTrustIn(SettingsStore(root), "app");
  std::string badFormat = SystemErrorText(ERROR_BAD_EXE_FORMAT);
  if (badFormat.find("%1") != std::string::npos) badFormat.replace(badFormat.find("%1"), 2, "broken.exe");
  const Case cases[] = {
      {{JobKind::Decompile, kTool, "", "level1"}, {"refused No file to DeCompile"}},
      {{JobKind::Compile, " ", "level1"}, {std::string("refused ") + kNoToolRefusal}},
      {{JobKind::Unpack, kTool, "con"}, {"refused " + DeviceNameRefusal("archive name", "con")}},
      // A job that was to run and did not: " Failed.", never the " Done." of the job before.
      {{JobKind::Compile, "missing.exe", "level1"},
       {"line [" + toolnames::ToolNotFoundLine("missing.exe", CurrentDirectory()) + "] Failed."}},
      {{JobKind::Decompile, "broken.exe", "level1", "level1"}, {"line [decompile failed! " + badFormat + "] Failed."}},
      {{JobKind::Unpack, "broken.exe", "a.prx"}, {"line [Unpack failed! " + badFormat + "] Failed."}},
      {{JobKind::Startup, "broken.exe"}, {"line [The tool could not be started! " + badFormat + "]"}},
      {{JobKind::Startup, ""}, {}},
  };
  for (const Case& c : cases) {
    listener_.Told.clear();
    EXPECT_EQ(runner_.Start(c.Request), 0u);
    EXPECT_FALSE(runner_.Busy());
    EXPECT_EQ(listener_.Told, c.Told);
  }
  // In a batch the line leaves the bar to the batch, which ends " Failed.".
  listener_.Told.clear();
  WriteBytes(folder_.File("a.qb"), "x");
  ASSERT_TRUE(runner_.StartBatch(BatchQueue::Kind::DecompileAll, {"a.qb"}, "broken.exe", " "));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(listener_.Told, (std::vector<std::string>{
                                "batch Decompiling 1 of 1: a",
                                "line [decompile failed! " + badFormat + "]",
                                "batch ended [Decompile All: 0 of 1 succeeded; failed: a.] Failed.",
                            }));
  // A batch's text is made as its tool starts, off the window's thread: one
  // that cannot be made (its folder is gone) is told as a single job's is,
  // and the batch goes on to the next file.
  listener_.Told.clear();
  PutDemo("level1.qb");
  ASSERT_TRUE(runner_.StartBatch(BatchQueue::Kind::DecompileAll, {"gone\\a.qb", "level1.qb"}, kTool, " "));
  ASSERT_TRUE(WaitIdle());
  std::vector<std::string> told;
  for (const std::string& line : listener_.Told)
    told.push_back(std::regex_replace(line, std::regex(R"(^(started|ended) \d+)"), "$1"));
  EXPECT_EQ(told, (std::vector<std::string>{
                      "batch Decompiling 1 of 2: gone\\a",
                      "line [failed, gone\\a.txt could not be written: " + SystemErrorSentence(ERROR_PATH_NOT_FOUND) + "]",
                      "batch Decompiling 2 of 2: level1",
                      "started [Decompile level1.qb -> level1.txt]",
                      "ended [complete.] Done.",
                      "batch ended [Decompile All: 1 of 2 succeeded; failed: gone\\a.] Failed.",
                  }));
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
}

// The start-up run reports its tool's exit code without failing, and says
// when it goes on for long.
TEST_F(JobRunnerTest, TheStartupRunReportsItsEnd) {
  SetEnvironmentVariableA("FORM_TEST_CHILD", "print hello sleep 3500 exit 3");
  const JobId id = runner_.Start({JobKind::Startup, ExeDir() + "\\form_test_child.exe"});
  ASSERT_NE(id, 0u);
  EXPECT_EQ(runner_.RunningText(), "");  // closing ends it without a question
  ASSERT_TRUE(WaitIdle());
  const std::string n = std::to_string(id);
  EXPECT_EQ(listener_.Told, (std::vector<std::string>{
                                "started " + n, "still " + n + " form_test_child.exe is still running; Esc stops it.",
                                "ended " + n + " [form_test_child.exe exited with code 3.]"}));
  EXPECT_EQ(listener_.Output, "hello");
}

// The tool's standard input is the pipe in every job, a Decompile's whose
// standard output is its file included: a line sent answers the tool, the
// end of the input is its end of file, after what was sent before it.
TEST_F(JobRunnerTest, TheToolReadsWhatIsSentAndTheEndOfInput) {
  struct Case {
    const char* Mode;
    JobKind Kind;
    std::vector<std::string> Lines;
    bool End;
    std::string Output;  // what the tool wrote to the pipe
    std::string File;    // a Decompile's level1.txt
  };
  const Case cases[] = {
      {"ask", JobKind::Decompile, {"y"}, false, "Output file exists. Overwrite? [y/N] ", "answer: y\r\n"},
      {"ask", JobKind::Compile, {"no way"}, false, "Output file exists. Overwrite? [y/N] answer: no way\r\n", ""},
      {"ask", JobKind::Compile, {}, true, "Output file exists. Overwrite? [y/N] answer: none, N taken\r\n", ""},
      {"eof",
       JobKind::Unpack,
       {"a", "", "bc"},
       true,
       "reading until end of input\r\nread 9 bytes in 3 lines; default taken\r\n",
       ""},
  };
  PutDemo("level1.qb");
  WriteBytes(folder_.File("level1.txt"), "before\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Mode) + " " + c.Output);
    UseInputTool(c.Mode);
    listener_.Told.clear();
    listener_.Output.clear();
    listener_.Answer = true;
    const JobId id = runner_.Start({c.Kind, kTool, "level1", "level1", " "});
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(runner_.SendInput(id + 1, "not this job's"));
    for (const std::string& line : c.Lines) EXPECT_TRUE(runner_.SendInput(id, line));
    if (c.End) {
      EXPECT_TRUE(runner_.EndInput(id));
      EXPECT_FALSE(runner_.TakesInput(id));
      EXPECT_FALSE(runner_.SendInput(id, "after the end"));
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(listener_.Output, c.Output);
    if (c.End) {
      ASSERT_GE(listener_.Told.size(), 2u);
      EXPECT_EQ(listener_.Told[1], "input ended " + std::to_string(id));
    }
    EXPECT_FALSE(runner_.SendInput(id, "after the job"));
    if (!c.File.empty()) {
      EXPECT_EQ(Text("level1.txt"), c.File);
    }
  }
}

// A tool that never reads: a megabyte sent waits in the queue without a
// write that blocks, the end of the input waits behind it, and Stop ends
// the job all the same. A tool that closed its input takes no more, and
// its job goes on to its own end.
TEST_F(JobRunnerTest, InputAToolDoesNotTakeWaitsOrIsDropped) {
  UseInputTool("deaf");
  JobId id = runner_.Start({JobKind::Compile, kTool, "level1"});
  ASSERT_NE(id, 0u);
  const std::string line(1023, 'x');
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(runner_.SendInput(id, line));
  PumpFor(300);
  EXPECT_GE(runner_.InputWaiting(id), (1u << 20) - 64 * 1024);
  EXPECT_LE(runner_.InputWaiting(id), 1u << 20);
  EXPECT_TRUE(runner_.EndInput(id));
  PumpFor(300);
  EXPECT_TRUE(runner_.Busy());
  runner_.Stop();
  EXPECT_FALSE(runner_.Busy());
  EXPECT_EQ(runner_.InputWaiting(id), 0u);
  EXPECT_EQ(listener_.Told.back(), "ended " + std::to_string(id) + " [stopped.] Stopped.");
  EXPECT_EQ(listener_.Output, "not reading\r\n");

  listener_.Told.clear();
  listener_.Output.clear();
  UseInputTool("closed");
  id = runner_.Start({JobKind::Compile, kTool, "level1"});
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(PumpUntil([&] { return listener_.Output == "input closed\r\n"; }));
  EXPECT_TRUE(runner_.SendInput(id, "lost"));
  ASSERT_TRUE(WaitIdle());
  const std::string n = std::to_string(id);
  ASSERT_EQ(listener_.Told.size(), 3u);
  EXPECT_EQ(listener_.Told[1], "input ended " + n);
  EXPECT_EQ(listener_.Told[2], "ended " + n + " [complete.] Done.");
}

// A batch runs one job a file, from the loop; a refused name counts as
// failed and is a red line, not a box; a text that differs from the user's
// waits for one question at the end (from the loop, outside any tick): No
// keeps the user's text byte for byte, Yes puts the new one in place.
TEST_F(JobRunnerTest, ABatchRunsEachFileAndSumsUp) {
  UseQarn();
  PutDemo("level1.qb");
  PutDemo("level2.qb");
  const std::vector<std::string> files{"level1.qb", "con.qb", "level2.qb", "broken.qb"};
  WriteBytes(folder_.File("broken.qb"), "not a script");
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    WriteBytes(folder_.File("level2.txt"), "old text\r\n");
    DeleteFileW(Widen(folder_.File("level1.txt")).c_str());
    listener_.Told.clear();
    listener_.Answer = yes;
    ASSERT_TRUE(runner_.StartBatch(BatchQueue::Kind::DecompileAll, files, kTool, " "));
    EXPECT_EQ(runner_.RunningText(), "Decompile All, 1 of 4");
    ASSERT_TRUE(WaitIdle());
    std::vector<std::string> told;  // without the job ids and the tool's lines
    for (const std::string& line : listener_.Told)
      told.push_back(std::regex_replace(line, std::regex(R"(^(started|ended) \d+)"), "$1"));
    std::vector<std::string> expected{
        // A batch job's tool starts on a thread of the pool: the
        // progress first, the job once its tool runs; the
        // progress keeps the status bar.
        "batch Decompiling 1 of 4: level1",
        "started [Decompile level1.qb -> level1.txt]",
        "ended [complete.] Done.",
        "line [" + DeviceNameRefusal("qb file name", "con") + "]",
        "batch Decompiling 3 of 4: level2",
        "started [Decompile level2.qb -> level2.txt]",
        "ended [complete.] Done.",
        "batch Decompiling 4 of 4: broken",
        "started [Decompile broken.qb -> broken.txt]",
        "ended [failed, exit code 3.] Failed.",
        "asked 0 1 decompiled text differs from the existing .txt file. Replace it?",
    };
    if (!yes) expected.push_back("line [1 existing .txt file kept; its decompiled text was not written.]");
    expected.push_back("batch ended [Decompile All: 2 of 4 succeeded; failed: con, broken.] Failed.");
    EXPECT_EQ(told, expected);
    if (yes)
      EXPECT_NE(Text("level2.txt"), "old text\r\n");
    else
      EXPECT_EQ(Text("level2.txt"), "old text\r\n");
    EXPECT_FALSE(Text("level1.txt").empty());  // a new text is in place at once
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"broken.qb", "level1.qb", "level1.txt", "level2.qb", "level2.txt"}));
  }
  EXPECT_FALSE(listener_.AskedInsideTick);
  EXPECT_EQ(runner_.Pipe()->PollInterval(), ShellPipe::DefaultPollInterval);  // the batch's own, given back
}

// Stop with a text that waits for the end question: nothing is asked, the
// user's text stays byte for byte and the waiting temporary goes.
TEST_F(JobRunnerTest, StopRemovesTheTextsThatWaitForTheEndQuestion) {
  UseInputTool("ask");
  for (const char* name : {"a.qb", "b.qb"}) WriteBytes(folder_.File(name), "x");
  WriteBytes(folder_.File("a.txt"), "mine\r\n");
  ASSERT_TRUE(runner_.StartBatch(BatchQueue::Kind::DecompileAll, {"a.qb", "b.qb"}, kTool, " "));
  const auto started = [&](std::size_t Count) {
    std::vector<JobId> ids;
    for (const std::string& line : listener_.Told)
      if (line.rfind("started ", 0) == 0) ids.push_back(static_cast<JobId>(std::stoul(line.substr(8))));
    return ids.size() >= Count ? ids[Count - 1] : JobId{0};
  };
  ASSERT_TRUE(PumpUntil([&] { return started(1) != 0; }));
  ASSERT_TRUE(runner_.SendInput(started(1), "y"));
  ASSERT_TRUE(PumpUntil([&] { return started(2) != 0; }));  // a's text now waits
  EXPECT_EQ(folder_.Names().size(), 5u);                    // and b's temporary
  runner_.Stop();
  ASSERT_TRUE(WaitIdle());
  for (const std::string& line : listener_.Told) EXPECT_EQ(line.find("asked"), std::string::npos) << line;
  EXPECT_EQ(Text("a.txt"), "mine\r\n");
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.qb", "a.txt", "b.qb"}));
}

// The told lines of a batch that do not depend on the order its jobs ran in:
// what was asked, the refusals and the summary.
std::vector<std::string> BatchLines(const std::vector<std::string>& Told) {
  std::vector<std::string> lines;
  for (const std::string& line : Told)
    if (line.rfind("asked", 0) == 0 || line.rfind("line", 0) == 0 || line.rfind("batch ended", 0) == 0)
      lines.push_back(line);
  return lines;
}

// Four at once, two texts that differ: the end question gives their files
// in the list's order, whichever job ended first, and Keep Mine and Save
// keeps each NAME.txt and puts its decompiled text beside it.
TEST_F(JobRunnerTest, KeepMineAndSaveAtABatchsEndPutsEachTextBeside) {
  UseQarn();
  std::vector<std::string> files;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    files.push_back(std::string(name) + ".qb");
    Put(ExeDir() + "\\..\\demo\\level1.qb", files.back());
  }
  for (const char* name : {"b", "e"}) WriteBytes(folder_.File(std::string(name) + ".txt"), "mine\r\n");
  listener_.TextsAnswer = ReplaceAnswer::KeepAndSave;
  runner_.JobsAtOnce(4);
  ASSERT_TRUE(runner_.StartBatch(BatchQueue::Kind::DecompileAll, files, kTool, " "));
  ASSERT_TRUE(PumpUntil([&] { return !runner_.Busy(); }, 60000));
  EXPECT_EQ(listener_.TextsAsked, (std::vector<std::string>{"b.txt from b.qb, mine\r\n and its text",
                                                            "e.txt from e.qb, mine\r\n and its text"}));
  EXPECT_EQ(BatchLines(listener_.Told),
            (std::vector<std::string>{
                "asked 0 2 decompiled texts differ from the existing .txt files. Replace them?",
                "line [2 existing .txt files kept; their decompiled texts were saved as NAME.decompiled.txt.]",
                "batch ended [Decompile All: 5 of 5 succeeded.] Done."}));
  const std::string decompiled = Text("a.txt");
  ASSERT_FALSE(decompiled.empty());
  for (const char* name : {"b", "e"}) {
    EXPECT_EQ(Text(std::string(name) + ".txt"), "mine\r\n") << name;
    EXPECT_EQ(Text(std::string(name) + ".decompiled.txt"), decompiled) << name;
  }
  EXPECT_EQ(folder_.Names().size(), 12u);  // 5 scripts, 5 texts, 2 beside: no temporary
  EXPECT_FALSE(listener_.AskedInsideTick);
}

// A bare tool name found only in the folder (it came with the data) runs
// once the user has said so: a single job asks, from the loop and never
// under a box of the listener's; a batch asks once before it begins; the
// start-up run never asks. Yes is kept by the tool's bytes, and a changed
// byte asks again.
TEST_F(JobRunnerTest, AToolThatCameWithTheFolderRunsOnlyOnceTrusted) {
  const std::string root = "Software\\TolvaneTests\\runner-trust-" + std::to_string(GetCurrentProcessId());
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  runner_.KeepTrustIn(SettingsStore(root), "app");
  Put(ExeDir() + "\\hang_tool.exe", "modtool.exe");
  SetEnvironmentVariableA("TOLVANE_HANG_MS", "0");
  PutDemo("level1.qb");
  PutDemo("level2.qb");
  const std::string tool = folder_.File("modtool.exe");
  const std::string asked = "trust? " + FolderToolQuestion(tool);
  const std::string notAsked = "line [" + FolderToolNotAskedLine(tool) + "]";
  const std::string ran = "started [Decompile level1.qb -> level1.txt] Running decompiler query...";
  struct Step {
    const char* What;
    JobKind Kind;  // Startup, or Decompile of level1; Compile: a batch of both .qb files
    bool Answer;
    bool Interruptible;
    std::vector<std::string> Told;  // without job ids and endings
  };
  const Step steps[] = {
      {"start-up", JobKind::Startup, true, true, {notAsked}},
      // A job that does not run says so in the status bar too; the start-up leaves it.
      {"No", JobKind::Decompile, false, true, {asked, "line [" + FolderToolRefusedLine(tool) + "] Failed."}},
      {"a box is open", JobKind::Decompile, true, false, {notAsked + " Failed."}},
      {"a batch asks once",
       JobKind::Compile,
       true,
       true,
       {asked, "batch Decompiling 1 of 2: level1", "started [Decompile level1.qb -> level1.txt]", "ended",
        "batch Decompiling 2 of 2: level2", "started [Decompile level2.qb -> level2.txt]", "ended", "batch ended"}},
      {"trusted", JobKind::Decompile, false, true, {ran, "ended"}},
      {"trusted at start-up", JobKind::Startup, false, true, {"started", "ended"}},
  };
  const auto run = [&](const Step& Step) {
    listener_.Told.clear();
    listener_.TrustAnswer = Step.Answer;
    listener_.Interruptible = Step.Interruptible;
    if (Step.Kind == JobKind::Compile)
      runner_.StartBatch(BatchQueue::Kind::DecompileAll, {"level1.qb", "level2.qb"}, "modtool.exe", " ");
    else
      runner_.Start({Step.Kind, "modtool.exe", "level1", "level1", " "});
    EXPECT_TRUE(WaitIdle());
    std::vector<std::string> told;
    for (const std::string& line : listener_.Told)
      told.push_back(line.rfind("batch ended", 0) == 0 ? "batch ended"
                     : line.rfind("ended ", 0) == 0
                         ? "ended"
                         : std::regex_replace(line, std::regex(R"(^started \d+)"), "started"));
    return told;
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    EXPECT_EQ(run(step), step.Told);
    if (step.Kind == JobKind::Compile) {
      EXPECT_EQ(Text("level2.txt"), "partial output\r\n");
    }
  }
  const std::vector<std::string> kept =
      SettingsStore(root).GetList("app", TrustedToolsSetting::Section, TrustedToolsSetting::Key);
  ASSERT_EQ(kept, std::vector<std::string>{FileSha256(tool) + " " + tool});

  // One byte of the tool changed (in its DOS stub's text): asked again.
  std::string bytes = ReadBytes(tool);
  const std::size_t stub = bytes.find("DOS mode");
  ASSERT_NE(stub, std::string::npos);
  bytes[stub] = 'd';
  WriteBytes(tool, bytes);
  EXPECT_EQ(run({"changed", JobKind::Startup, true, true, {}}), std::vector<std::string>{notAsked});
  EXPECT_EQ(run({"changed", JobKind::Decompile, true, true, {}}), (std::vector<std::string>{asked, ran, "ended"}));
  EXPECT_EQ(SettingsStore(root).GetList("app", TrustedToolsSetting::Section, TrustedToolsSetting::Key),
            std::vector<std::string>{FileSha256(tool) + " " + tool});
  EXPECT_NE(FileSha256(tool) + " " + tool, kept.front());
  EXPECT_FALSE(listener_.AskedInsideTick);
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
}

// Forty scripts, one of them corrupt, four at a time give byte for byte the
// files and the summary one at a time gives; the corrupt one's text stays
// as the user wrote it.
TEST_F(JobRunnerTest, FourAtOnceGiveWhatOneAtATimeGives) {
  UseQarn();
  std::vector<std::string> files;
  for (int i = 1; i <= 40; ++i) {
    const std::string name = "s" + std::to_string(100 + i).substr(1);
    files.push_back(name + ".qb");
    if (i == 17)
      WriteBytes(folder_.File(name + ".qb"), "not a compiled script");
    else
      Put(ExeDir() + (i % 2 ? "\\..\\demo\\level1.qb" : "\\..\\demo\\level2.qb"), name + ".qb");
  }
  struct Run {
    unsigned AtOnce;
    std::vector<std::string> Texts;
    std::vector<std::string> Lines;
  } runs[] = {{1, {}, {}}, {4, {}, {}}};
  for (Run& run : runs) {
    SCOPED_TRACE(run.AtOnce);
    WriteBytes(folder_.File("s17.txt"), "mine\r\n");
    listener_.Told.clear();
    listener_.MostRunning = listener_.Apart = 0;
    runner_.JobsAtOnce(run.AtOnce);
    ASSERT_TRUE(runner_.StartBatch(BatchQueue::Kind::DecompileAll, files, kTool, " "));
    ASSERT_TRUE(PumpUntil([&] { return !runner_.Busy(); }, 120000));
    EXPECT_EQ(listener_.MostRunning, run.AtOnce);
    EXPECT_EQ(listener_.Apart, run.AtOnce > 1 ? 40u : 0u);
    for (const std::string& file : files) {
      const std::string text = file.substr(0, 3) + ".txt";
      run.Texts.push_back(Text(text));
      if (text != "s17.txt") DeleteFileW(Widen(folder_.File(text)).c_str());
    }
    EXPECT_EQ(Text("s17.txt"), "mine\r\n");
    run.Lines = BatchLines(listener_.Told);
  }
  EXPECT_EQ(runs[1].Texts, runs[0].Texts);
  EXPECT_EQ(runs[1].Lines, runs[0].Lines);
  EXPECT_EQ(runs[1].Lines.back(), "batch ended [Decompile All: 39 of 40 succeeded; failed: s17.] Failed.");
  EXPECT_FALSE(runs[0].Texts[0].empty());
  EXPECT_EQ(runner_.Pipe()->PollInterval(), ShellPipe::DefaultPollInterval);
  EXPECT_EQ(folder_.Names().size(), 41u);  // the scripts and s17.txt: no temporary file
}

// Stop while four hanging tools run, each with a grandchild writing on:
// all four trees end at once, no job after them starts, no file is written.
TEST_F(JobRunnerTest, StopEndsEveryRunningTreeAndStartsNoMore) {
  UseStandIn(nullptr);
  SetEnvironmentVariableA("TOLVANE_HANG_FLOOD", "1");
  ASSERT_TRUE(DecompileSixFourAtOnce());
  std::vector<DWORD> tools;
  ASSERT_TRUE(PumpUntil([&] {
    tools.clear();
    for (const DWORD pid : ChildrenOf(GetCurrentProcessId()))
      if (runner_.JobOfProcess(pid) != 0) tools.push_back(pid);
    if (tools.size() != 4) return false;
    for (const DWORD tool : tools)
      if (ChildrenOf(tool).size() != 1) return false;
    return true;
  })) << tools.size()
      << " tools; told: " << ::testing::PrintToString(listener_.Told);
  EXPECT_EQ(runner_.Running(), 4u);
  std::vector<UniqueHandle> trees;
  for (const DWORD tool : tools) {
    EXPECT_NE(runner_.JobOfProcess(tool), 0u);
    trees.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, tool));
    trees.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, ChildrenOf(tool).front()));
  }
  runner_.Stop();
  EXPECT_FALSE(runner_.Busy());
  for (const UniqueHandle& process : trees) EXPECT_EQ(WaitForSingleObject(process.get(), 5000), WAIT_OBJECT_0);
  PumpFor(300);  // nothing more starts
  for (const DWORD pid : ChildrenOf(GetCurrentProcessId())) EXPECT_EQ(runner_.JobOfProcess(pid), 0u);
  EXPECT_EQ(std::count_if(listener_.Told.begin(), listener_.Told.end(),
                          [](const std::string& line) { return line.rfind("started", 0) == 0; }),
            4);
  EXPECT_EQ(
      std::count_if(listener_.Told.begin(), listener_.Told.end(),
                    [](const std::string& line) { return line.find("[stopped.] Stopped.") != std::string::npos; }),
      4);
  EXPECT_EQ(listener_.Told.back(), "batch ended [Decompile All: stopped after 0 of 6; 0 succeeded.] Stopped.");
  EXPECT_EQ(folder_.Names().size(), 6u);  // the scripts alone
}

// Stop at once, while the batch's tools are still being started on the
// pool's threads: those starts are waited for and their tools end; no job is
// told as started, and no file is left behind.
TEST_F(JobRunnerTest, StopWhileToolsAreStartingLeavesNothingRunning) {
  UseStandIn(nullptr);
  ASSERT_TRUE(DecompileSixFourAtOnce());
  EXPECT_EQ(runner_.Running(), 4u);  // the four starts under way count as running
  runner_.Stop();
  EXPECT_FALSE(runner_.Busy());
  PumpFor(500);
  EXPECT_TRUE(ChildrenOf(GetCurrentProcessId(), "qarn.exe").empty());
  for (const std::string& line : listener_.Told) EXPECT_NE(line.rfind("started", 0), 0u) << line;
  EXPECT_EQ(listener_.Told.back(), "batch ended [Decompile All: stopped after 0 of 6; 0 succeeded.] Stopped.");
  EXPECT_EQ(folder_.Names().size(), 6u);  // the scripts alone: no temporary file
}

// Jobs that fail with a sharing violation beside others: the summary says
// that one at a time may help; one at a time it has nothing to add.
TEST_F(JobRunnerTest, ASharingViolationBesideOtherJobsAdvisesOneAtATime) {
  UseStandIn("32");
  const std::vector<std::string> files{"a.txt", "b.txt", "c.txt"};
  for (const std::string& file : files) WriteBytes(folder_.File(file), "x");
  for (const unsigned atOnce : {1u, 2u}) {
    SCOPED_TRACE(atOnce);
    listener_.Told.clear();
    runner_.JobsAtOnce(atOnce);
    ASSERT_TRUE(runner_.StartBatch(BatchQueue::Kind::CompileAll, files, kTool, ""));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(listener_.Told.back(), std::string("batch ended [Compile All: 0 of 3 succeeded; failed: a, b, c.") +
                                         (atOnce > 1 ? BatchQueue::kSharingAdvice : "") + "] Failed.");
  }
}

}  // namespace

}  // namespace tolvane
