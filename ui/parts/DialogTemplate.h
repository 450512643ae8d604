// DialogTemplate: a dialog template made in memory (DLGTEMPLATE, then each
// DLGITEMTEMPLATE on a DWORD boundary), in dialog units, for the window's
// small dialogs (DialogBoxIndirectParamW, CreateDialogIndirectParamW).
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace tolvane {

class DialogTemplate {
 public:
  // The predefined classes' atoms.
  static constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083, kComboBox = 0x0085;
  static constexpr DWORD kModalStyle = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

  DialogTemplate(const wchar_t* Title, short Width, short Height, DWORD Style = kModalStyle);

  // A child of the dialog (WS_CHILD and WS_VISIBLE are added).
  void Item(WORD ClassAtom, const wchar_t* Caption, WORD Id, DWORD Style, short X, short Y, short W, short H);

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Put(WORD Word) { words_.push_back(Word); }
  void Text(const wchar_t* Text);
  std::vector<WORD> words_;
  std::size_t count_ = 0;
};

}  // namespace tolvane
