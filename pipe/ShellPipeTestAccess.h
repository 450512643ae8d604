// For the control's own tests and benchmark: puts a real handle in a failing state in place
// of the control's output pipe end, runs a tick, lowers a limit. Not part of the interface for hosts.
#pragma once

#include "pipe/ShellPipe.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tolvane {

class ShellPipeTestAccess {
 public:
  // Replaces the read end of the output pipe with Handle; returns the handle
  // it held, which the caller then owns.
  static HANDLE SwapOutputRead(ShellPipe& Pipe, HANDLE Handle);
  // Replaces the handle of the child's process with Handle (one with fewer
  // rights, say); returns the handle it held, which the caller then owns.
  static HANDLE SwapProcess(ShellPipe& Pipe, HANDLE Handle);
  // Runs one timer tick now, as a timer message would (only while the timer is enabled).
  static void Tick(ShellPipe& Pipe);
  // Whether the control's timer is enabled.
  static bool TimerEnabled(const ShellPipe& Pipe);
  // Lowers the most the read buffer may hold (SmartBuffer::MaxLength), so
  // the full buffer can be met without gigabytes of output.
  static void SetReadLimit(ShellPipe& Pipe, int32_t Limit);
  // Bytes of memory held by the control's scratch copy of a read, and of a write.
  static size_t ReadScratchCapacity(const ShellPipe& Pipe);
  static size_t WriteScratchCapacity(const ShellPipe& Pipe);
};

}  // namespace tolvane
