#include "ui/parts/jobs/JobPagesPart.h"

#include <commctrl.h>

#include <iterator>
#include <optional>
#include <utility>

#include "base/Base.h"
#include "ui/parts/FormControls.h"
#include "core/jobs/JobRules.h"
#include "services/files/JobFiles.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {
const wchar_t* const kTabCaptions[] = {L"Exe", L"Decompile", L"Compile", L"UnPack", L"Pack"};
constexpr int kPages = JobPagesPart::kPageCount;

// The job button of each page, tabs 1 to 5 ("Exe" has none).
const int kPageJobs[] = {0, ctl::decompileButton, ctl::compileButton, ctl::unpackButton, ctl::packButton};

// Each page's default button: Enter in one of the page's fields presses it.
struct PageDefault {
  int Field;
  int Button;
};
const PageDefault kPageDefaults[] = {
    {ctl::decompileOption, ctl::decompileButton}, {ctl::qbNameField, ctl::decompileButton},
    {ctl::txtNameField, ctl::decompileButton},    {ctl::compileNameField, ctl::compileButton},
    {ctl::archiveField, ctl::unpackButton},       {ctl::packArchiveField, ctl::packButton}};
}  // namespace

void JobPagesPart::Attach(HWND Window, Wiring Wires) {
  window_ = Window;
  wires_ = std::move(Wires);
  HWND tabs = Control(ctl::jobTabs);
  for (int i = 0; i < kPages; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kTabCaptions[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  HWND combo = Control(ctl::decompileOption);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"-vivu1"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L" "));
  SendMessageW(combo, CB_SETCURSEL,
               SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L" ")), 0);
  // An empty archive field packs the UnPack page's archive: the field says so.
  SendMessageW(Control(ctl::packArchiveField), EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(L"the UnPack page's archive"));
}

HWND JobPagesPart::Control(int Id) const { return FormControl(window_, Id); }

int JobPagesPart::SelectedPage() const {
  return static_cast<int>(SendMessageW(Control(ctl::jobTabs), TCM_GETCURSEL, 0, 0)) + 1;
}

void JobPagesPart::SelectPage(int Page) {
  // TCM_SETCURSEL sends no notification, so the change is handled here.
  if (SelectedPage() == Page) return;
  SendMessageW(Control(ctl::jobTabs), TCM_SETCURSEL, static_cast<WPARAM>(Page - 1), 0);
  OnTabChanged();
}

void JobPagesPart::OnTabChanged() {
  const int tab = SelectedPage();
  ShowWindow(Control(ctl::exePage), tab == 1 ? SW_SHOW : SW_HIDE);
  if (tab == 2) {
    ShowWindow(Control(ctl::decompilePage), SW_SHOW);
    wires_.SelectOption(ctl::qbOption);
  } else {
    ShowWindow(Control(ctl::decompilePage), SW_HIDE);
  }
  if (tab == 3) {
    ShowWindow(Control(ctl::compilePage), SW_SHOW);
    wires_.SelectOption(ctl::txtOption);
  } else {
    ShowWindow(Control(ctl::compilePage), SW_HIDE);
  }
  ShowWindow(Control(ctl::unpackPage), tab == 4 ? SW_SHOW : SW_HIDE);
  ShowWindow(Control(ctl::packPage), tab == 5 ? SW_SHOW : SW_HIDE);
}

void JobPagesPart::RunPageJob() {
  const int tab = SelectedPage();
  if (tab >= 1 && tab <= kPages && kPageJobs[tab - 1]) wires_.PressJobButton(kPageJobs[tab - 1]);
}

int JobPagesPart::DefaultButtonOf(HWND Field) const {
  for (const PageDefault& page : kPageDefaults)
    if (Field == Control(page.Field)) return page.Button;
  return 0;
}

// Each field gets the text the job reads back as exactly this file
// (NameField.h: FieldTextFor): "level1" for level1.qb, but "a.qb.qb" for
// a.qb.qb, whose txtNameField reads "a.qb" (a.qb.txt).
void JobPagesPart::FillNameFields(const std::string& FileName) {
  if (wires_.CompileChosen()) {
    SetControlText(Control(ctl::compileNameField), FieldTextFrom(FileName, ".txt", ".txt"));
    picked_[2] = ControlText(Control(ctl::compileNameField));
  } else {
    txtName_.Picked();
    SetControlText(Control(ctl::qbNameField), FieldTextFrom(FileName, ".qb", ".qb"));
    OnQbNameChanged();  // also when the text was already there and no change was told
    picked_[0] = ControlText(Control(ctl::qbNameField));
    picked_[1] = ControlText(Control(ctl::txtNameField));
  }
}

// The archive field keeps its name: its default, qb_scripts.prx, is the
// name most folders' archive has, and a job on a missing one says so.
void JobPagesPart::FollowFolder(const std::string& OldFolder) {
  const struct {
    int Id;
    const char* Extension;
  } fields[] = {{ctl::qbNameField, ".qb"}, {ctl::txtNameField, ".txt"}, {ctl::compileNameField, ".txt"}};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    HWND field = Control(fields[i].Id);
    const std::string text = ControlText(field);
    if (text.empty() || IsDeviceName(text)) continue;
    const std::string file = NameAsTyped(text, fields[i].Extension) + fields[i].Extension;
    // A full path names the same file from either folder.
    const bool full = file.size() > 1 && (file[1] == ':' || file[0] == '\\' || file[0] == '/');
    const bool inOld = PathExists(full ? file : OldFolder + "\\" + file), inNew = PathExists(file);
    if (!EmptiedByFolderChange(text == picked_[i], inOld, inNew)) continue;
    SetControlText(field, std::string());
    if (fields[i].Id == ctl::qbNameField) OnQbNameChanged();  // a following txt file name goes with it
  }
}

void JobPagesPart::SetArchive(const std::string& File) { SetControlText(Control(ctl::archiveField), File); }

void JobPagesPart::SetPackArchive(const std::string& File) { SetControlText(Control(ctl::packArchiveField), File); }

std::string JobPagesPart::PackArchive() const {
  const std::string own = ControlText(Control(ctl::packArchiveField));
  return own.empty() ? ControlText(Control(ctl::archiveField)) : own;
}

// Typing in "qb file name" carries the name into "txt file name" while that
// still holds what was put there (FollowingField.h).
void JobPagesPart::OnQbNameChanged() {
  if (const std::optional<std::string> follows = txtName_.LeadChanged(ControlText(Control(ctl::qbNameField))))
    SetControlText(Control(ctl::txtNameField), *follows);
}

void JobPagesPart::OnTxtNameChanged() { txtName_.Changed(ControlText(Control(ctl::txtNameField))); }

}  // namespace tolvane
