// Whether a tool found only in the current folder (ToolLookup.h) may run
// without a question, and the user's Yes kept: by the SHA-256 of the tool's
// bytes, hashed by the system's CNG (bcrypt.dll, loaded from the system
// folder), in the per-user list "TrustedTools" beside "Exe" (Settings.h; the
// list's rule: TrustedTools.h).
//
// Trusted without a question: bytes equal to a trusted tool's (the same tool
// in another folder), or to Tolvane's own tool, qarn.exe beside Tolvane.exe
// (the Demo folder's copy). The hash is taken again at every job that runs
// such a tool, so a tool changed meanwhile asks again: under Wine the
// release's 0.37 MB qarn.exe takes 1.3 ms, the debug build's 3.65 MB
// 11.6 ms (bench_tool_trust), against a job's some 200 ms.
#pragma once

#include <string>
#include <string_view>

#include "services/Settings.h"

namespace tolvane {

// The SHA-256 of Bytes, as 64 lowercase hex digits; empty when the system
// cannot hash.
std::string Sha256Text(std::string_view Bytes);
// The same of a file's bytes; empty when it cannot be read or hashed.
std::string FileSha256(const std::string& Path);

class ToolTrust {
 public:
  ToolTrust(SettingsStore Store, std::string AppName) : store_(std::move(Store)), appName_(std::move(AppName)) {}

  struct Verdict {
    bool Trusted = false;
    std::string Sha256;  // the tool's bytes as hashed now; empty when they could not be read
  };
  // The tool at Path (a full path) as its bytes are now.
  Verdict Check(const std::string& Path) const;
  // The user said Yes to the tool at Path with the bytes Check hashed.
  void Trust(const std::string& Path, const std::string& Sha256) const;

 private:
  SettingsStore store_;
  std::string appName_;
};

}  // namespace tolvane
