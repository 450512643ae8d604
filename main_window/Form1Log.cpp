// Form1: the log rtfOut and the events of the pipe control.
#include "Form1.h"

#include <richedit.h>

#include <vector>

#include "ControlIds.h"
#include "FormText.h"

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void SetSelectionColour(HWND Box, COLORREF Colour) {
  CHARFORMAT2A format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = Colour;  // dwEffects without CFE_AUTOCOLOR
  SendMessageA(Box, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

}  // namespace

std::string Form1::TimeOfDay() {
  char text[128];
  const int n = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, sizeof text);
  return n > 0 ? std::string(text) : std::string();
}

void Form1::AppendToLog(const std::string& Text, COLORREF Colour) {
  HWND box = Control(ctl::rtfOut);
  if (!box) return;
  GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
  const LONG end = static_cast<LONG>(SendMessageA(box, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
  CHARRANGE range{end, end};
  SendMessageA(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SetSelectionColour(box, Colour);
  // The box takes NUL-terminated text: a NUL byte of the tool's output would
  // cut off everything after it, so the text goes in around it.
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t stop = Text.find('\0', start);
    if (stop == std::string::npos) stop = Text.size();
    if (stop > start) {
      const std::string piece = Text.substr(start, stop - start);
      SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    }
    start = stop + 1;
  }
  if (!Text.empty()) SendMessageA(box, WM_VSCROLL, SB_BOTTOM, 0);  // follow the newest text
}

void Form1::LogMessage(std::string Text) {
  AppendToLog(Text + "\r\n", kRed);
  SetSelectionColour(Control(ctl::rtfOut), kBlack);
}

void Form1::LogPipeOutput() { AppendToLog(pipe_ ? pipe_->GetData() : std::string(), kBlack); }

void Form1::ShellPipe_DataArrival(int32_t /*CharsTotal*/) { LogPipeOutput(); }

// The job's result: exit code 0 is "complete.", anything else "failed"
// with the code. A ChildFinished after the job has already ended (stopped,
// or ended by an error) only releases the child.
void Form1::ShellPipe_ChildFinished() {
  LogPipeOutput();  // before FinishChild, which empties the buffers
  const int32_t exitCode = pipe_ ? pipe_->FinishChild() : ShellPipe::NothingHeld;
  if (job_) EndJob(tolvane::Job::Exited(exitCode, TimeOfDay()));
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
