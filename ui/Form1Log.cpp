// Form1: the events of the pipe control. What they bring goes to the log
// panel (LogPanel.h); the red lines are the program's.
#include "Form1.h"

#include <iterator>

#include "ControlIds.h"
#include "FormText.h"
#include "SystemError.h"
#include "UniqueHandle.h"
#include "WinText.h"

std::string Form1::TimeOfDay() {
  wchar_t text[128];
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, static_cast<int>(std::size(text)));
  return n > 0 ? Narrow(text) : std::string();
}

void Form1::ShellPipe_DataArrival(int32_t /*CharsTotal*/) { LogPipeOutput(); }

// The job's result: exit code 0 is "complete.", anything else "failed"
// with the code (the start-up run only tells the code, Job.h). A
// ChildFinished after the job has already ended (stopped, or ended by an
// error) only releases the child.
void Form1::ShellPipe_ChildFinished() {
  LogPipeOutput();  // before FinishChild, which empties the buffers
  const ShellPipe::ChildEnd end = pipe_ ? pipe_->FinishChildEnd() : ShellPipe::ChildEnd{};
  if (job_) EndJob(ChildEndOutcome(end));
}

void Form1::ShellPipe_Error(int32_t Number, const std::string& Source, bool& CancelDisplay) {
  CancelDisplay = true;
  if (pipe_) pipe_->FinishChild();
  EndJob(tolvane::Job::Broken(PipeErrorText(Number, Source)));
}

// An exception that left the pipe's tick: its text in red, and the job ends.
void Form1::ShellPipe_TickError(std::exception_ptr Error) {
  std::string text = "unknown error";
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  if (pipe_) pipe_->FinishChild();
  EndJob(tolvane::Job::Broken(text));
}

void Form1::DataArrival(int32_t CharsTotal) { ShellPipe_DataArrival(CharsTotal); }
void Form1::Eof(int32_t /*EOFType*/) {}
void Form1::Error(int32_t Number, const std::string& Source, bool& CancelDisplay) {
  ShellPipe_Error(Number, Source, CancelDisplay);
}
void Form1::ChildFinished() { ShellPipe_ChildFinished(); }
void Form1::TickError(std::exception_ptr Error) { ShellPipe_TickError(Error); }
