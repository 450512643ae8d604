// The settings store in both its backings, the portable copy's file, and the
// whole-file write, on real files and the real registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Base.h"
#include "services/files/JobFiles.h"
#include "services/SystemServices.h"

namespace tolvane {

namespace {

using List = std::vector<std::string>;

// A folder of the test's own, removed with what it holds.
class Folder {
 public:
  Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int serial = 0;
    path_ = Narrow(temp) + "settings-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    CreateDirectoryW(Widen(path_).c_str(), nullptr);
  }
  ~Folder() {
    for (const std::string& name : Names()) {
      SetFileAttributesW(Widen(File(name)).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(Widen(File(name)).c_str());
    }
    RemoveDirectoryW(Widen(path_).c_str());
  }
  std::string File(const std::string& Name) const { return path_ + "\\" + Name; }
  List Names() const {
    List names;
    WIN32_FIND_DATAW found;
    UniqueFind find(FindFirstFileW(Widen(File("*")).c_str(), &found));
    if (!find) return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Narrow(found.cFileName));
    } while (FindNextFileW(find.get(), &found));
    return names;
  }
  void Write(const std::string& Name, const std::string& Bytes) const {
    ASSERT_EQ(WriteWholeFile(Widen(File(Name)), Bytes), 0u);
  }
  std::string Read(const std::string& Name) const {
    UniqueHandle file(CreateFileW(Widen(File(Name)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    if (!file) return "<unreadable " + std::to_string(GetLastError()) + ">";
    std::string bytes, chunk(1 << 16, '\0');
    DWORD read = 0;
    while (ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0)
      bytes.append(chunk.data(), read);
    return bytes;
  }

 private:
  std::string path_;
};

const std::string kApp = "settings_tests";
const std::string kSection = "QARN CMD";

// What the program keeps, through the store's API, and read back by a store
// made afresh (the next run): the same from the registry and from the file.
struct Kept {
  std::string Tool = "C:\\tools\\q=arn (2).exe";
  std::string Editor;  // a stored empty string stays empty
  std::string Placement = "120 80 700 560 maximised";
  List Folders = {"C:\\mods", "D:\\Caf\xC3\xA9 | more", "\\\\server\\share\\x0A"};
  List Trusted = {"C:\\tools\\qarn.exe"};
  bool CompileOnSave = true;
  unsigned JobsAtOnce = 4;

  void SaveTo(const SettingsStore& Store) const {
    Store.SaveSetting(kApp, kSection, "Exe", Tool);
    Store.SaveSetting(kApp, kSection, "Editor", Editor);
    Store.SaveSetting(kApp, kSection, "WindowPlacement", Placement);
    Store.SaveList(kApp, kSection, "RecentFolders", Folders);
    Store.SaveList(kApp, kSection, "TrustedTools", Trusted);
    Store.SaveFlag(kApp, kSection, "CompileOnSave", CompileOnSave);
    Store.SaveNumber(kApp, kSection, "JobsAtOnce", JobsAtOnce);
  }
  void ExpectIn(const SettingsStore& Store) const {
    EXPECT_EQ(Store.GetSetting(kApp, kSection, "Exe", "qarn.exe"), Tool);
    EXPECT_EQ(Store.GetSetting(kApp, kSection, "Editor", "<default>"), Editor);
    EXPECT_EQ(Store.GetSetting(kApp, kSection, "WindowPlacement", ""), Placement);
    EXPECT_EQ(Store.GetList(kApp, kSection, "RecentFolders"), Folders);
    EXPECT_EQ(Store.GetList(kApp, kSection, "TrustedTools"), Trusted);
    EXPECT_EQ(Store.GetFlag(kApp, kSection, "CompileOnSave"), CompileOnSave);
    EXPECT_EQ(Store.GetNumber(kApp, kSection, "JobsAtOnce", 99), JobsAtOnce);
  }
};

void ExpectNothingIn(const SettingsStore& Store) {
  EXPECT_EQ(Store.GetSetting(kApp, kSection, "Exe", "qarn.exe"), "qarn.exe");
  EXPECT_EQ(Store.GetList(kApp, kSection, "RecentFolders"), List{});
  EXPECT_FALSE(Store.GetFlag(kApp, kSection, "CompileOnSave"));
  EXPECT_EQ(Store.GetNumber(kApp, kSection, "JobsAtOnce", 99), 99u);
}

DWORD ValueType(const std::string& Root, const char* Name) {
  DWORD type = REG_NONE;
  const std::wstring key = Widen(Root + "\\" + kApp + "\\" + kSection);
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), Widen(Name).c_str(), RRF_RT_ANY, &type, nullptr, nullptr) !=
      ERROR_SUCCESS)
    return REG_NONE;
  return type;
}

std::shared_ptr<SettingsFile> FileOf(const Folder& Dir, std::vector<std::string>* Told = nullptr) {
  auto file = std::make_shared<SettingsFile>(Dir.File("Tolvane.ini"));
  if (Told) file->OnNotKept([Told](const std::string& Text) { Told->push_back(Text); });
  return file;
}

TEST(SettingsStore, TheRegistryKeepsEverySettingInItsOwnTypeAsBefore) {
  const std::string root = "Software\\TolvaneTests\\settings-" + std::to_string(GetCurrentProcessId());
  RegDeleteTreeW(HKEY_CURRENT_USER, Widen(root).c_str());
  const Kept kept;
  ExpectNothingIn(SettingsStore(root));
  kept.SaveTo(SettingsStore(root));
  kept.ExpectIn(SettingsStore(root));
  EXPECT_EQ(ValueType(root, "Exe"), static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(ValueType(root, "RecentFolders"), static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(ValueType(root, "CompileOnSave"), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(ValueType(root, "JobsAtOnce"), static_cast<DWORD>(REG_DWORD));
  RegDeleteTreeW(HKEY_CURRENT_USER, Widen(root).c_str());
}

// The same settings in a portable copy's file: one line each, every line
// there before kept, and read back by the next run.
TEST(SettingsStore, AFileKeepsEverySettingInALineOfItsOwn) {
  Folder dir;
  dir.Write("Tolvane.ini", "; kept\r\nUnknown.Name=kept too\r\n");
  ExpectNothingIn(SettingsStore(FileOf(dir)));
  const Kept kept;
  {
    const SettingsStore store(FileOf(dir));
    kept.SaveTo(store);
    kept.ExpectIn(store);  // this run's
  }
  kept.ExpectIn(SettingsStore(FileOf(dir)));  // the next run's
  EXPECT_EQ(dir.Read("Tolvane.ini"),
            "; kept\r\n"
            "Unknown.Name=kept too\r\n"
            "QARN CMD.Exe=C:\\tools\\q=arn (2).exe\r\n"
            "QARN CMD.Editor=\r\n"
            "QARN CMD.WindowPlacement=120 80 700 560 maximised\r\n"
            "QARN CMD.RecentFolders=C:\\mods|D:\\Caf\xC3\xA9 \\x7C more|\\\\server\\share\\x5Cx0A\r\n"
            "QARN CMD.TrustedTools=C:\\tools\\qarn.exe\r\n"
            "QARN CMD.CompileOnSave=1\r\n"
            "QARN CMD.JobsAtOnce=4\r\n");
  EXPECT_EQ(dir.Names(), List{"Tolvane.ini"}) << "a temporary was left";
}

// Two runs of one portable copy at once: each setting saved goes into the
// file as it is then, so neither run's setting undoes the other's.
TEST(SettingsStore, TwoRunsOfOneFileKeepEachOthersSettings) {
  Folder dir;
  dir.Write("Tolvane.ini", "");
  const SettingsStore first(FileOf(dir)), second(FileOf(dir));
  first.SaveNumber(kApp, kSection, "JobsAtOnce", 2);
  second.SaveSetting(kApp, kSection, "Exe", "second.exe");
  first.SaveFlag(kApp, kSection, "CompileOnSave", true);
  EXPECT_EQ(dir.Read("Tolvane.ini"),
            "QARN CMD.JobsAtOnce=2\r\nQARN CMD.Exe=second.exe\r\nQARN CMD.CompileOnSave=1\r\n");
}

// A file that cannot be written is read, keeps its bytes, and says so once:
// read-only, held open by another program that lets no one else write it,
// held open by one that lets no one even read it. What this run saves lasts
// for the run.
TEST(SettingsFile, AFileThatCannotBeWrittenIsReadNeverWrittenAndSaysSoOnce) {
  const std::string before = "QARN CMD.Exe=mine.exe\r\n; a comment\r\n";
  const std::string readOnly = "Tolvane.ini is read-only, so changed settings last only until Tolvane closes.";
  const std::string inUse =
      "Tolvane.ini is in use by another program, so changed settings last only until Tolvane closes.";
  const struct {
    const char* Name;
    DWORD Sharing;  // of the other program's handle; or read-only when ~0
    bool Readable;
    std::string Told;
  } cases[] = {
      {"read-only", ~0u, true, readOnly},
      {"open, reading shared", FILE_SHARE_READ, true, inUse},
      {"open, reading and deleting shared", FILE_SHARE_READ | FILE_SHARE_DELETE, true, inUse},
      {"open, nothing shared", 0, false, inUse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Folder dir;
    dir.Write("Tolvane.ini", before);
    const std::wstring path = Widen(dir.File("Tolvane.ini"));
    UniqueHandle other;
    if (c.Sharing == ~0u)
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    else
      other.reset(CreateFileW(path.c_str(), GENERIC_READ, c.Sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(c.Sharing == ~0u || other);

    std::vector<std::string> told;
    auto file = FileOf(dir);
    const SettingsStore store(file);
    EXPECT_EQ(store.GetSetting(kApp, kSection, "Exe", "qarn.exe"), c.Readable ? "mine.exe" : "qarn.exe");
    if (c.Readable) store.SaveSetting(kApp, kSection, "Exe", "mine.exe");  // no change: nothing to write
    store.SaveSetting(kApp, kSection, "Exe", "other.exe");
    file->OnNotKept([&](const std::string& Text) { told.push_back(Text); });  // told at once when given late
    store.SaveNumber(kApp, kSection, "JobsAtOnce", 2);
    store.SaveList(kApp, kSection, "RecentFolders", {"C:\\mods"});
    EXPECT_EQ(told, std::vector<std::string>{c.Told});
    EXPECT_EQ(store.GetSetting(kApp, kSection, "Exe", "qarn.exe"), "other.exe");
    EXPECT_EQ(store.GetNumber(kApp, kSection, "JobsAtOnce", 99), 2u);

    // Once the file can be written again, a setting saved goes into it.
    other.reset();
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(dir.Read("Tolvane.ini"), before);
    EXPECT_EQ(dir.Names(), List{"Tolvane.ini"}) << "a temporary was left";
    store.SaveNumber(kApp, kSection, "JobsAtOnce", 8);
    EXPECT_EQ(dir.Read("Tolvane.ini"), before + "QARN CMD.JobsAtOnce=8\r\n");
    EXPECT_EQ(told.size(), 1u);
  }
}

// Other failures name the system's reason; the file stays as it was.
TEST(SettingsFile, AFileGoneSaysWhyItCannotBeWritten) {
  Folder dir;
  dir.Write("Tolvane.ini", "");
  std::vector<std::string> told;
  const SettingsStore store(FileOf(dir, &told));
  DeleteFileW(Widen(dir.File("Tolvane.ini")).c_str());
  store.SaveSetting(kApp, kSection, "Exe", "gone.exe");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("Tolvane.ini cannot be written, so changed settings last only until Tolvane closes. ", 0), 0u)
      << told[0];
  EXPECT_GT(told[0].size(), 90u) << "no reason given";
  EXPECT_EQ(dir.Names(), List{}) << "the file was made again";
}

TEST(SettingsFile, OnlyAFileBesideTheProgramOfItsNameIsTaken) {
  Folder dir;
  EXPECT_EQ(SettingsFile::BesideProgram(dir.File("Tolvane.exe")), "");
  dir.Write("Tolvane.ini", "");
  EXPECT_EQ(SettingsFile::BesideProgram(dir.File("Tolvane.exe")), dir.File("Tolvane.ini"));
  EXPECT_EQ(SettingsFile::BesideProgram(dir.File("Tolvane 2.exe")), "") << "a renamed copy has its own";
  CreateDirectoryW(Widen(dir.File("Folder.ini")).c_str(), nullptr);
  EXPECT_EQ(SettingsFile::BesideProgram(dir.File("Folder.exe")), "") << "a folder is no file";
  RemoveDirectoryW(Widen(dir.File("Folder.ini")).c_str());
}

// The file is replaced whole: while another program holds it open (even
// letting others write and delete it) it keeps its old bytes, and a write
// waits for it to close, for a while; nothing is left beside it.
TEST(WholeFileWrite, TheFileIsReplacedWholeOrKeepsItsBytes) {
  Folder dir;
  const std::string old(1 << 20, 'o'), made(1 << 19, 'm');
  const std::wstring path = Widen(dir.File("Tolvane.ini"));
  dir.Write("Tolvane.ini", old);
  auto holder = [&] {
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
  };
  {
    UniqueHandle held = holder();
    ASSERT_TRUE(held);
    EXPECT_EQ(WriteWholeFile(path, made), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(dir.Read("Tolvane.ini"), old);
    EXPECT_EQ(dir.Names(), List{"Tolvane.ini"}) << "a temporary was left";
  }
  {
    UniqueHandle held = holder();
    std::thread release([&] {
      Sleep(200);
      held.reset();
    });
    EXPECT_EQ(WriteWholeFile(path, made), 0u) << "not tried again once the file was closed";
    release.join();
    EXPECT_EQ(dir.Read("Tolvane.ini"), made);
    EXPECT_EQ(dir.Names(), List{"Tolvane.ini"});
  }
  // Into a folder that is not there: the system's reason, nothing made.
  EXPECT_EQ(WriteWholeFile(Widen(dir.File("missing\\Tolvane.ini")), made), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace

}  // namespace tolvane
