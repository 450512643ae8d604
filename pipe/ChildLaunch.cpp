#include "pipe/ChildLaunch.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>

#include "pipe/ShellPipe.h"

namespace tolvane {

namespace {

// The error mode a child is started with: no dialog for a crash, a drive
// without a medium or a file that cannot be found, so a hidden child never
// waits on a box nobody sees.
constexpr UINT kChildErrorMode = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;

// A job whose processes end when its last handle closes (so also when the
// host ends without teardown) and that ends a process at an unhandled
// exception instead of showing the system's crash dialog. Null when the
// system gives no job; a job whose limits are refused is still used for
// termination.
UniqueHandle MakeChildJob() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  return job;
}

// The start-up record of a child that inherits exactly the handles given
// (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), not every inheritable handle of the
// host. A handle given twice is listed once: the list must not repeat one.
// Valid only while the object lives.
class InheritOnly {
 public:
  InheritOnly(std::initializer_list<HANDLE> Handles) {
    for (HANDLE handle : Handles)
      if (handle && std::find(handles_, handles_ + count_, handle) == handles_ + count_) handles_[count_++] = handle;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.reset(new (std::nothrow) unsigned char[size]);
    if (!storage_) return;
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    initialized_ = true;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_, count_ * sizeof(HANDLE),
                                   nullptr, nullptr))
      return;
    info.lpAttributeList = list;
  }
  ~InheritOnly() {
    if (initialized_) DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get()));
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;

  explicit operator bool() const { return info.lpAttributeList != nullptr; }

  STARTUPINFOEXW info{};

 private:
  static constexpr std::size_t kMost = 3;
  HANDLE handles_[kMost] = {};
  std::size_t count_ = 0;
  std::unique_ptr<unsigned char[]> storage_;
  bool initialized_ = false;
};

// Sets the host's error mode to what a child should inherit, for as long as
// it lives. The error mode belongs to the process (the thread's own mode is
// not inherited), so the host runs with it for the moment of creation.
class ChildErrorModeScope {
 public:
  ChildErrorModeScope() : previous_(GetErrorMode()) { SetErrorMode(previous_ | kChildErrorMode); }
  ~ChildErrorModeScope() { SetErrorMode(previous_); }
  ChildErrorModeScope(const ChildErrorModeScope&) = delete;
  ChildErrorModeScope& operator=(const ChildErrorModeScope&) = delete;

 private:
  UINT previous_;
};

// Under load, Wine's process creation now and then fails with
// ERROR_INTERNAL_ERROR (about once in two thousand starts with several
// programs starting processes at once). That failure says nothing about
// the command line, so the start is tried again.
bool CreateSuspended(std::wstring& CommandLine, const std::wstring& CurrentDir, STARTUPINFOEXW& Startup,
                     PROCESS_INFORMATION& Info) {
  constexpr int kAttempts = 3;
  const ChildErrorModeScope errorMode;
  for (int attempt = 1;; ++attempt) {
    // Inheritance stays on, limited by the start-up record's handle list.
    if (CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE,
                       NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                       CurrentDir.empty() ? nullptr : CurrentDir.c_str(), &Startup.StartupInfo, &Info))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
  }
}

}  // namespace

void EndProcessTree(HANDLE Job, HANDLE Process, UINT Code) {
  if (!Job || !TerminateJobObject(Job, Code)) TerminateProcess(Process, Code);
}

LaunchedChild::~LaunchedChild() {
  if (Process) EndProcessTree(Job.get(), Process.get(), static_cast<UINT>(ShellPipe::DefaultKillReturnCode));
}

int32_t LaunchChild(std::wstring& CommandLine, const std::wstring& CurrentDir, HANDLE StdOutput, LaunchedChild& Child) {
  SECURITY_ATTRIBUTES pipeSecurity{};
  pipeSecurity.nLength = sizeof(pipeSecurity);
  pipeSecurity.lpSecurityDescriptor = nullptr;
  pipeSecurity.bInheritHandle = TRUE;

  UniqueHandle outRead, outWrite, inRead, inWrite;
  const auto failed = [&Child](int32_t Result) {
    Child.Error = GetLastError();
    return Result;
  };
  if (!CreatePipe(outRead.put(), outWrite.put(), &pipeSecurity, ShellPipe::OutputPipeSize))
    return failed(ShellPipe::RunNoPipes);
  SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
  if (!CreatePipe(inRead.put(), inWrite.put(), &pipeSecurity, 0)) return failed(ShellPipe::RunNoPipes);
  SetHandleInformation(inWrite.get(), HANDLE_FLAG_INHERIT, 0);
  // The user-interface thread must never block on a write.
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (!SetNamedPipeHandleState(inWrite.get(), &mode, nullptr, nullptr)) return failed(ShellPipe::RunNoPipes);
  // The host's output handle, as an inheritable copy for the child.
  UniqueHandle fileOut;
  if (StdOutput && !DuplicateHandle(GetCurrentProcess(), StdOutput, GetCurrentProcess(), fileOut.put(), 0, TRUE,
                                    DUPLICATE_SAME_ACCESS))
    return failed(ShellPipe::RunNoProcess);
  HANDLE childOut = fileOut ? fileOut.get() : outWrite.get();

  InheritOnly startup{inRead.get(), childOut, outWrite.get()};
  if (!startup) return failed(ShellPipe::RunNoProcess);
  STARTUPINFOW& si = startup.info.StartupInfo;
  si.cb = sizeof(startup.info);
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = inRead.get();
  si.hStdOutput = childOut;
  si.hStdError = outWrite.get();

  // Without a job the child can still be started; only it alone can then be ended.
  UniqueHandle newJob = MakeChildJob();

  PROCESS_INFORMATION info{};
  if (!CreateSuspended(CommandLine, CurrentDir, startup.info, info)) return failed(ShellPipe::RunNoProcess);
  UniqueHandle newProcess(info.hProcess);
  UniqueHandle newThread(info.hThread);
  if (newJob && !AssignProcessToJobObject(newJob.get(), newProcess.get())) newJob.reset();
  if (ResumeThread(newThread.get()) == static_cast<DWORD>(-1)) {
    Child.Error = GetLastError();
    TerminateProcess(newProcess.get(), 0);
    WaitForSingleObject(newProcess.get(), static_cast<DWORD>(ShellPipe::KillWaitMs));
    return ShellPipe::RunNoProcess;
  }
  // The child now holds the only write end of its output, so its end
  // shows as a broken pipe to the reader.
  outWrite.reset();
  inRead.reset();
  fileOut.reset();
  Child.StdoutRead = std::move(outRead);
  Child.StdinWrite = std::move(inWrite);
  Child.Process = std::move(newProcess);
  Child.Thread = std::move(newThread);
  Child.Job = std::move(newJob);
  Child.Id = info.dwProcessId;
  return ShellPipe::RunStarted;
}

}  // namespace tolvane
