#include "ui/parts/log/ErrorLinks.h"

#include <richedit.h>

#include "base/Base.h"
#include "services/SystemServices.h"

namespace tolvane {

void UnderlineLink(HWND Box, LONG From, LONG To) {
  CHARRANGE range{From, To};
  SendMessageW(Box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_UNDERLINE;
  format.dwEffects = CFE_UNDERLINE;
  SendMessageW(Box, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void ErrorLinks::Scan(const LogView& View) {
  errors_.Scan(View, [this](const std::string& Name) { return TextFileOf(Name); });
}

// A file judged once a job: the whole check costs about 175 us under Wine,
// the name alone 6 us (bench_error_links), and a compile's errors name the
// same few files again and again.
std::string ErrorLinks::TextFileOf(const std::string& Name) {
  const std::string full = FullPath(Name);
  if (full.empty()) return std::string();
  if (const auto at = judged_.find(full); at != judged_.end()) return at->second;
  if (judged_.size() >= kJudgedKept) judged_.clear();
  const OpenedFile file = OpenedFile::Of(full);
  return judged_[full] = file.Text ? file.Path : std::string();
}

void ErrorLinks::Mark(HWND Box, const LogView& View, LONG Length, bool Rebuilt) {
  if (Rebuilt) markFrom_ = 0;
  // The errors are in line order: those before markFrom_ are marked already.
  for (auto at = errors_.From(markFrom_); at != errors_.All().end(); ++at) {
    const LoggedError& error = *at;
    LogView::ShownLine line;
    if (!View.Line(error.Number, line)) continue;
    const LONG end = static_cast<LONG>(line.Start + line.Length);
    if (end > Length) break;  // the box has not been given it yet
    UnderlineLink(Box, static_cast<LONG>(line.Start), end);
    markFrom_ = error.Number + 1;
  }
}

std::string ErrorLinks::FailedStatus() const {
  const LoggedError* first = errors_.JobFirst();
  return first ? FailedWithErrorsStatus(errors_.JobCount(), first->Where) : std::string();
}

void ErrorLinks::OnLinkChosen(HWND Box, const LogView& View) {
  // The box's positions are the view's unless a trim is still to be made.
  CHARRANGE selection{};
  SendMessageW(Box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  std::uint64_t number = 0;
  if (View.TrimDue() || !View.LineAt(static_cast<std::size_t>(selection.cpMin), number)) return;
  const LoggedError* error = errors_.OnLine(number);
  if (!error) return;
  errors_.GoneTo(number);
  if (open_) open_(error->Path, error->Where.Line);
}

void ErrorLinks::GoTo(HWND Box, LONG Length, const LogView& View, const LoggedError* Error) {
  if (!Error) {
    MessageBeep(MB_OK);
    return;
  }
  LogView::ShownLine line;
  if (!View.TrimDue() && View.Line(Error->Number, line) && static_cast<LONG>(line.Start + line.Length) <= Length) {
    CHARRANGE range{static_cast<LONG>(line.Start), static_cast<LONG>(line.Start + line.Length)};
    SendMessageW(Box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessageW(Box, EM_SCROLLCARET, 0, 0);
  }
  if (open_) open_(Error->Path, Error->Where.Line);
}

}  // namespace tolvane
