// Form1: the parts told of each other and of the jobs, the menus and their
// keys.
#include "ui/Form1.h"

#include <iterator>

#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/parts/FormParts.h"
#include "core/input/InputRules.h"
#include "core/jobs/JobRules.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

// The menu commands' keys, shown in the menus after a tab.
const ACCEL kShortcuts[] = {
    {FVIRTKEY | FCONTROL, 'O', menu::openFolder},
    {FVIRTKEY | FCONTROL, 'S', menu::saveLog},
    {FVIRTKEY | FCONTROL, 'C', menu::copy},
    {FVIRTKEY | FCONTROL, 'A', menu::selectAll},
    {FVIRTKEY, VK_ESCAPE, menu::stop},
    {FVIRTKEY | FCONTROL | FSHIFT, 'D', menu::decompileAll},
    {FVIRTKEY | FCONTROL | FSHIFT, 'C', menu::compileAll},
    {FVIRTKEY | FCONTROL | FSHIFT, 'P', menu::packListed},
    {FVIRTKEY | FCONTROL, 'F', menu::find},
    {FVIRTKEY, VK_F3, menu::findNext},
    {FVIRTKEY | FSHIFT, VK_F3, menu::findPrevious},
    {FVIRTKEY | FCONTROL, 'L', menu::filterList},
    {FVIRTKEY | FCONTROL | FSHIFT, 'W', menu::compileOnSave},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Z', menu::endInput},
    {FVIRTKEY | FCONTROL, 'E', menu::editScript},
    {FVIRTKEY, VK_F4, menu::nextError},
    {FVIRTKEY | FSHIFT, VK_F4, menu::previousError},
    {FVIRTKEY | FCONTROL | FSHIFT, 'M', menu::problems},
};

}  // namespace

void Form1::WireParts() {
  FileListPart::Wiring list;
  list.FolderLocked = [this] { return JobRunning(); };
  list.ShowMessage = [this](const std::string& Text) { ShowMessage(Text, kTitle, 0); };
  list.ShowFolder = [this](const std::string& Folder) {
    SetWindowTextW(hwnd_, Widen(FolderCaption(kTitle, Folder)).c_str());
  };
  list.FolderLeft = [this](const std::string& Folder) { pages_.FollowFolder(Folder); };
  list.ShowPage = [this](int Page) { pages_.SelectPage(Page); };
  list.ListRead = [this] { UpdateJobControls(); };
  list.ScriptPicked = [this](const std::string& File) { pages_.FillNameFields(File); };
  list.ArchivePicked = [this](const std::string& File) { pages_.SetArchive(File); };
  list.RunPageJob = [this] { pages_.RunPageJob(); };
  list.FolderOpened = [this](const std::string& Folder) {
    recentFolders_.Add(Folder);
    compileOnSave_.OnFolderEntered();
  };
  list.FolderChanged = [this](const FolderReport& Report) { compileOnSave_.OnFolderChanged(Report); };
  fileList_.Attach(hwnd_, std::move(list));

  RecentFoldersMenu::Wiring recent;
  recent.Open = [this](const std::string& Folder) { return fileList_.Open(Folder); };
  recent.Ask = [this](const std::string& Question) { return AskYesNo(Question); };
  recentFolders_.Attach(&settings_, appName_, std::move(recent));

  LogFind::Wiring find;
  find.Box = [this] { return logPanel_.Box(); };
  find.Feed = [this]() -> const LogFeed& { return logPanel_.Feed(); };
  find.ShowStatus = [this](const std::string& Text) { SetStatusText(Text); };
  find_.Attach(hwnd_, std::move(find));

  CompileOnSave::Wiring save;
  save.JobRunning = [this] { return JobRunning(); };
  save.InTick = [this] { return InTick(); };
  save.Compile = [this](const std::string& File, const std::string& Cause) {
    JobRequest request(JobKind::Compile, GetText(ctl::toolField), File);
    request.Cause = Cause;
    runner_.Start(request);
  };
  compileOnSave_.Attach(hwnd_, std::move(save));

  JobPagesPart::Wiring pages;
  pages.SelectOption = [this](int Id) { fileList_.SelectOption(Id); };
  pages.CompileChosen = [this] { return fileList_.IsOptionSelected(ctl::txtOption); };
  pages.PressJobButton = [this](int Id) { ClickJobButton(Id); };
  pages_.Attach(hwnd_, std::move(pages));

  InputLinePart::Wiring input;
  input.Send = [this](JobId Id, const std::string& Line) { return runner_.SendInput(Id, Line); };
  input.End = [this](JobId Id) { return runner_.EndInput(Id); };
  input.TakesInput = [this](JobId Id) { return runner_.TakesInput(Id); };
  input.Waiting = [this](JobId Id) { return runner_.InputWaiting(Id); };
  // A job kept apart that waits shows its prompt at once, and its answer
  // follows it (LogPanel.h).
  input.Echo = [this](JobId Id, const std::string& Line) {
    logPanel_.Input(Id, Line, InputWaits::AnsweredLine(TimeOfDay(), runner_.NameOf(Id)));
  };
  input.Waits = [this](JobId Id) { logPanel_.JobWaits(Id, InputWaits::WaitingLine(TimeOfDay(), runner_.NameOf(Id))); };
  input.FocusElsewhere = [this] { SetFocus(Control(ctl::logBox)); };
  input.NameOf = [this](JobId Id) { return runner_.NameOf(Id); };
  input.ShowStatus = [this](const std::string& Text) { SetStatusText(Text); };
  inputLine_.Attach(hwnd_, Control(ctl::inputLine), Control(ctl::inputLabel), std::move(input));

  EditorPart::Wiring editor;
  editor.PickedFile = [this] { return fileList_.PickedFile(); };
  editor.ReadEditor = [this] {
    return settings_.GetSetting(appName_, EditorSetting::Section, EditorSetting::Key, EditorSetting::Default);
  };
  editor.SaveEditor = [this](const std::string& Command) {
    settings_.SaveSetting(appName_, EditorSetting::Section, EditorSetting::Key, Command);
  };
  editor.ShowMessage = [this](const std::string& Text) { ShowMessage(Text, kTitle, 0); };
  editor.AskYesNo = [this](const std::string& Question) { return AskYesNo(Question); };
  editor.Decompile = [this](const std::string& QbFile) {
    pages_.FillNameFields(QbFile);
    ClickJobButton(ctl::decompileButton);
  };
  editor_.Attach(hwnd_, std::move(editor));

  problems_.Attach(hwnd_, {[this](const std::string& Path, int Line) { editor_.Open(Path, Line); }, dialogFont_.get()});
}

void Form1::CreateMenus() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, menu::openFolder, L"&Open Folder...\tCtrl+O");
  AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recentFolders_.Create()), L"&Recent Folders");
  AppendMenuW(file, MF_STRING, menu::showInExplorer, L"Open Folder in &Explorer");
  AppendMenuW(file, MF_STRING, menu::saveLog, L"&Save Log As...\tCtrl+S");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, menu::exit, L"E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, menu::copy, L"&Copy\tCtrl+C");
  AppendMenuW(edit, MF_STRING, menu::selectAll, L"Select &All\tCtrl+A");
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(edit, MF_STRING, menu::find, L"&Find...\tCtrl+F");
  AppendMenuW(edit, MF_STRING, menu::findNext, L"Find &Next\tF3");
  AppendMenuW(edit, MF_STRING, menu::findPrevious, L"Find &Previous\tShift+F3");
  AppendMenuW(edit, MF_STRING, menu::filterList, L"Filter the &List\tCtrl+L");
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(edit, MF_STRING, menu::clearLog, L"Clea&r Log");
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(edit, MF_STRING, menu::editor, L"&Editor...");
  HMENU job = CreatePopupMenu();
  AppendMenuW(job, MF_STRING | MF_GRAYED, menu::decompileAll, L"Decompile &All Listed\tCtrl+Shift+D");
  AppendMenuW(job, MF_STRING | MF_GRAYED, menu::compileAll, L"Compile A&ll Listed\tCtrl+Shift+C");
  AppendMenuW(job, MF_STRING, menu::packListed, L"Pac&k Listed Scripts\tCtrl+Shift+P");
  AppendMenuW(job, MF_STRING, menu::compileOnSave, L"Compile on Sa&ve\tCtrl+Shift+W");
  AppendMenuW(job, MF_POPUP, reinterpret_cast<UINT_PTR>(jobsAtOnce_.CreateMenu()), L"Jobs at &once");
  AppendMenuW(job, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(job, MF_STRING, menu::editScript, L"&Edit Script\tCtrl+E");
  AppendMenuW(job, MF_STRING, menu::nextError, L"&Next Error\tF4");
  AppendMenuW(job, MF_STRING, menu::previousError, L"&Previous Error\tShift+F4");
  AppendMenuW(job, MF_STRING, menu::problems, L"Pro&blems\tCtrl+Shift+M");
  AppendMenuW(job, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(job, MF_STRING | MF_GRAYED, menu::stop, L"&Stop\tEsc");                    // while no job runs
  AppendMenuW(job, MF_STRING | MF_GRAYED, menu::endInput, L"End &Input\tCtrl+Shift+Z");  // while no tool takes input
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, menu::about, L"&About");
  menuBar_.reset(CreateMenu());
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(job), L"&Job");
  AppendMenuW(menuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  shortcuts_.reset(CreateAcceleratorTableW(const_cast<ACCEL*>(kShortcuts), static_cast<int>(std::size(kShortcuts))));
}

// Runs for whichever popup is about to open. Setting an item by command does nothing in a menu
// that lacks it, so the updates below need not know which popup they were given.
void Form1::OnInitMenuPopup(HMENU Menu) {
  // A true result means the popup was the recent folders' own, which holds none of the items set
  // below.
  if (recentFolders_.Fill(Menu)) return;
  // Also sent before a shortcut's command, which a greyed item does not get.
  // The folder stays as it is while a job's child runs in it.
  EnableMenuItem(Menu, menu::openFolder, MF_BYCOMMAND | (JobRunning() ? MF_GRAYED : MF_ENABLED));
  logPanel_.UpdateMenu(Menu);
  UpdateBatchMenu(Menu);
  jobsAtOnce_.UpdateMenu(Menu);
}

}  // namespace tolvane
