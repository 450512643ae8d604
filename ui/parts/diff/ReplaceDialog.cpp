#include "ui/parts/diff/ReplaceDialog.h"

#include <algorithm>

#include "base/Base.h"
#include "ui/parts/DialogTemplate.h"

namespace tolvane {

namespace {

// About four dialog units to a character of the dialogs' font: a caption's width.
short Width(const std::wstring& Caption) { return static_cast<short>(Caption.size() * 4 + 16); }

}  // namespace

int ReplaceDialog::Ask(HWND Owner, const std::string& Title, const std::string& Question, const DiffFiles& Files,
                       const std::string& SaveAs) {
  const std::vector<DiffFiles> files{Files};
  ReplaceDialog dialog(files, false);
  return AskWith(Owner, Title, Question, dialog,
                 SaveAs.empty() ? std::wstring() : L"&Keep Mine and Save the Decompiled Text as " + Widen(SaveAs));
}

int ReplaceDialog::AskForAll(HWND Owner, const std::string& Title, const std::string& Question,
                             const std::vector<DiffFiles>& Files) {
  ReplaceDialog dialog(Files, true);
  return AskWith(Owner, Title, Question, dialog, L"&Keep Mine and Save the Decompiled Texts as NAME.decompiled.txt");
}

// Keep: the caption of Keep Mine and Save; empty for none.
int ReplaceDialog::AskWith(HWND Owner, const std::string& Title, const std::string& Question, ReplaceDialog& Dialog,
                           const std::wstring& Keep) {
  constexpr WORD kStatic = DialogTemplate::kStatic, kButton = DialogTemplate::kButton;
  constexpr short kMargin = 7, kTextLeft = 40, kButtonHeight = 14, kSpace = 4, kLine = 8;
  const std::wstring text = Widen(Question);
  const std::wstring& keep = Keep;
  const std::wstring yes = L"&Yes", no = L"&No", show = L"&Show Differences...";
  const short buttonWidth = 50, showWidth = std::max<short>(Width(show), buttonWidth);
  const short row = static_cast<short>(2 * buttonWidth + showWidth + 2 * kSpace);
  // As wide as the text wants up to a limit, and the buttons need.
  const short width = std::clamp<short>(std::max<short>(static_cast<short>(kTextLeft + Width(text) + kMargin),
                                                        static_cast<short>(std::max(row, Width(keep)) + 2 * kMargin)),
                                        200, 420);
  const short textWidth = static_cast<short>(width - kTextLeft - kMargin);
  const short lines = static_cast<short>(Width(text) / std::max<short>(textWidth - 8, 1) + 1);
  const short textHeight = std::max<short>(static_cast<short>(lines * kLine), 20);
  const short buttonsTop = static_cast<short>(kMargin + 4 + textHeight + 10);
  const short keepTop = static_cast<short>(buttonsTop + kButtonHeight + kSpace);
  const short height = static_cast<short>((keep.empty() ? buttonsTop : keepTop) + kButtonHeight + kMargin);

  DialogTemplate form(Widen(Title).c_str(), width, height);
  form.Item(kStatic, L"", kIcon, SS_ICON, kMargin + 3, kMargin + 3, 21, 20);
  form.Item(kStatic, text.c_str(), 0xFFFF, SS_LEFT | SS_NOPREFIX, kTextLeft, kMargin + 6, textWidth, textHeight);
  short x = static_cast<short>(width - kMargin - row);
  form.Item(kButton, yes.c_str(), IDYES, BS_PUSHBUTTON | WS_TABSTOP, x, buttonsTop, buttonWidth, kButtonHeight);
  x = static_cast<short>(x + buttonWidth + kSpace);
  form.Item(kButton, no.c_str(), IDNO, BS_DEFPUSHBUTTON | WS_TABSTOP, x, buttonsTop, buttonWidth, kButtonHeight);
  x = static_cast<short>(x + buttonWidth + kSpace);
  form.Item(kButton, show.c_str(), kShowDifferences, BS_PUSHBUTTON | WS_TABSTOP, x, buttonsTop, showWidth,
            kButtonHeight);
  if (!keep.empty()) {
    const short keepWidth = std::min<short>(Width(keep), static_cast<short>(width - 2 * kMargin));
    form.Item(kButton, keep.c_str(), kKeepAndSave, BS_PUSHBUTTON | WS_TABSTOP,
              static_cast<short>(width - kMargin - keepWidth), keepTop, keepWidth, kButtonHeight);
  }
  const INT_PTR answer =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.Get(), Owner, Proc, reinterpret_cast<LPARAM>(&Dialog));
  return answer == IDYES || answer == kKeepAndSave ? static_cast<int>(answer) : IDNO;
}

void ReplaceDialog::OnShowDifferencesClicked(HWND Dialog) {
  if (listed_)
    DiffDialog::ShowList(Dialog, files_);
  else
    DiffDialog::Show(Dialog, files_.front());
  SetFocus(GetDlgItem(Dialog, IDNO));
}

INT_PTR CALLBACK ReplaceDialog::Proc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* self = reinterpret_cast<ReplaceDialog*>(GetWindowLongPtrW(Dialog, DWLP_USER));
  switch (Message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(Dialog, DWLP_USER, LParam);
      SendDlgItemMessageW(Dialog, kIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_WARNING))), 0);
      MessageBeep(MB_ICONWARNING);
      SetFocus(GetDlgItem(Dialog, IDNO));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(WParam)) {
        case IDYES:
        case IDNO:
        case kKeepAndSave:
          EndDialog(Dialog, LOWORD(WParam));
          return TRUE;
        case IDCANCEL:
          EndDialog(Dialog, IDNO);
          return TRUE;
        case kShowDifferences:
          if (self) self->OnShowDifferencesClicked(Dialog);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace tolvane
