#include "ui/parts/jobs/EditorDialog.h"

#include <vector>

#include "base/Base.h"
#include "ui/parts/DialogTemplate.h"
#include "ui/parts/FormControls.h"

namespace tolvane {

const char EditorDialog::kTitle[] = "Editor";
const char EditorDialog::kSystemEntry[] = "The system's editor for .txt";

namespace {

// The predefined classes' atoms.
constexpr WORD kButton = DialogTemplate::kButton, kEdit = DialogTemplate::kEdit, kStatic = DialogTemplate::kStatic,
               kComboBox = DialogTemplate::kComboBox;
// Labels have ids of their own: a static of id 0xFFFF is how the tests' box
// watcher tells a message box.
constexpr WORD kEntriesLabel = 0x203, kCommandLabel = 0x204;

}  // namespace

std::optional<std::string> EditorDialog::Show(HWND Owner, const std::string& Command,
                                              const std::vector<EditorChoice>& Choices) {
  DialogTemplate form(Widen(kTitle).c_str(), 300, 96);
  form.Item(kStatic, L"&Ready entries:", kEntriesLabel, SS_LEFT, 7, 9, 60, 8);
  form.Item(kComboBox, L"", kEntries, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 7, 223, 100);
  form.Item(kStatic, L"&Command that opens a file at a line (%f the file, %l the line; empty: the system's editor):",
            kCommandLabel, SS_LEFT, 7, 28, 286, 8);
  form.Item(kEdit, L"", kCommand, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 40, 286, 14);
  form.Item(kButton, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 189, 72, 50, 14);
  form.Item(kButton, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 243, 72, 50, 14);
  EditorDialog dialog(Command, Choices);
  const INT_PTR answer =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.Get(), Owner, Proc, reinterpret_cast<LPARAM>(&dialog));
  if (answer != IDOK) return std::nullopt;
  return dialog.command_;
}

void EditorDialog::OnInit(HWND Dialog) {
  HWND entries = GetDlgItem(Dialog, kEntries);
  SendMessageW(entries, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(kSystemEntry).c_str()));
  // -1 selects no entry, which is how a command typed by hand shows. The system's entry takes
  // index 0, so choices_[2] stands at index 3; of several choices with the same command the last
  // is selected.
  int chosen = command_.empty() ? 0 : -1;
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    SendMessageW(entries, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(choices_[i].Name).c_str()));
    if (choices_[i].Command == command_) chosen = static_cast<int>(i + 1);
  }
  SendMessageW(entries, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  SetControlText(GetDlgItem(Dialog, kCommand), command_);
}

void EditorDialog::OnEntryChosen(HWND Dialog) {
  const LRESULT index = SendMessageW(GetDlgItem(Dialog, kEntries), CB_GETCURSEL, 0, 0);
  // With nothing selected the index is -1, and the line below would reach outside choices_.
  if (index == CB_ERR) return;
  const std::string command = index == 0 ? std::string() : choices_[static_cast<std::size_t>(index - 1)].Command;
  SetControlText(GetDlgItem(Dialog, kCommand), command);
}

INT_PTR CALLBACK EditorDialog::Proc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam) {
  // Null until WM_INITDIALOG has stored it, which is why that case goes by LParam instead.
  auto* self = reinterpret_cast<EditorDialog*>(GetWindowLongPtrW(Dialog, DWLP_USER));
  switch (Message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(Dialog, DWLP_USER, LParam);
      reinterpret_cast<EditorDialog*>(LParam)->OnInit(Dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(WParam) == kEntries && HIWORD(WParam) == CBN_SELCHANGE) self->OnEntryChosen(Dialog);
      if (LOWORD(WParam) == IDOK) {
        // Read now, as the box no longer exists when DialogBoxIndirectParamW returns to Show.
        self->command_ = ControlText(GetDlgItem(Dialog, kCommand));
        EndDialog(Dialog, IDOK);
      }
      if (LOWORD(WParam) == IDCANCEL) EndDialog(Dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace tolvane
