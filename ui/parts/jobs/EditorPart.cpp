#include "ui/parts/jobs/EditorPart.h"

#include <optional>
#include <utility>

#include "base/Base.h"
#include "ui/parts/jobs/EditorDialog.h"
#include "core/files/FileRules.h"
#include "services/SystemServices.h"

namespace tolvane {

void EditorPart::Attach(HWND Window, Wiring Wires) {
  window_ = Window;
  wires_ = std::move(Wires);
}

void EditorPart::Open(const std::string& Path, int Line) {
  const std::string problem = EditorLauncher::Open(window_, wires_.ReadEditor(), Path, Line);
  if (!problem.empty()) wires_.ShowMessage(problem);
}

void EditorPart::OnEditorClicked() {
  const std::optional<std::string> chosen =
      EditorDialog::Show(window_, wires_.ReadEditor(), EditorLauncher::InstalledEditors());
  // An empty command is an answer as well and is saved; only Cancel leaves the setting alone.
  if (chosen) wires_.SaveEditor(*chosen);
}

std::string EditorPart::ScriptText(const std::string& Picked) {
  // A bare ".qb" has no name to keep and stays as it is; "Level.QB" gives "Level.txt".
  if (Picked.size() > 3 && EndsWithIgnoringCase(Picked, ".qb")) return Picked.substr(0, Picked.size() - 3) + ".txt";
  return Picked;
}

// A .qb pick whose NAME.txt is missing is offered its Decompile first; the
// editor then opens from a later Edit Script.
void EditorPart::OnEditScriptClicked() {
  const std::string picked = wires_.PickedFile();
  if (picked.empty()) return wires_.ShowMessage("Pick a script in the list first: Edit Script opens its .txt file.");
  const std::string text = ScriptText(picked);
  const std::string path = FullPath(text);
  if (IsFile(path)) return Open(path, 1);
  // The two names differ only for a .qb pick. Answering No ends here without a message.
  if (text != picked && wires_.AskYesNo(text + " does not exist yet. Decompile " + picked + " first?"))
    wires_.Decompile(picked);
  else if (text == picked)
    wires_.ShowMessage(text + " is no longer there.");
}

void EditorPart::OnShowInExplorerClicked() {
  const std::string problem = EditorLauncher::ShowInExplorer(CurrentDirectory(), wires_.PickedFile());
  if (!problem.empty()) wires_.ShowMessage(problem);
}

}  // namespace tolvane
