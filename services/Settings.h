// The per-user settings store: one string per (application, section, key).
//
// Kept in the registry of the current user as
//   HKEY_CURRENT_USER\<Root>\<application>\<section>   value <key> (REG_SZ;
//   a REG_EXPAND_SZ value written by hand is read with its %NAME% expanded)
// Root is "Software" for the program, so its one entry lives at
//   HKCU\Software\<application name>\QARN CMD, value "Exe".
// Tests give a root of their own.
#pragma once

#include <string>

// The program's one entry: the script tool's executable name, written by
// every job that runs the tool (and by Decompile on every path) and read at
// start-up.
struct ToolSetting {
  static constexpr const char* Section = "QARN CMD";
  static constexpr const char* Key = "Exe";
  static constexpr const char* Default = "qarn.exe";
};

// How many jobs of a batch run at once (Job > Jobs at once), a DWORD beside
// the tool's value; 0: one per processor.
struct JobsAtOnceSetting {
  static constexpr const char* Section = ToolSetting::Section;
  static constexpr const char* Key = "JobsAtOnce";
  static constexpr unsigned Default = 0;
};

class SettingsStore {
 public:
  explicit SettingsStore(std::string Root = "Software") : root_(std::move(Root)) {}

  // The stored string, or Default when the entry is missing (a stored empty
  // string is returned as it is).
  std::string GetSetting(const std::string& AppName, const std::string& Section, const std::string& Key,
                         const std::string& Default) const;
  // Creates the key as needed; failures are not reported. A stored
  // REG_EXPAND_SZ value that reads as Setting already is left as it is.
  void SaveSetting(const std::string& AppName, const std::string& Section, const std::string& Key,
                   const std::string& Setting) const;

  // A DWORD value, or Default when it is missing or of another type.
  unsigned GetNumber(const std::string& AppName, const std::string& Section, const std::string& Key,
                     unsigned Default) const;
  void SaveNumber(const std::string& AppName, const std::string& Section, const std::string& Key,
                  unsigned Number) const;

  const std::string& Root() const { return root_; }

 private:
  std::string KeyPath(const std::string& AppName, const std::string& Section) const;
  bool StoredExpandable(const std::string& AppName, const std::string& Section, const std::string& Key) const;
  std::string root_;
};
