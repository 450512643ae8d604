/*
 * Builds a dialog template in memory, runs it modally and returns the command left in its box.
 * Show keeps the EditorDialog on its own stack and passes its address as the dialog's LPARAM; Proc
 * stores it in DWLP_USER at WM_INITDIALOG and reads it back for later messages. List and box are
 * tied one way: choosing an entry overwrites the box, while typing in the box leaves the list as
 * it is. command_ is both input and result, and changes only on OK.
 */
#include "EditorDialog.h"

#include <vector>

#include "Base.h"
#include "FormControls.h"

namespace tolvane {

const char EditorDialog::kTitle[] = "Editor";
const char EditorDialog::kSystemEntry[] = "The system's editor for .txt";

namespace {

// A dialog template in memory (DLGTEMPLATE, then each DLGITEMTEMPLATE on a
// DWORD boundary), in dialog units.
class Template {
 public:
  // The order of the words is the format itself: a word left out shifts everything after it.
  // DS_SETFONT makes the system read a point size and a face name after the title, so the flag and
  // those two go together.
  Template(const wchar_t* Title, short Width, short Height) {
    const DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    Put(LOWORD(style));
    Put(HIWORD(style));
    Put(0);
    Put(0);  // extended style
    // An index (4, after the two styles) and not a pointer, since words_ may move as it grows.
    count_ = words_.size();
    Put(0);  // the count of items, set as they are added
    Put(0);
    Put(0);
    Put(static_cast<WORD>(Width));
    Put(static_cast<WORD>(Height));
    Put(0);  // no menu
    Put(0);  // the standard class
    Text(Title);
    Put(8);
    Text(L"MS Shell Dlg");
  }

  void Item(WORD ClassAtom, const wchar_t* Caption, WORD Id, DWORD Style, short X, short Y, short W, short H) {
    // Counted in words from the template's start: after 27 words one of padding makes 28, a
    // multiple of four bytes.
    if (words_.size() % 2) Put(0);
    Style |= WS_CHILD | WS_VISIBLE;
    Put(LOWORD(Style));
    Put(HIWORD(Style));
    Put(0);
    Put(0);
    Put(static_cast<WORD>(X));
    Put(static_cast<WORD>(Y));
    Put(static_cast<WORD>(W));
    Put(static_cast<WORD>(H));
    Put(Id);
    // Says that the class follows as an atom, not as a name.
    Put(0xFFFF);
    Put(ClassAtom);
    Text(Caption);
    Put(0);  // no creation data
    ++words_[count_];
  }

  // Good until the next Item, which may move words_.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Put(WORD Word) { words_.push_back(Word); }
  void Text(const wchar_t* Text) {
    for (; *Text; ++Text) Put(*Text);
    Put(0);
  }
  std::vector<WORD> words_;
  std::size_t count_ = 0;
};

// The predefined classes' atoms.
constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kComboBox = 0x0085;
// Labels have ids of their own: a static of id 0xFFFF is how the tests' box
// watcher tells a message box.
constexpr WORD kEntriesLabel = 0x203, kCommandLabel = 0x204;

}  // namespace

std::optional<std::string> EditorDialog::Show(HWND Owner, const std::string& Command,
                                              const std::vector<EditorChoice>& Choices) {
  Template form(Widen(kTitle).c_str(), 300, 96);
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
  // A dialog that could not be made answers 0 or -1 and so counts as cancelled.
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
