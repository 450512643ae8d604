// The tools that came with a folder, and which of them the user has let run
// as the script tool.
//
// A bare tool name found only in the current folder (the data folder the
// user opened, a downloaded mod's among them) runs only once the user has
// said so. The answer is kept per user as a list of entries, each the
// SHA-256 of the tool's bytes (64 hex digits), a blank and its full path:
// bytes equal to any entry's run without a question (the same tool in
// another folder), other bytes at a trusted path ask again. The path keeps
// the list to one entry a place: a changed tool replaces its old entry.
// Portable: the hashing and the store are the system's (ToolTrust.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

struct TrustedTool {
  std::string Sha256;  // 64 lowercase hex digits
  std::string Path;
};

class TrustedTools {
 public:
  // The most entries kept: the oldest go beyond it (a tool trusted that
  // long ago asks again). 64 entries of a 260-character path are 21 KB.
  static constexpr std::size_t kMostKept = 64;

  TrustedTools() = default;
  // The stored entries, the newest first; one that does not read as an
  // entry (a value edited by hand) is passed by, and of two for one path
  // the newer is kept.
  static TrustedTools FromStored(const std::vector<std::string>& Stored);
  // The entries as they are stored.
  std::vector<std::string> Stored() const;

  // Whether a tool of these bytes may run without a question (Sha256 as
  // FileSha256 gives it; empty: bytes that could not be read, never trusted).
  bool TrustsBytes(const std::string& Sha256) const;
  // The tool at Path with these bytes trusted: its entry first, replacing
  // Path's older one (letter case ignored, as the system compares paths).
  void Add(const std::string& Path, const std::string& Sha256);

  const std::vector<TrustedTool>& Entries() const { return entries_; }

 private:
  std::vector<TrustedTool> entries_;
};

// Whether Text is a SHA-256 as the list keeps it: 64 hex digits.
bool IsSha256Text(const std::string& Text);

// The texts. Path is the tool's full path.
// The question before a job runs a tool that came with the folder (No is
// its default): "qarn.exe in C:\Downloads\mod came with this folder. Run it
// as the script tool?"
std::string FolderToolQuestion(const std::string& Path);
// The red line when the answer was No.
std::string FolderToolRefusedLine(const std::string& Path);
// The red line when nothing may ask: the start-up run, a batch's job whose
// tool changed after the batch asked, a job while a box is open.
std::string FolderToolNotAskedLine(const std::string& Path);

}  // namespace tolvane
