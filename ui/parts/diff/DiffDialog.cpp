#include "ui/parts/diff/DiffDialog.h"

#include <algorithm>

#include "base/Base.h"
#include "services/files/JobFiles.h"
#include "ui/parts/DialogTemplate.h"
#include "ui/parts/FormControls.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

const char DiffDialog::kTitle[] = "Differences";

namespace {

// The dialog's measures, in dialog units.
constexpr int kMargin = 7, kHeadingHeight = 10, kButtonWidth = 64, kButtonHeight = 14, kSpace = 4;
// The list of a batch's files: room for "level100.txt (12 changes)".
constexpr int kListWidth = 110;

}  // namespace

void DiffDialog::Show(HWND Owner, const DiffFiles& Files) { Run(Owner, std::vector<DiffFiles>{Files}, false); }

void DiffDialog::ShowList(HWND Owner, const std::vector<DiffFiles>& Files) {
  if (!Files.empty()) Run(Owner, Files, true);
}

void DiffDialog::Run(HWND Owner, const std::vector<DiffFiles>& Files, bool Listed) {
  DialogTemplate form(Widen(kTitle).c_str(), 520, 320,
                      DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
  constexpr WORD kStatic = DialogTemplate::kStatic, kButton = DialogTemplate::kButton;
  if (Listed)
    form.Item(DialogTemplate::kListBox, L"", kFiles,
              WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 1, 1);
  form.Item(kStatic, L"", kLeftHeading, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0, 0, 1, 1);
  form.Item(kStatic, L"", kRightHeading, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0, 0, 1, 1);
  form.Item(kStatic, L"", kChangeText, SS_LEFT | SS_NOPREFIX, 0, 0, 1, 1);
  form.Item(kButton, L"&Previous Change", kPrevious, BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1);
  form.Item(kButton, L"&Next Change", kNext, BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1);
  form.Item(kButton, L"Close", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1);
  DiffDialog self(Files, Listed);
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), form.Get(), Owner, Proc,
                                           reinterpret_cast<LPARAM>(&self));
  if (!dialog) return;
  // Modal: the owner takes no input until the dialog closes.
  const bool ownerWasEnabled = Owner && !EnableWindow(Owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  MSG message{};
  bool quit = false;
  while (!self.done_ && IsWindow(dialog)) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    const bool ours = message.hwnd == dialog || IsChild(dialog, message.hwnd);
    if (ours && message.message == WM_KEYDOWN && message.wParam == VK_F7) {
      if (GetKeyState(VK_SHIFT) < 0)
        self.OnPreviousClicked();
      else
        self.OnNextClicked();
      continue;
    }
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The owner first, so the activation goes back to it.
  if (ownerWasEnabled) EnableWindow(Owner, TRUE);
  DestroyWindow(dialog);
  if (self.fixedFont_) DeleteObject(self.fixedFont_);
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
}

void DiffDialog::OnInit(HWND Dialog) {
  dialog_ = Dialog;
  fixedFont_ = CreateLogFont(reinterpret_cast<HFONT>(SendMessageW(Dialog, WM_GETFONT, 0, 0)));
  view_ = std::make_unique<DiffView>(Dialog, kView, fixedFont_);
  SetWindowPos(view_->Hwnd(), GetDlgItem(Dialog, kRightHeading), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // tab order
  // Each file's count for the list, the last first, so the first, shown
  // first, is the one compared last (and only one diff is held at a time).
  changes_.assign(files_.size(), 0);
  std::vector<std::string> listed(files_.size());
  for (std::size_t i = files_.size(); i-- > 0;) {
    Load(i);
    changes_[i] = diff_ ? diff_->Changes().size() : 0;
    listed[i] = diff_ ? ListedText(files_[i].ExistingName, *diff_) : files_[i].ExistingName + " (could not be read)";
  }
  if (HWND list = GetDlgItem(Dialog, kFiles))
    for (const std::string& item : listed)
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  OnSize();
  ShowFile(0);
  SetFocus(listed_ ? GetDlgItem(Dialog, kFiles) : view_->Hwnd());
}

void DiffDialog::Load(std::size_t Index) {
  const DiffFiles& files = files_[Index];
  diff_.reset();
  unread_.clear();
  std::string existing, decompiled, why;
  if (!ReadWholeFile(files.Existing, existing, why))
    unread_ = files.ExistingName + " could not be read: " + why;
  else if (!ReadWholeFile(files.Decompiled, decompiled, why))
    unread_ = "The decompiled text could not be read: " + why;
  else
    diff_ = std::make_unique<TextDiff>(std::move(existing), std::move(decompiled));
}

// The file Index, loaded (diff_), shown from its top.
void DiffDialog::ShowFile(std::size_t Index) {
  if (Index != shown_ || !diff_) Load(Index);
  shown_ = Index;
  SendDlgItemMessageW(dialog_, kFiles, LB_SETCURSEL, Index, 0);
  const DiffFiles& files = files_[Index];
  const LineEnds left = diff_ ? diff_->LeftEnds() : LineEnds::None, right = diff_ ? diff_->RightEnds() : left;
  SetControlText(GetDlgItem(dialog_, kLeftHeading), SideHeading(files.ExistingName, left, right));
  SetControlText(GetDlgItem(dialog_, kRightHeading),
                 SideHeading("What " + files.SourceName + " decompiles to", right, left));
  view_->Show(diff_.get());
  // The first change in sight, yet none gone to: F7 goes to the first.
  if (diff_ && !diff_->Changes().empty()) view_->ShowRow(diff_->Changes().front());
  ShowChangeText();
}

void DiffDialog::OnFilesSelChange() {
  const LRESULT selected = SendDlgItemMessageW(dialog_, kFiles, LB_GETCURSEL, 0, 0);
  if (selected != LB_ERR && static_cast<std::size_t>(selected) != shown_) ShowFile(static_cast<std::size_t>(selected));
}

void DiffDialog::OnSize() {
  if (!view_) return;
  RECT client{};
  GetClientRect(dialog_, &client);
  RECT unit{kMargin, kHeadingHeight, kButtonWidth, kButtonHeight};
  MapDialogRect(dialog_, &unit);
  RECT space{kSpace, kListWidth, 0, 0};
  MapDialogRect(dialog_, &space);
  const int margin = unit.left, heading = unit.top, buttonWidth = unit.right, buttonHeight = unit.bottom;
  // The list takes up to a third of the width; the texts the rest.
  const int list = listed_ ? std::min<int>(space.top, (client.right - 2 * margin) / 3) : 0;
  const int left = margin + (listed_ ? list + space.left : 0);
  const int width = std::max<int>(client.right - margin - left, 1);
  const int buttonsTop = client.bottom - margin - buttonHeight;
  const int viewTop = margin + heading;
  auto place = [this](int Id, int X, int Y, int W, int H) {
    MoveWindow(Id == kView ? view_->Hwnd() : GetDlgItem(dialog_, Id), X, Y, std::max(W, 1), std::max(H, 1), TRUE);
  };
  if (listed_) place(kFiles, margin, margin, list, buttonsTop - space.left - margin);
  place(kLeftHeading, left, margin, width / 2, heading);
  place(kRightHeading, left + width / 2 + 2, margin, width - width / 2 - 2, heading);
  place(kView, left, viewTop, width, buttonsTop - space.left - viewTop);
  place(IDCANCEL, client.right - margin - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
  place(kNext, client.right - margin - 2 * buttonWidth - space.left, buttonsTop, buttonWidth, buttonHeight);
  place(kPrevious, client.right - margin - 3 * buttonWidth - 2 * space.left, buttonsTop, buttonWidth, buttonHeight);
  place(kChangeText, margin, buttonsTop + (buttonHeight - heading) / 2,
        client.right - 2 * margin - 3 * buttonWidth - 3 * space.left, heading);
}

std::size_t DiffDialog::NextWithChanges(bool Forward) const {
  if (Forward) {
    for (std::size_t i = shown_ + 1; i < files_.size(); ++i)
      if (changes_[i] > 0) return i;
  } else {
    for (std::size_t i = shown_; i-- > 0;)
      if (changes_[i] > 0) return i;
  }
  return files_.size();
}

void DiffDialog::OnNextClicked() {
  const std::size_t count = diff_ ? diff_->Changes().size() : 0;
  const std::optional<std::size_t> current = view_->CurrentChange();
  if (count > 0 && !(current && *current + 1 >= count)) {
    view_->GoToChange(current ? *current + 1 : 0);
  } else if (const std::size_t next = NextWithChanges(true); next < files_.size()) {
    ShowFile(next);  // on through the batch
    view_->GoToChange(0);
  } else {
    if (count > 0 || listed_) MessageBeep(MB_OK);
    return;
  }
  ShowChangeText();
}

void DiffDialog::OnPreviousClicked() {
  const std::size_t count = diff_ ? diff_->Changes().size() : 0;
  const std::optional<std::size_t> current = view_->CurrentChange();
  if (count > 0 && !(current && *current == 0)) {
    view_->GoToChange(current ? *current - 1 : count - 1);
  } else if (const std::size_t previous = NextWithChanges(false); previous < files_.size()) {
    ShowFile(previous);
    view_->GoToChange(changes_[previous] - 1);
  } else {
    if (count > 0 || listed_) MessageBeep(MB_OK);
    return;
  }
  ShowChangeText();
}

void DiffDialog::ShowChangeText() {
  const std::optional<std::size_t> current = view_->CurrentChange();
  bool changes = false;
  for (const std::size_t count : changes_) changes = changes || count > 0;
  SetControlText(GetDlgItem(dialog_, kChangeText),
                 diff_ ? ChangesText(*diff_, current ? &*current : nullptr) : unread_);
  EnableWindow(GetDlgItem(dialog_, kNext), changes);
  EnableWindow(GetDlgItem(dialog_, kPrevious), changes);
}

INT_PTR CALLBACK DiffDialog::Proc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* self = reinterpret_cast<DiffDialog*>(GetWindowLongPtrW(Dialog, DWLP_USER));
  switch (Message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(Dialog, DWLP_USER, LParam);
      reinterpret_cast<DiffDialog*>(LParam)->OnInit(Dialog);
      return FALSE;  // the focus is the view's
    case WM_SIZE:
      if (self) self->OnSize();
      return TRUE;
    case WM_GETMINMAXINFO: {
      RECT least{0, 0, 300, 160};
      MapDialogRect(Dialog, &least);
      reinterpret_cast<MINMAXINFO*>(LParam)->ptMinTrackSize = POINT{least.right, least.bottom};
      return TRUE;
    }
    case WM_COMMAND:
      if (!self) return FALSE;
      if (LOWORD(WParam) == kFiles && HIWORD(WParam) == LBN_SELCHANGE) self->OnFilesSelChange();
      if (LOWORD(WParam) == kNext) self->OnNextClicked();
      if (LOWORD(WParam) == kPrevious) self->OnPreviousClicked();
      if (LOWORD(WParam) == IDCANCEL || LOWORD(WParam) == IDOK) self->Close();
      return TRUE;
    case WM_CLOSE:
      if (self) self->Close();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace tolvane
