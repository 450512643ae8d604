// The per-user settings store: one string per (application, section, key).
//
// Kept in the registry of the current user as
//   HKEY_CURRENT_USER\<Root>\<application>\<section>   value <key> (REG_SZ;
//   a REG_EXPAND_SZ value written by hand is read with its %NAME% expanded)
// Root is "Software" for the program, so its entries live at
//   HKCU\Software\<application name>\QARN CMD, values "Exe", "TrustedTools", "Editor",
//   "WindowPlacement", "CompileOnSave" and "RecentFolders".
// Tests give a root of their own.
//
// Or, for a portable copy, in a file instead (SettingsFileBacking below,
// chosen once at start-up): each setting is the line "<section>.<key>=value"
// ("QARN CMD.Exe=qarn.exe"; IniFile.h), for whatever application name, and
// nothing goes to the registry. A list is one line too, its entries parted by
// "|"; a number or flag is decimal (1 or 0).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/IniFile.h"

namespace tolvane {

// The program's first entry: the script tool's executable name, written by
// every job that runs the tool (and by Decompile on every path) and read at
// start-up.
struct ToolSetting {
  static constexpr const char* Section = "QARN CMD";
  static constexpr const char* Key = "Exe";
  static constexpr const char* Default = "qarn.exe";
};

// Beside it, the tools that came with a folder and that the user let run:
// each entry the SHA-256 of the tool's bytes and its full path (REG_MULTI_SZ;
// TrustedTools.h).
struct TrustedToolsSetting {
  static constexpr const char* Section = ToolSetting::Section;
  static constexpr const char* Key = "TrustedTools";
};

// Beside it, File > Recent Folders: the folders opened last, the most recent
// first (REG_MULTI_SZ; RecentFolders.h).
struct RecentFoldersSetting {
  static constexpr const char* Section = "QARN CMD";
  static constexpr const char* Key = "RecentFolders";
};

// The window's place and size (ui/layout/WindowPlacement.h: "LEFT TOP WIDTH
// HEIGHT normal|maximised"), beside the tool's entry: written when the
// window closes, read when it opens.
struct PlacementSetting {
  static constexpr const char* Section = ToolSetting::Section;
  static constexpr const char* Key = "WindowPlacement";
};

// Job > Compile on Save, on (1) or off (0, also when missing): a DWORD beside
// the tool's entry.
struct CompileOnSaveSetting {
  static constexpr const char* Section = ToolSetting::Section;
  static constexpr const char* Key = "CompileOnSave";
};

// Beside it, the user's editor (EditorCommand.h: the command that opens a
// file at a line), written by Edit > Editor...; empty or missing: the
// system's editor for .txt.
struct EditorSetting {
  static constexpr const char* Section = ToolSetting::Section;
  static constexpr const char* Key = "Editor";
  static constexpr const char* Default = "";
};

// How many jobs of a batch run at once (Job > Jobs at once), a DWORD beside
// the tool's value; 0: one per processor.
struct JobsAtOnceSetting {
  static constexpr const char* Section = ToolSetting::Section;
  static constexpr const char* Key = "JobsAtOnce";
  static constexpr unsigned Default = 0;
};

// The store's file: this run's settings, and their writing. Made by
// SettingsFile.h, beside the whole-file write in services/files, which builds
// on this folder: so the store knows it by this face alone.
class SettingsFileBacking {
 public:
  virtual ~SettingsFileBacking() = default;
  // What the file held when this run read it, with every change saved since.
  virtual const IniFile& Values() const = 0;
  // Makes Change to this run's settings and to the file.
  virtual void Save(const std::function<void(IniFile&)>& Change) = 0;
};

class SettingsStore {
 public:
  // The registry, under HKEY_CURRENT_USER\Root.
  explicit SettingsStore(std::string Root = "Software") : root_(std::move(Root)) {}
  // The file File, shared by every copy of this store.
  explicit SettingsStore(std::shared_ptr<SettingsFileBacking> File) : file_(std::move(File)) {}

  // The stored string, or Default when the entry is missing (a stored empty
  // string is returned as it is).
  std::string GetSetting(const std::string& AppName, const std::string& Section, const std::string& Key,
                         const std::string& Default) const;
  // Creates the key as needed; failures are not reported (a file's first
  // one is: SettingsFile.h). A stored REG_EXPAND_SZ value that reads as
  // Setting already is left as it is.
  void SaveSetting(const std::string& AppName, const std::string& Section, const std::string& Key,
                   const std::string& Setting) const;

  // A list of strings (REG_MULTI_SZ); empty when the entry is missing or of
  // another type. Empty strings cannot be stored in such a value and are left out.
  std::vector<std::string> GetList(const std::string& AppName, const std::string& Section,
                                   const std::string& Key) const;
  void SaveList(const std::string& AppName, const std::string& Section, const std::string& Key,
                const std::vector<std::string>& List) const;
  // A DWORD value's being non-zero; false when it is missing or of another type.
  bool GetFlag(const std::string& AppName, const std::string& Section, const std::string& Key) const;
  // Writes it as a DWORD, 1 or 0; failures are not reported.
  void SaveFlag(const std::string& AppName, const std::string& Section, const std::string& Key, bool On) const;
  // A DWORD value, or Default when it is missing or of another type.
  unsigned GetNumber(const std::string& AppName, const std::string& Section, const std::string& Key,
                     unsigned Default) const;
  void SaveNumber(const std::string& AppName, const std::string& Section, const std::string& Key,
                  unsigned Number) const;

  const std::string& Root() const { return root_; }

 private:
  std::string KeyPath(const std::string& AppName, const std::string& Section) const;
  bool StoredExpandable(const std::string& AppName, const std::string& Section, const std::string& Key) const;
  // Creates the key as needed and writes the value; failures are not reported.
  void WriteValue(const std::string& AppName, const std::string& Section, const std::string& Key, unsigned long Type,
                  const void* Data, unsigned long Size) const;
  std::string root_;
  std::shared_ptr<SettingsFileBacking> file_;
};

}  // namespace tolvane
