#include "ui/parts/log/LogFind.h"

#include <richedit.h>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/parts/FormControls.h"
#include "core/log/LogModel.h"

namespace tolvane {

void LogFind::Attach(HWND Window, Wiring Wires) {
  window_ = Window;
  wires_ = std::move(Wires);
  message_ = RegisterWindowMessageW(FINDMSGSTRINGW);
  request_.lStructSize = sizeof request_;
  request_.hwndOwner = window_;
  request_.Flags = FR_DOWN;
  request_.lpstrFindWhat = wanted_;
  // The length is in bytes, not characters: 256 wchar_t of two bytes give 512.
  request_.wFindWhatLen = static_cast<WORD>(sizeof wanted_);
}

std::string LogFind::FoundHiddenText(const std::string& Wanted, std::uint64_t Line) {
  return " Found \"" + Wanted + "\" in the part not shown: line " + WithThousands(Line) + " of the saved log.";
}

std::string LogFind::NotFoundText(const std::string& Wanted) { return " Cannot find \"" + Wanted + "\"."; }

bool LogFind::PreTranslateMessage(MSG& Msg) {
  if (!dialog_ || (Msg.hwnd != dialog_ && !IsChild(dialog_, Msg.hwnd))) return false;
  return IsDialogMessageW(dialog_, &Msg) != FALSE;
}

void LogFind::OnFindClicked() {
  if (dialog_) {
    SetActiveWindow(dialog_);
    return;
  }
  const auto findText = SystemDllFunction<decltype(&FindTextW)>(L"comdlg32.dll", "FindTextW");
  // The modeless dialog goes on using request_ and wanted_ after this call returns, so both must
  // outlive it.
  if (findText) dialog_ = findText(&request_);
}

void LogFind::OnFindNextClicked(bool Down) {
  if (wanted_[0] == L'\0')
    OnFindClicked();
  else
    Search(Down);
}

void LogFind::OnFindMessage() {
  if (request_.Flags & FR_DIALOGTERM) {
    // Forgetting the handle lets the next Find open a new dialog.
    dialog_ = nullptr;
    return;
  }
  if (request_.Flags & FR_FINDNEXT) Search((request_.Flags & FR_DOWN) != 0);
}

void LogFind::Tell(const std::string& Status) {
  if (Status.empty() && !told_) return;  // the job's text stays
  told_ = !Status.empty();
  wires_.ShowStatus(Status);
}

// The log in order is the part not shown, then the box. From where the
// search stands it goes on in that part, then the other part from its start
// (Down) or end, then round to the first part's start or end.
void LogFind::Search(bool Down) {
  const std::string wanted = Narrow(wanted_);
  const TextFinder finder(wanted, {(request_.Flags & FR_MATCHCASE) != 0, (request_.Flags & FR_WHOLEWORD) != 0});
  if (finder.Empty()) return;
  HWND box = wires_.Box();
  const LogFeed& feed = wires_.Feed();
  const std::uint64_t hiddenLines = feed.View().Trimmed() ? feed.View().LinesHidden() : 0;
  const std::wstring wide = RichEditText(box);
  const std::u16string text(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
  constexpr std::uint64_t kEnd = ~std::uint64_t{0};

  auto inBox = [&](std::size_t From) {
    const std::size_t at = finder.Find(text, From, Down);
    if (at == std::u16string::npos) return false;
    hiddenAt_.reset();
    CHARRANGE range{static_cast<LONG>(at), static_cast<LONG>(at + finder.Length())};
    SendMessageW(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    Tell("");
    return true;
  };
  auto inHidden = [&](std::uint64_t From) {
    const std::optional<SavedMatch> match = FindInSavedLog(feed.Store(), finder, hiddenLines, From, Down);
    if (!match) return false;
    hiddenAt_ = match->At;
    Tell(FoundHiddenText(wanted, match->Line));
    return true;
  };
  const std::size_t boxStart = Down ? 0 : text.size();
  const std::uint64_t hiddenStart = Down ? 0 : kEnd;
  bool found;
  if (hiddenAt_ && hiddenLines > 0) {
    found = inHidden(Down ? *hiddenAt_ + 1 : *hiddenAt_) || inBox(boxStart) || inHidden(hiddenStart);
  } else {
    CHARRANGE selection{};
    SendMessageW(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const std::size_t from = static_cast<std::size_t>(Down ? selection.cpMax : selection.cpMin);
    found = inBox(from) || inHidden(hiddenStart) || inBox(boxStart);
  }
  if (!found) {
    hiddenAt_.reset();
    Tell(NotFoundText(wanted));
  }
}

}  // namespace tolvane
