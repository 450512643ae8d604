// Where the jobs find the tool, and whether one that came with the folder
// runs: the SHA-256 against known vectors, the search order against real
// folders and the PATH, and the real program opened on a mod folder that
// brings its own qarn.exe, with and without a tool beside Tolvane.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/Form1.h"
#include "ui/tests/support/FormTestSupport.h"
#include "core/jobs/JobRules.h"
#include "services/SystemServices.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

using formtest::CurrentDir;
using formtest::ExeDir;
using formtest::MessageBoxWatcher;
using formtest::ReadFileBytes;
using formtest::SeenBox;
using formtest::TempDir;
using toolnames::ToolPlace;

void Copy(const std::string& From, const std::string& To) {
  ASSERT_TRUE(CopyFileW(Widen(From).c_str(), Widen(To).c_str(), FALSE)) << From << " -> " << To;
}

// One byte of the program at Path changed, in its DOS stub's text: it still runs.
void ChangeAByte(const std::string& Path) {
  std::string bytes = ReadFileBytes(Path);
  const std::size_t stub = bytes.find("DOS mode");
  ASSERT_NE(stub, std::string::npos);
  bytes[stub] = 'd';
  const UniqueHandle file(CreateFileW(Widen(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  ASSERT_TRUE(file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

std::size_t Count(const std::string& Text, const std::string& Part) {
  std::size_t n = 0;
  for (std::size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 20000) {
  for (int waited = 0; waited < TimeoutMs; waited += 50) {
    if (Done()) return true;
    Sleep(50);
  }
  return Done();
}

TEST(Sha256, TheSystemsHashGivesTheKnownVectors) {
  EXPECT_EQ(Sha256Text("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Text(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A file of many reads: a million 'a'.
  TempDir dir;
  dir.Write("million", std::string(1000000, 'a'));
  EXPECT_EQ(FileSha256(dir.File("million")), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(FileSha256(dir.File("missing")), "");
}

// The PATH for the scope.
class PathVariable {
 public:
  explicit PathVariable(const std::string& Value) {
    wchar_t old[32767];
    const DWORD n = GetEnvironmentVariableW(L"PATH", old, 32767);
    had_ = n > 0 && n < 32767;
    if (had_) old_.assign(old, n);
    SetEnvironmentVariableW(L"PATH", Widen(Value).c_str());
  }
  ~PathVariable() { SetEnvironmentVariableW(L"PATH", had_ ? old_.c_str() : nullptr); }

 private:
  bool had_ = false;
  std::wstring old_;
};

// Beside this program lie the build's qarn.exe and the other programs
// (ExeDir), as the installed qarn.exe lies beside Tolvane.exe.
TEST(ToolLookup, ABareNameIsLookedForBesideTolvaneThenOnThePathThenInTheFolder) {
  TempDir folder, onPath;
  ASSERT_TRUE(CreateDirectoryW(Widen(folder.File("sub")).c_str(), nullptr));
  for (const char* name : {"qarn.exe", "qarn.com", "qarn.bat", "onpath.bat", "mod.com", "mod.exe", "sub\\sub.exe"})
    folder.Touch(name);
  onPath.Touch("onpath.exe");
  const CurrentDir cwd(folder.Path());
  // An entry that is not a full path names a folder under the current one.
  const PathVariable path("sub;" + onPath.Path());
  struct Case {
    std::string Tool;
    std::string Path;
    ToolPlace Place;
  };
  const Case cases[] = {
      {"qarn.exe", ExeDir() + "\\qarn.exe", ToolPlace::Program},
      {"qarn", ExeDir() + "\\qarn.exe", ToolPlace::Program},  // the folder's qarn.com does not come first
      {"onpath", onPath.File("onpath.exe"), ToolPlace::SearchPath},
      {"mod", folder.File("mod.com"), ToolPlace::CurrentFolder},  // PATHEXT's order within a folder
      {"mod.exe", folder.File("mod.exe"), ToolPlace::CurrentFolder},
      {"sub.exe", "", ToolPlace::NotFound},
      {".\\mod.exe", folder.File("mod.exe"), ToolPlace::Given},
      {"sub\\sub.exe", folder.File("sub\\sub.exe"), ToolPlace::Given},
      {folder.File("qarn.bat"), folder.File("qarn.bat"), ToolPlace::Given},
      {"nothing", "", ToolPlace::NotFound},
  };
  for (const Case& c : cases) {
    const toolnames::FoundTool found = toolnames::FindTool(c.Tool);
    EXPECT_EQ(found.Path, c.Path) << c.Tool;
    EXPECT_EQ(static_cast<int>(found.Place), static_cast<int>(c.Place)) << c.Tool;
  }
}

TEST(ToolTrust, TolvanesOwnToolsBytesAreTrustedAndAYesIsKeptByTheLongPath) {
  const std::string root = "Software\\TolvaneTests\\trust-" + std::to_string(GetCurrentProcessId());
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  const ToolTrust trust(SettingsStore(root), "app");
  TempDir folder;
  Copy(ExeDir() + "\\qarn.exe", folder.File("demo copy.exe"));
  Copy(ExeDir() + "\\arg_echo.exe", folder.File("mod tool.exe"));
  EXPECT_TRUE(trust.Check(folder.File("demo copy.exe")).Trusted);
  const ToolTrust::Verdict mod = trust.Check(folder.File("mod tool.exe"));
  EXPECT_FALSE(mod.Trusted);
  EXPECT_EQ(mod.Sha256, FileSha256(folder.File("mod tool.exe")));
  // Reached by its short name, kept by the name the user knows.
  const std::string shortName = ShortPath(folder.File("mod tool.exe"));
  EXPECT_NE(shortName, folder.File("mod tool.exe"));
  trust.Trust(shortName, mod.Sha256);
  EXPECT_EQ(SettingsStore(root).GetList("app", TrustedToolsSetting::Section, TrustedToolsSetting::Key),
            std::vector<std::string>{mod.Sha256 + " " + folder.File("mod tool.exe")});
  EXPECT_TRUE(trust.Check(folder.File("mod tool.exe")).Trusted);
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
}

// The real program, a copy of Tolvane.exe (with or without qarn.exe beside
// it), opened by argument on level1.qb of a mod folder that brings its own
// qarn.exe (arg_echo: what it prints shows that it ran).
class TrustWindowTest : public ::testing::Test {
 protected:
  static constexpr const char* kApp = "tolvane_trust";  // the copy's name: its settings' key

  void SetUp() override {
    Forget();
    ASSERT_TRUE(CreateDirectoryW(Widen(Mod()).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Widen(App()).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Widen(dir_.File("elsewhere")).c_str(), nullptr));
    Copy(ExeDir() + "\\Tolvane.exe", App() + "\\" + kApp + ".exe");
    Copy(ExeDir() + "\\arg_echo.exe", ModTool());
    Copy(ExeDir() + "\\..\\demo\\level1.qb", Mod() + "\\level1.qb");
  }
  void TearDown() override { Forget(); }

  static void Forget() { RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\") + kApp).c_str()); }
  std::string Mod() const { return dir_.File("mod"); }
  std::string App() const { return dir_.File("app"); }
  std::string ModTool() const { return Mod() + "\\qarn.exe"; }
  static SettingsStore Store() { return SettingsStore(); }
  static std::vector<std::string> Trusted() {
    return Store().GetList(kApp, TrustedToolsSetting::Section, TrustedToolsSetting::Key);
  }

  // What the program showed and did, from its start to its close.
  struct Run {
    std::string StartupLog;  // the log once start-up's run is over
    std::string Log;         // the log once the Decompile is over
    std::vector<SeenBox> Boxes;
  };
  Run OpenDecompileAndClose(int Answer) {
    Run run;
    DWORD id = 0;
    const UniqueHandle process =
        formtest::StartProgram(App() + "\\" + kApp + ".exe", "\"" + Mod() + "\\level1.qb\"", App(), &id);
    if (!process) return run;
    MessageBoxWatcher boxes(id);
    boxes.AnswerWith(Answer);
    const HWND form = formtest::WaitForForm(id, 20000);
    EXPECT_NE(form, nullptr);
    if (!form) {
      TerminateProcess(process.get(), 1);
      return run;
    }
    const HWND decompile = FormControl(form, ctl::decompileButton);
    const std::string notAsked = FolderToolNotAskedLine(ModTool());
    EXPECT_TRUE(WaitFor([&] {
      run.StartupLog = LogOf(form);
      return IsWindowEnabled(decompile) && (Count(run.StartupLog, " complete.") > 0 || Count(run.StartupLog, notAsked));
    })) << run.StartupLog;
    PostMessageW(form, WM_COMMAND, MAKEWPARAM(ctl::decompileButton, BN_CLICKED), reinterpret_cast<LPARAM>(decompile));
    const std::size_t ended = Count(run.StartupLog, " complete.");
    EXPECT_TRUE(WaitFor([&] {
      run.Log = LogOf(form);
      return IsWindowEnabled(decompile) &&
             (Count(run.Log, " complete.") > ended || Count(run.Log, FolderToolRefusedLine(ModTool())) > 0);
    })) << run.Log;
    run.Boxes = boxes.Seen();
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
    return run;
  }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    const UniqueFind find(FindFirstFileW(Widen(Mod() + "\\*").c_str(), &data));
    if (find) do {
        const std::string name = Narrow(data.cFileName);
        if (name != "." && name != "..") names.push_back(name);
      } while (FindNextFileW(find.get(), &data));
    std::sort(names.begin(), names.end());
    return names;
  }

  // Another process's log: WM_GETTEXT, which the system carries across.
  static std::string LogOf(HWND Form) {
    HWND log = FormControl(Form, ctl::logBox);
    std::wstring text(static_cast<std::size_t>(SendMessageW(log, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(log, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return Narrow(text);
  }

  TempDir dir_;
};

TEST_F(TrustWindowTest, AToolThatCameWithTheFolderRunsOnlyOnceTheUserHasSaidSo) {
  enum class Before { Nothing, TheModTool, SameBytesElsewhere, ChangedSince };
  enum class Writer { Nobody, ModTool, OwnTool };  // who made level1.txt
  struct Row {
    const char* What;
    bool OwnTool;     // Tolvane's own qarn.exe beside it
    const char* Exe;  // the "Exe" setting; null: none, the default qarn.exe
    Before Trust;
    int Answer;          // to the question; 0: none is asked
    bool StartupSays;    // start-up ran nothing and said so
    bool StartupRanMod;  // start-up ran the mod's tool
    Writer Decompile;
  };
  const Row rows[] = {
      {"no tool beside: No runs nothing", false, nullptr, Before::Nothing, IDNO, true, false, Writer::Nobody},
      {"no tool beside: Yes runs it and is kept", false, nullptr, Before::Nothing, IDYES, true, false, Writer::ModTool},
      {"trusted: start-up runs it, nothing asks", false, nullptr, Before::TheModTool, 0, false, true, Writer::ModTool},
      {"a changed byte asks again", false, nullptr, Before::ChangedSince, IDYES, true, false, Writer::ModTool},
      {"its bytes trusted in another folder", false, nullptr, Before::SameBytesElsewhere, 0, false, true,
       Writer::ModTool},
      {"Tolvane's own tool runs, the folder's never", true, nullptr, Before::Nothing, 0, false, false, Writer::OwnTool},
      {"a path typed on the Exe page runs unasked", true, ".\\qarn.exe", Before::Nothing, 0, false, true,
       Writer::ModTool},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.What);
    Forget();
    DeleteFileW(Widen(Mod() + "\\level1.txt").c_str());
    DeleteFileW(Widen(App() + "\\qarn.exe").c_str());
    Copy(ExeDir() + "\\arg_echo.exe", ModTool());
    if (row.OwnTool) Copy(ExeDir() + "\\qarn.exe", App() + "\\qarn.exe");
    if (row.Exe) Store().SaveSetting(kApp, ToolSetting::Section, ToolSetting::Key, row.Exe);
    const ToolTrust trust(Store(), kApp);
    if (row.Trust == Before::TheModTool || row.Trust == Before::ChangedSince)
      trust.Trust(ModTool(), FileSha256(ModTool()));
    if (row.Trust == Before::SameBytesElsewhere) {
      Copy(ModTool(), dir_.File("elsewhere\\qarn.exe"));
      trust.Trust(dir_.File("elsewhere\\qarn.exe"), FileSha256(ModTool()));
    }
    if (row.Trust == Before::ChangedSince) ChangeAByte(ModTool());
    const std::vector<std::string> before = Trusted();

    const Run run = OpenDecompileAndClose(row.Answer ? row.Answer : IDNO);

    EXPECT_EQ(Count(run.StartupLog, FolderToolNotAskedLine(ModTool())), row.StartupSays ? 1u : 0u) << run.StartupLog;
    EXPECT_EQ(Count(run.StartupLog, "cmdline=["), row.StartupRanMod ? 1u : 0u) << run.StartupLog;
    EXPECT_EQ(run.Boxes.size(), row.Answer ? 1u : 0u) << (run.Boxes.empty() ? "" : run.Boxes.front().Text);
    if (row.Answer && !run.Boxes.empty()) {
      const SeenBox& box = run.Boxes.front();
      EXPECT_EQ(box.Title, "Tolvane");
      EXPECT_EQ(box.Text, FolderToolQuestion(ModTool()));
      EXPECT_EQ(box.Buttons, (std::vector<std::string>{"&Yes", "&No"}));
      EXPECT_EQ(box.DefaultButton, "&No");
    }
    EXPECT_EQ(Count(run.Log, FolderToolRefusedLine(ModTool())), row.Answer == IDNO ? 1u : 0u) << run.Log;
    const std::string written = ReadFileBytes(Mod() + "\\level1.txt");
    switch (row.Decompile) {
      case Writer::Nobody:  // not even a temporary file
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"level1.qb", "qarn.exe"}));
        break;
      case Writer::ModTool:
        EXPECT_NE(written.find("cmdline=["), std::string::npos) << written;
        break;
      case Writer::OwnTool:
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written.find("cmdline=["), std::string::npos) << written;
        break;
    }
    EXPECT_EQ(Trusted(),
              row.Answer == IDYES ? std::vector<std::string>{FileSha256(ModTool()) + " " + ModTool()} : before);
  }
}

}  // namespace

}  // namespace tolvane
