// Control and menu identifiers of Form1. Portable: no Windows header.
#pragma once

namespace tolvane {

namespace ctl {
// Each control's id is the name it had in the original design; the comment
// says which part owns it (ui/parts: FileListPart, JobPagesPart, LogPanel,
// InputLinePart, StatusBarPart; Form1 holds what the job buttons do) and the role its
// handlers are named after.
enum : int {
  Form = 0,      // the window itself, as a parent in the layout table
  Label1 = 101,  // FileListPart: the list's heading
  List1,         // FileListPart: the script file list (OnListClicked, OnListDoubleClicked)
  Option1,       // FileListPart: ".qb for Decompile" (OnQbOptionChosen)
  Option2,       // FileListPart: ".txt for Compile" (OnTxtOptionChosen)
  Command3,      // FileListPart: "Refresh" (OnRefreshClicked)
  TabStrip1,     // JobPagesPart: the job pages' tabs (OnTabChanged)
  Frame3,        // JobPagesPart: the "Exe" page
  Text4,         // Form1 (the jobs read it): the tool's name, on the "Exe" page
  Frame1,        // JobPagesPart: the "Decompile" page
  Combo1,        // JobPagesPart: the Decompile option
  Label8,        // JobPagesPart: "qb file name:"
  Label6,        // JobPagesPart: "txt file name:"
  Text1,         // JobPagesPart: the qb file name (OnQbNameChanged)
  Text2,         // JobPagesPart: the txt file name, which follows Text1 (OnTxtNameChanged)
  Command1,      // Form1: "Decompile", its page's default button (OnDecompileClicked)
  Command6,      // Form1: the kill button (OnKillClicked)
  Frame2,        // JobPagesPart: the "Compile" page
  Text3,         // JobPagesPart: the txt file name to compile
  Command2,      // Form1: "Compile" (OnCompileClicked)
  Frame4,        // JobPagesPart: the "UnPack" page
  Text5,         // JobPagesPart: the archive's name
  Command4,      // Form1: "Unpack" (OnUnpackClicked)
  rtfOut,        // LogPanel: the log's box (LogBox)
  Label7,        // Form1: "LOG:", under the log's box
  StatusBar1,    // StatusBarPart: the status bar
  Command7,      // Form1: "Browse..." on the Exe page: the tool by the system's open dialog (OnBrowseClicked)
  FilterText,    // FileListPart: the filter line above the list (OnFilterChanged)
  FilterCount,   // FileListPart: how many of how many files are listed
  Label9,        // InputLinePart: "Input:", before the input line
  Text6,  // InputLinePart: the input line, to the running tool (OnInputLineEnter, OnInputLineUp, OnInputLineDown)
  // Controls added since the original design are named after their roles.
  unpackBrowseButton,  // Form1: "Browse..." on the UnPack page: an archive to unpack (OnUnpackBrowseClicked)
  packPage,            // JobPagesPart: the "Pack" page
  packArchiveLabel,    // JobPagesPart: the caption of packArchiveField
  packArchiveField,    // JobPagesPart: the archive a Pack makes; empty: the UnPack page's
  packBrowseButton,    // Form1: "Browse..." on the Pack page (OnPackBrowseClicked)
  packButton,          // Form1: "Pack", its page's default button (OnPackClicked)
  contentsButton,      // Form1: "Contents" on the UnPack page: the archive's listing (OnContentsClicked)
};

// The job buttons: Decompile, Compile, Unpack, Pack, Contents.
constexpr bool IsJobButton(int Id) {
  return Id == Command1 || Id == Command2 || Id == Command4 || Id == packButton || Id == contentsButton;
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
  // The Job menu: 220 to 229; Form1 (OnStopClicked, OnDecompileAllClicked,
  // OnCompileAllClicked, OnCompileOnSaveClicked), InputLinePart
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
  // The Pack: 260 to 269; Form1 (OnPackClicked).
  packListed = 260,
};
}  // namespace menu

}  // namespace tolvane
