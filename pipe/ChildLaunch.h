// How the console pipe starts its child (used by ShellPipe only): the two
// pipes, a start-up record that lets the child inherit exactly its three
// handles, the job that ends the child's tree, the error mode that keeps a
// hidden child from waiting on a box nobody sees.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/Base.h"

namespace tolvane {

// Ends Process with Code: with its whole tree through Job, or alone when
// there is no job (or the job refuses). A process that has ended already is
// left as it is: its handle is still held, so the call reaches no other.
void EndProcessTree(HANDLE Job, HANDLE Process, UINT Code);

// A started child, or a failed start's reason. A child still held here when
// it goes (no pipe took it) ends with its tree.
struct LaunchedChild {
  LaunchedChild() = default;
  ~LaunchedChild();
  LaunchedChild(const LaunchedChild&) = delete;
  LaunchedChild& operator=(const LaunchedChild&) = delete;

  UniqueHandle Process;
  UniqueHandle Thread;
  UniqueHandle Job;         // null when the system gave none: the child alone can be ended
  UniqueHandle StdoutRead;  // the child's output and error output (only its error output with StdOutput)
  UniqueHandle StdinWrite;  // non-blocking
  DWORD Id = 0;
  DWORD Error = 0;  // the system's reason for a start that failed
  DWORD InputSize = 0;  // the input pipe's size, 0 when it could not be learnt
};

// Starts CommandLine hidden in CurrentDir (empty: the host's), its standard
// input and error output on pipes and its standard output on StdOutput (a
// file open for writing) or on the error pipe when null. ShellPipe::RunStarted,
// or RunNoPipes / RunNoProcess with Child.Error set; a failure leaves nothing
// behind.
int32_t LaunchChild(std::wstring& CommandLine, const std::wstring& CurrentDir, HANDLE StdOutput, LaunchedChild& Child);

}  // namespace tolvane
