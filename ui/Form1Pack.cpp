// Form1: the Pack (tab "Pack", Job > Pack Listed Scripts), which makes an
// archive of the .qb files the list shows, the archives' Browse..., and the
// UnPack page's Contents, what an archive holds.
#include "ui/Form1.h"

#include "core/jobs/JobRules.h"
#include "base/Base.h"
#include "core/files/FileRules.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

const wchar_t kArchiveFilter[] = L"Script archives (*.prx)\0*.prx\0All files (*.*)\0*.*\0";

// The dialog opens in the current folder (where the jobs run), on the
// archive the field names.
FileDialogRequest ArchiveRequest(const wchar_t* Title, const std::string& Current) {
  FileDialogRequest request;
  request.Title = Title;
  request.Filter = kArchiveFilter;
  request.DefaultExtension = L"prx";
  request.Initial = Widen(Current);
  request.Folder = Widen(CurrentDirectory());
  return request;
}

// A file of the current folder by its own name, any other by its full path.
std::string NameForField(const FileDialogAnswer& Answer) {
  const std::wstring folder = Answer.Path.substr(0, Answer.FolderLength);
  std::wstring current = Widen(CurrentDirectory());
  if (!current.empty() && current.back() != L'\\') current += L'\\';
  return Narrow(SameIgnoringCase(Narrow(folder), Narrow(current)) ? Answer.Path.substr(Answer.FolderLength)
                                                                  : Answer.Path);
}

// File of the current folder as the folder spells it ("Level1.QB" for
// "level1.qb"); empty when there is none (a folder of that name is none).
std::string SpelledInFolder(const std::string& File) {
  WIN32_FIND_DATAW data;
  const UniqueFind find(FindFirstFileW(Widen(File).c_str(), &data));
  if (!find || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
  // An exact name also finds a file by its short 8.3 name: that is another file.
  const std::string found = Narrow(data.cFileName);
  return SameIgnoringCase(found, File) ? found : std::string();
}

}  // namespace

// One job: the tool makes the archive of the page (or the UnPack page's) of
// every .qb file the list shows, the filter applied, by their own names.
void Form1::OnPackClicked() {
  if (JobRunning()) return;
  JobRequest request(JobKind::Pack, GetText(ctl::toolField), pages_.PackArchive());
  request.Scripts = fileList_.ListedScripts();
  runner_.Start(request);
}

// "Browse..." on the Pack page: an archive to make or to replace (the job
// asks before it replaces one that would change, so the dialog does not).
void Form1::OnPackBrowseClicked() {
  FileDialogRequest request = ArchiveRequest(L"Pack into the Archive", pages_.PackArchive());
  request.AskToReplace = false;
  const FileDialogAnswer answer = ChooseFileToSave(hwnd_, request);
  if (!answer.Path.empty()) pages_.SetPackArchive(NameForField(answer));
}

// "Contents" on the UnPack page: the tool lists the archive, and the log
// shows the list as a table whose names are links (ContentsLog.h).
void Form1::OnContentsClicked() {
  if (JobRunning()) return;
  runner_.Start({JobKind::List, GetText(ctl::toolField), GetText(ctl::archiveField)});
}

// A name of the table chosen: the script it unpacks to, of the list's kind
// (NAME.qb under ".qb for Decompile", NAME.txt under ".txt for Compile"),
// picked as a click in the list picks it; when the folder has none, the
// status bar says so.
void Form1::OnContentsNameChosen(const std::string& Script) {
  const std::string file = UnpackedScriptFile(Script, IsOptionSelected(ctl::txtOption) ? ".txt" : ".qb");
  const std::string found = SpelledInFolder(file);
  if (found.empty()) return SetStatusText(" " + file + " is not in this folder.");
  fileList_.PickScript(found);
}

// "Browse..." on the UnPack page: an archive that exists.
void Form1::OnUnpackBrowseClicked() {
  const FileDialogAnswer answer =
      ChooseFileToOpen(hwnd_, ArchiveRequest(L"Choose the Archive", GetText(ctl::archiveField)));
  if (!answer.Path.empty()) pages_.SetArchive(NameForField(answer));
}

}  // namespace tolvane
