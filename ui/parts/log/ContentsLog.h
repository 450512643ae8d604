// ContentsLog: the output of a Contents job (tool -p l ARCHIVE) in the log,
// as a table whose script names are links (ArchiveListing.h), and the ways to
// them: a click on a name, a double-click on it or Enter with the caret on
// its line, F4 there; each picks the script the name unpacks to.
//
// Beside the log panel: the job's output is held until the job ends (the
// columns' widths need every row), then the table goes to the log with
// whatever else the tool wrote, in its place and as it came. A tool that
// writes more than kMostHeld has gone past any table worth reading (a mod's
// 300 scripts list in some 12 KB; 4 MiB are 100,000 rows of short names):
// from there on its output flows into the log as any job's does.
// The names are underlined as the error links are (ErrorLinks.h), each link
// kept by its line's number in the view, so a trim or Clear Log takes it
// away with its line.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log/LogModel.h"

namespace tolvane {

class ContentsLog {
 public:
  // Picks the script whose name was chosen ("level1.qb", as the archive has it).
  using Picker = std::function<void(const std::string& Script)>;
  static constexpr std::size_t kMostHeld = 4u << 20;

  void SetPicker(Picker Pick) { pick_ = std::move(Pick); }

  // Job's output is held from now on.
  void Hold(std::uint32_t Job) {
    held_ = Job;
    bytes_.clear();
  }
  // Bytes of a job: true when they are held. Past kMostHeld the hold ends
  // and Spill gets what it held with Bytes, to be shown as it came.
  bool Take(std::uint32_t Job, std::string_view Bytes, std::string& Spill);
  // Job has ended: its output, when it was held.
  std::optional<std::string> Release(std::uint32_t Job);

  // The job's output into Feed: the tool's listings as tables, the rest as it
  // came; the names become links.
  void Write(LogFeed& Feed, std::string_view Output);
  // The log was emptied.
  void Clear() {
    links_.clear();
    markFrom_ = 0;
  }
  // Underlines the names the box (Length units of View) now holds.
  void Mark(HWND Box, const LogView& View, LONG Length, bool Rebuilt);

  // A click in the box: the name under the caret, if any, picked (true).
  bool OnClicked(HWND Box, const LogView& View);
  // A double-click, Enter or F4: the name on the caret's line picked (true).
  bool OnLinkChosen(HWND Box, const LogView& View);

 private:
  struct Link {
    std::uint64_t Line;  // its number in the view
    std::size_t Column;
    std::size_t Length;
    std::string Script;
  };
  const Link* OnLine(std::uint64_t Line) const;
  bool Pick(const Link* Chosen);

  std::optional<std::uint32_t> held_;
  std::string bytes_;
  std::vector<Link> links_;  // in line order
  std::uint64_t markFrom_ = 0;
  Picker pick_;
};

}  // namespace tolvane
