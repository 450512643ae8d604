// A child process for the console pipe tests. Runs its arguments in order:
//   out:N / err:N   write N pattern bytes (Pattern.h) to stdout / stderr
//   block:N         write N pattern bytes to stdout in one WriteFile call
//   text:S / etext:S write S to stdout / stderr (\r, \n and \\ escapes)
//   sleep:MS        sleep; hang: sleep for ever
//   echo            copy stdin to stdout until the end of the input
//   readn:N         copy N bytes (or up to the end) of stdin to stdout
//   closeout        close stdout and stderr; closein: close stdin
//   pid             write "pid=<id>\r\n"
//   dir             write the current directory (UTF-8) and "\r\n"
//   cmdline         write the whole command line (GetCommandLineW, UTF-8) and "\r\n"
//   handles         write "inheritable=<values> std=<in>,<out>,<err>\r\n": the
//                   values of every handle of this process marked inheritable
//                   (probed, ascending, comma-separated) and of its standard handles
//   errormode       write "errormode=<GetErrorMode()>\r\n"
//   crash           an access violation, left unhandled
//   spawn:MS        start a grandchild (this program, "sleep:MS"), which
//                   inherits nothing; write "grandchild=<id>\r\n"
//   flood           write to stderr without end
//   spawnflood      start a grandchild (this program, "flood") on this
//                   process's standard handles; write "grandchild=<id>\r\n"
//   note:ANY        nothing (carries text on the command line)
//   exit:CODE       exit at once with CODE (the default end is exit code 0)
#include "base/Base.h"
#include "pipe/test_child/HandleProbe.h"
#include "pipe/test_child/Pattern.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tolvane {

namespace {

void WriteAll(HANDLE Out, const char* Data, size_t Size) {
  while (Size > 0) {
    DWORD done = 0;
    if (!WriteFile(Out, Data, static_cast<DWORD>(Size), &done, nullptr)) ExitProcess(90);
    Data += done;
    Size -= done;
  }
}

// Position is where in the pattern the next byte is, over all streams.
void WritePattern(HANDLE Out, uint64_t Count, uint64_t& Position) {
  char chunk[65536];
  while (Count > 0) {
    const size_t n = Count < sizeof(chunk) ? static_cast<size_t>(Count) : sizeof(chunk);
    for (size_t i = 0; i < n; ++i) chunk[i] = PatternByte(Position++);
    WriteAll(Out, chunk, n);
    Count -= n;
  }
}

std::string Unescape(const char* Text) {
  std::string out;
  for (const char* p = Text; *p; ++p) {
    if (*p == '\\' && p[1]) {
      ++p;
      out += *p == 'r' ? '\r' : *p == 'n' ? '\n' : *p;
    } else {
      out += *p;
    }
  }
  return out;
}

void WriteBlock(uint64_t Count, uint64_t& Position) {
  std::string block(static_cast<size_t>(Count), '\0');
  for (char& c : block) c = PatternByte(Position++);
  DWORD done = 0;
  if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), block.data(), static_cast<DWORD>(block.size()), &done, nullptr) ||
      done != block.size())
    ExitProcess(92);
}

void Copy(uint64_t Limit) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  char buf[4096];
  while (Limit > 0) {
    DWORD got = 0;
    const DWORD want = Limit < sizeof(buf) ? static_cast<DWORD>(Limit) : sizeof(buf);
    if (!ReadFile(in, buf, want, &got, nullptr) || got == 0) return;
    WriteAll(out, buf, got);
    Limit -= got;
  }
}

void WriteText(const std::string& Text) { WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), Text.data(), Text.size()); }

std::string HandleValue(HANDLE Handle) { return std::to_string(reinterpret_cast<uintptr_t>(Handle)); }

void WriteInheritableHandles() {
  std::string list;
  ForEachHandle([&](uintptr_t Value, DWORD Flags) {
    if (Flags & HANDLE_FLAG_INHERIT) list += (list.empty() ? "" : ",") + std::to_string(Value);
  });
  WriteText("inheritable=" + list + " std=" + HandleValue(GetStdHandle(STD_INPUT_HANDLE)) + "," +
            HandleValue(GetStdHandle(STD_OUTPUT_HANDLE)) + "," + HandleValue(GetStdHandle(STD_ERROR_HANDLE)) + "\r\n");
}

void Crash(const char* Address) {
  // The address comes from outside, so the compiler cannot see the fault.
  volatile int* target = reinterpret_cast<volatile int*>(std::strtoull(Address, nullptr, 10));
  *target = 1;
}

// Starts this program with Args; with Inherit, on this process's standard handles.
void Spawn(const std::string& Args, bool Inherit) {
  std::wstring commandLine = Widen("\"" + ModulePath() + "\" " + Args);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  if (Inherit) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, Inherit, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi))
    ExitProcess(91);
  WriteText("grandchild=" + std::to_string(pi.dwProcessId) + "\r\n");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace

}  // namespace tolvane

using namespace tolvane;

int main(int argc, char** argv) {
  uint64_t position = 0;  // of the pattern, shared by out, err and block
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* colon = std::strchr(arg, ':');
    const std::string verb = colon ? std::string(arg, colon) : std::string(arg);
    const char* value = colon ? colon + 1 : "";
    if (verb == "out")
      WritePattern(GetStdHandle(STD_OUTPUT_HANDLE), std::strtoull(value, nullptr, 10), position);
    else if (verb == "err")
      WritePattern(GetStdHandle(STD_ERROR_HANDLE), std::strtoull(value, nullptr, 10), position);
    else if (verb == "block")
      WriteBlock(std::strtoull(value, nullptr, 10), position);
    else if (verb == "text")
      WriteText(Unescape(value));
    else if (verb == "etext") {
      const std::string text = Unescape(value);
      WriteAll(GetStdHandle(STD_ERROR_HANDLE), text.data(), text.size());
    } else if (verb == "sleep")
      Sleep(static_cast<DWORD>(std::strtoul(value, nullptr, 10)));
    else if (verb == "hang")
      Sleep(INFINITE);
    else if (verb == "echo")
      Copy(~0ull);
    else if (verb == "readn")
      Copy(std::strtoull(value, nullptr, 10));
    else if (verb == "closeout") {
      CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
      if (GetStdHandle(STD_ERROR_HANDLE) != GetStdHandle(STD_OUTPUT_HANDLE))
        CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
      SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
      SetStdHandle(STD_ERROR_HANDLE, nullptr);
    } else if (verb == "closein") {
      CloseHandle(GetStdHandle(STD_INPUT_HANDLE));
      SetStdHandle(STD_INPUT_HANDLE, nullptr);
    } else if (verb == "pid")
      WriteText("pid=" + std::to_string(GetCurrentProcessId()) + "\r\n");
    else if (verb == "dir")
      WriteText(CurrentDirectory() + "\r\n");
    else if (verb == "cmdline")
      WriteText(Narrow(GetCommandLineW()) + "\r\n");
    else if (verb == "handles")
      WriteInheritableHandles();
    else if (verb == "errormode")
      WriteText("errormode=" + std::to_string(GetErrorMode()) + "\r\n");
    else if (verb == "crash")
      Crash(value);
    else if (verb == "spawn")
      Spawn(std::string("sleep:") + value, false);
    else if (verb == "spawnflood")
      Spawn("flood", true);
    else if (verb == "flood") {
      const std::string line(1000, 'f');
      for (;;) WriteAll(GetStdHandle(STD_ERROR_HANDLE), line.data(), line.size());
    } else if (verb == "note")
      continue;
    else if (verb == "exit")
      ExitProcess(static_cast<UINT>(std::strtoul(value, nullptr, 10)));
    else {
      std::fprintf(stderr, "pipe_test_child: unknown argument %s\n", arg);
      return 2;
    }
  }
  return 0;
}
