// The system's file dialogs (comdlg32, loaded from the system folder when
// first needed, SystemFunction.h), as the window asks for a file: to open (a
// program for the "Exe" page) or to save (the log). They never change the
// current directory, which is where the jobs run.
#pragma once

#include <windows.h>

#include <string>

namespace tolvane {

struct FileDialogRequest {
  const wchar_t* Title = L"";
  // Pairs of a description and its patterns, each ended by a null, the
  // list by a second one (OPENFILENAME's lpstrFilter).
  const wchar_t* Filter = nullptr;
  const wchar_t* DefaultExtension = nullptr;  // save: added to a name typed without one
  std::wstring Initial;                       // a name, or a full path, which opens the dialog in its folder
  std::wstring Folder;                        // where to open when Initial names no folder; empty: the system's choice
  // Save: the dialog asks before a file that exists is chosen (off where
  // the job that writes it asks itself, once it knows the file would change).
  bool AskToReplace = true;
};

// The file chosen by its full path, and the length of its folder part
// (OPENFILENAME's nFileOffset); an empty Path when the user cancelled.
struct FileDialogAnswer {
  std::wstring Path;
  std::size_t FolderLength = 0;
};

// Open: the file must exist. Save: an existing file is replaced only after
// the dialog's own question.
FileDialogAnswer ChooseFileToOpen(HWND Owner, const FileDialogRequest& Request);
FileDialogAnswer ChooseFileToSave(HWND Owner, const FileDialogRequest& Request);

}  // namespace tolvane
