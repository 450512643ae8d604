// LogSaver: File > Save Log As...: the dialog, the name and folder it
// proposes, and the writing of the file.
//
// The dialog proposes "Tolvane <date> <time>.log" (SavedLogName, LogStore.h),
// a .log, which the file list never shows, so a saved log is never taken for
// a script (Compile All compiled a "Tolvane log.txt" saved among the
// scripts). It opens in the user's Documents folder the first time, then in
// the folder last chosen, for as long as the window is open.
//
// The file is written whole or not at all (WholeFileWrite.h): under a
// temporary name beside it (".tolvane-<pid>-<n>.tmp"), flushed, and only
// then renamed over the target (one step within a folder). A write that fails
// (a full disk) leaves a file of that name byte for byte as it was, and no
// temporary; writing in place had emptied it before the disk filled.
#pragma once

#include <windows.h>

#include <string>

#include "core/log/LogModel.h"

namespace tolvane {

class LogSaver {
 public:
  // Shows the save dialog, owned by Owner; the chosen path, or empty when
  // the user cancelled.
  std::wstring Choose(HWND Owner);

  // Writes Store to Path, UTF-8 with a byte-order mark; 0 or the system's error.
  static DWORD Save(const LogStore& Store, const std::wstring& Path);

 private:
  std::wstring folder_;  // the folder last chosen; empty until then
};

}  // namespace tolvane
