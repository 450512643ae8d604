// Control and menu identifiers of Form1. Portable: no Windows header.
#pragma once

namespace tolvane {

namespace ctl {
// Each control's id names its role (its name in the original design is in
// the layout table, FormLayout.cpp, and nowhere else); the comment says which part owns it (ui/parts: FileListPart,
// JobPagesPart, JobsPart, LogPanel, InputLinePart, StatusBarPart; Form1 makes
// every one and places logLabel) and its handlers.
enum : int {
  Form = 0,           // the window itself, as a parent in the layout table
  listHeading = 101,  // FileListPart: the list's heading
  fileList,           // FileListPart: the script file list (OnListClicked, OnListDoubleClicked)
  qbOption,           // FileListPart: ".qb for Decompile" (OnQbOptionChosen)
  txtOption,          // FileListPart: ".txt for Compile" (OnTxtOptionChosen)
  refreshButton,      // FileListPart: "Refresh" (OnRefreshClicked)
  jobTabs,            // JobPagesPart: the job pages' tabs (OnTabChanged)
  exePage,            // JobPagesPart: the "Exe" page
  toolField,          // JobsPart (the jobs read it, and save it): the tool's name, on the "Exe" page
  decompilePage,      // JobPagesPart: the "Decompile" page
  decompileOption,    // JobPagesPart: the Decompile option
  qbNameLabel,        // JobPagesPart: "qb file name:"
  txtNameLabel,       // JobPagesPart: "txt file name:"
  qbNameField,        // JobPagesPart: the qb file name (OnQbNameChanged)
  txtNameField,       // JobPagesPart: the txt file name, which follows qbNameField (OnTxtNameChanged)
  decompileButton,    // JobsPart: "Decompile", its page's default button (OnDecompileClicked)
  killButton,         // JobsPart: the kill button (OnKillClicked)
  compilePage,        // JobPagesPart: the "Compile" page
  compileNameField,   // JobPagesPart: the txt file name to compile
  compileButton,      // JobsPart: "Compile" (OnCompileClicked)
  unpackPage,         // JobPagesPart: the "UnPack" page
  archiveField,       // JobPagesPart: the archive's name
  unpackButton,       // JobsPart: "Unpack" (OnUnpackClicked)
  logBox,             // LogPanel: the log's box (LogBox)
  logLabel,           // Form1: "LOG:", under the log's box
  statusBar,          // StatusBarPart: the status bar
  toolBrowseButton,   // JobsPart: "Browse..." on the Exe page: the tool by an open dialog (OnToolBrowseClicked)
  filterField,        // FileListPart: the filter line above the list (OnFilterChanged)
  filterCount,        // FileListPart: how many of how many files are listed
  inputLabel,         // InputLinePart: "Input:", before the input line
  inputLine,  // InputLinePart: the input line, to the running tool (OnInputLineEnter, OnInputLineUp, OnInputLineDown)
  unpackBrowseButton,  // JobsPart: "Browse..." on the UnPack page: an archive to unpack (OnUnpackBrowseClicked)
  packPage,            // JobPagesPart: the "Pack" page
  packArchiveLabel,    // JobPagesPart: the caption of packArchiveField
  packArchiveField,    // JobPagesPart: the archive a Pack makes; empty: the UnPack page's
  packBrowseButton,    // JobsPart: "Browse..." on the Pack page (OnPackBrowseClicked)
  packButton,          // JobsPart: "Pack", its page's default button (OnPackClicked)
  contentsButton,      // JobsPart: "Contents" on the UnPack page: the archive's listing (OnContentsClicked)
};

// The job buttons: Decompile, Compile, Unpack, Pack, Contents.
constexpr bool IsJobButton(int Id) {
  return Id == decompileButton || Id == compileButton || Id == unpackButton || Id == packButton || Id == contentsButton;
}
}  // namespace ctl

namespace menu {
enum : int {
  exit = 201,   // Form1 (OnExitClicked)
  about = 202,  // Form1 (OnAboutClicked)
  // The log's (210-219): LogPanel (OnSaveLogClicked, OnCopyClicked,
  // OnSelectAllClicked, OnClearLogClicked).
  saveLog = 210,
  copy = 211,
  selectAll = 212,
  clearLog = 213,
  // Edit > Find..., Find Next, Find Previous: LogFind (OnFindClicked, OnFindNextClicked).
  find = 214,
  findNext = 215,
  findPrevious = 216,
  // The Job menu: 220 to 229; BatchPart (OnStopClicked, OnDecompileAllClicked,
  // OnCompileAllClicked), JobsPart (OnCompileOnSaveClicked), InputLinePart
  // (OnEndInputClicked); Jobs at once: JobsAtOncePart (OnJobsAtOnceClicked).
  stop = 220,
  decompileAll = 221,
  compileAll = 222,
  compileOnSave = 223,
  endInput = 224,
  jobsAtOnce1 = 225,
  jobsAtOnce2 = 226,
  jobsAtOnce4 = 227,
  jobsAtOnce8 = 228,
  jobsPerProcessor = 229,
  // Choosing the folder: 230 to 239; FileListPart (OnOpenFolderClicked),
  // File > Recent Folders: RecentFoldersMenu, one for each of its eight
  // (OnRecentFolderChosen).
  openFolder = 230,
  recentFolder = 231,
  // The list: 240 to 249; FileListPart (OnFilterListClicked).
  filterList = 240,
  // The user's editor: 250 to 259; EditorPart (OnEditorClicked,
  // OnEditScriptClicked, OnShowInExplorerClicked), and the log's links:
  // LogPanel (OnNextErrorClicked, OnPreviousErrorClicked).
  editor = 250,
  editScript = 251,
  showInExplorer = 252,
  nextError = 253,
  previousError = 254,
  problems = 255,  // Job > Problems: ProblemsPart (OnProblemsClicked)
  // The Pack: 260 to 269; JobsPart (OnPackClicked).
  packListed = 260,
};
}  // namespace menu

}  // namespace tolvane
