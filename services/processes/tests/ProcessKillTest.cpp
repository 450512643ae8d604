// The process killer against real processes: copies of the sleeper started
// under the names each case needs. This program runs in a Wine prefix of its
// own, so the only processes that can match are the ones it starts.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Base.h"
#include "services/processes/ProcessFinder.h"
#include "core/kill/ProcessMatch.h"

namespace tolvane {

namespace {

std::string ExeDir() { return ModuleDirectory() + "\\"; }

// The name the process list reports for `pid`, or "" when it is not listed.
std::string ListedName(DWORD pid) {
  const UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return "";
  PROCESSENTRY32 e{};
  e.dwSize = sizeof(e);
  for (BOOL ok = Process32First(snap.get(), &e); ok; ok = Process32Next(snap.get(), &e))
    if (e.th32ProcessID == pid) return e.szExeFile;
  return "";
}

// A running copy of the sleeper. Ends it (exit code 99) if the test did not.
class Child {
 public:
  Child(const std::string& exePath, const std::string& listedAs) {
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    std::string cmd = "\"" + exePath + "\" 60000";
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(exePath.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                        nullptr, nullptr, &si, &pi)) {
      ADD_FAILURE() << "cannot start " << exePath << ", error " << GetLastError();
      return;
    }
    process_.reset(pi.hProcess);
    const UniqueHandle thread(pi.hThread);
    id_ = pi.dwProcessId;
    // Wait until the child has reached its main function: Wine leaves a
    // console host behind for a console program ended during its start-up.
    const std::string readyName = "tolvane-sleeper-" + std::to_string(id_);
    const UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
    ResumeThread(thread.get());
    EXPECT_EQ(WaitForSingleObject(ready.get(), 10000), WAIT_OBJECT_0) << exePath << " did not start";
    EXPECT_EQ(ListedName(id_), listedAs) << "pid " << id_;
  }
  ~Child() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.get(), 99);
      WaitForSingleObject(process_.get(), 5000);
    }
  }

  DWORD Id() const { return id_; }
  bool Running(DWORD waitMs = 0) const { return WaitForSingleObject(process_.get(), waitMs) == WAIT_TIMEOUT; }
  // Waits for the end; returns the exit code, or STILL_ACTIVE when it keeps running.
  DWORD ExitCode(DWORD waitMs) const {
    if (WaitForSingleObject(process_.get(), waitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  UniqueHandle process_;
  DWORD id_ = 0;
};

// Copies of the sleeper, one folder each so names differing only in case can coexist.
class SleeperCopies {
 public:
  SleeperCopies() {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    root_ = std::string(tmp) + "tolvane-kill-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(root_.c_str(), nullptr);
  }
  ~SleeperCopies() {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      DeleteFileA(it->c_str());
      RemoveDirectoryA(it->substr(0, it->find_last_of('\\')).c_str());
    }
    RemoveDirectoryA(root_.c_str());
  }
  SleeperCopies(const SleeperCopies&) = delete;
  SleeperCopies& operator=(const SleeperCopies&) = delete;

  std::string Make(const std::string& name) {
    std::string dir = root_ + "\\" + std::to_string(files_.size());
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string path = dir + "\\" + name;
    if (!CopyFileA((ExeDir() + "sleeper.exe").c_str(), path.c_str(), FALSE))
      ADD_FAILURE() << "cannot copy the sleeper to " << path << ", error " << GetLastError();
    files_.push_back(path);
    return path;
  }

 private:
  std::string root_;
  std::vector<std::string> files_;
};

// Members are destroyed in reverse order: the children end before their files go.
class Population {
 public:
  Child& Start(const std::string& name) {
    children_.push_back(std::make_unique<Child>(copies_.Make(name), name));
    return *children_.back();
  }

 private:
  SleeperCopies copies_;
  std::vector<std::unique_ptr<Child>> children_;
};

struct KillCase {
  const char* wanted;
  bool kill;
  std::set<std::string> matching;  // labels of the processes the name finds
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << '"' << c.wanted << "\" kill=" << c.kill; }

class KillByName : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillByName, EndsExactlyTheMatchingProcesses) {
  const KillCase& c = GetParam();
  struct Named {
    const char* label;
    const char* exe;
  };
  const Named names[] = {{"qarn-1", "qarn.exe"},
                         {"qarn-2", "qarn.exe"},
                         {"upper", "QARN.EXE"},
                         {"view", "qarnview.exe"},
                         {"other", "wingnut.exe"}};
  Population pop;
  std::vector<std::pair<std::string, Child*>> started;
  for (const auto& n : names) started.emplace_back(n.label, &pop.Start(n.exe));

  DWORD lowest = 0;
  for (const auto& [label, child] : started) {
    if (c.matching.count(label) && (lowest == 0 || child->Id() < lowest)) lowest = child->Id();
  }

  EXPECT_EQ(LowestToolProcessId(c.wanted, c.kill), static_cast<int32_t>(lowest));

  for (const auto& [label, child] : started) {
    if (c.kill && c.matching.count(label)) {
      EXPECT_EQ(child->ExitCode(5000), 1u) << label << " should have been ended with exit code 1";
    }
  }
  // The ended ones are gone by now; anything else ended by the call would be too.
  for (const auto& [label, child] : started) {
    if (!c.kill || !c.matching.count(label)) {
      EXPECT_TRUE(child->Running(200)) << label << " should keep running";
    }
  }
}

const std::set<std::string> kQarnExe = {"qarn-1", "qarn-2", "upper"};
const std::set<std::string> kQarnPrefix = {"qarn-1", "qarn-2", "upper", "view"};

INSTANTIATE_TEST_SUITE_P(Names, KillByName,
                         ::testing::Values(KillCase{"qarn.exe", true, kQarnExe}, KillCase{"QARN.exe", true, kQarnExe},
                                           KillCase{"qarn", true, kQarnPrefix},
                                           KillCase{"qarnview.exe", true, {"view"}}, KillCase{"qarn.exe.bak", true, {}},
                                           KillCase{"", true, {}}, KillCase{"arn", true, {}},
                                           KillCase{"C:\\some tools\\qarn.exe", true, kQarnExe},
                                           KillCase{"C:\\some tools\\", true, {}}, KillCase{"qarn", false, kQarnPrefix},
                                           KillCase{"QARN.EXE", false, kQarnExe}));

TEST(KillByName, LeftOutKillFlagOnlyLooksUp) {
  Population pop;
  Child& a = pop.Start("qarn.exe");
  Child& b = pop.Start("qarn.exe");
  EXPECT_EQ(LowestToolProcessId("qarn.exe"), static_cast<int32_t>(std::min(a.Id(), b.Id())));
  EXPECT_TRUE(a.Running(200));
  EXPECT_TRUE(b.Running(0));
}

TEST(KillByName, NeverEndsTheCallingProgram) {
  const std::string own = WantedExeName(ModulePath());
  ASSERT_EQ(ListedName(GetCurrentProcessId()), own);
  Population pop;
  Child& twin = pop.Start(own);
  Child& tool = pop.Start("qarn.exe");

  // Were this program among the matches, it would end here with exit code 1.
  EXPECT_EQ(LowestToolProcessId(own, true), static_cast<int32_t>(twin.Id()));
  EXPECT_EQ(twin.ExitCode(5000), 1u);
  EXPECT_TRUE(tool.Running(200));

  // With no other copy left, the program's own entry alone gives no match.
  EXPECT_EQ(LowestToolProcessId(own, true), 0);
}

// The shell and the system's processes never match, whatever the name; a
// look-up only, nothing is ended here.
TEST(KillByName, NeverFindsTheShellOrTheSystemsProcesses) {
  for (const char* wanted : {"e", "explorer.exe", "s", "svchost", "services.exe", "w", "winedevice", "p", "r", "c"}) {
    for (const ToolProcess& p : FindToolProcesses(wanted)) {
      EXPECT_FALSE(IsProtectedProcessName(p.Name)) << wanted << ": " << p.Name;
      EXPECT_NE(p.Id, GetCurrentProcessId());
    }
  }
}

// The handle values a burst of new handles gets. New handles take the lowest
// free values, so a handle leaked in between shows up as a changed set.
std::set<HANDLE> NextHandleValues() {
  std::vector<HANDLE> events;
  for (int i = 0; i < 32; ++i) events.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::set<HANDLE> values(events.begin(), events.end());
  for (HANDLE h : events) CloseHandle(h);
  return values;
}

TEST(KillByName, ClosesEveryHandleItOpens) {
  Population pop;
  Child& a = pop.Start("qarn.exe");
  Child& b = pop.Start("qarn.exe");
  const std::set<HANDLE> before = NextHandleValues();
  for (const char* wanted : {"", "qarn", "nothing.exe"}) LowestToolProcessId(wanted, false);
  LowestToolProcessId("", true);
  LowestToolProcessId("qarn.exe", true);
  EXPECT_EQ(a.ExitCode(5000), 1u);
  EXPECT_EQ(b.ExitCode(5000), 1u);
  EXPECT_EQ(NextHandleValues(), before);
}

}  // namespace

}  // namespace tolvane
