// The program files as a user gets them: Tolvane.exe started from a folder of
// its own (the user's scripts folder), and what the files carry.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/Base.h"
#include "ui/tests/support/FormFixture.h"
#include "ui/tests/support/FormTestSupport.h"
#include "app/demo_driver/RemoteForm.h"
#include "generated/TolvaneVersion.h"
#include "ui/layout/WindowLayout.h"

namespace tolvane {

namespace {

using formtest::ExeDir;
using formtest::StartProgram;
using formtest::TempDir;
using formtest::WaitForForm;

void CopyInto(const TempDir& Dir, const std::string& From) {
  const std::string name = From.substr(From.find_last_of('\\') + 1);
  ASSERT_TRUE(CopyFileW(Widen(From).c_str(), Widen(Dir.File(name)).c_str(), FALSE)) << From;
}

// Wine prefers its own riched20 whatever the search finds. For the scope,
// it prefers a "native" riched20.dll for the program Exe, as Windows always
// does (a per-program setting of this test's own prefix; nothing on Windows).
class PreferNativeRichEdit {
 public:
  explicit PreferNativeRichEdit(const std::wstring& Exe) : key_(L"Software\\Wine\\AppDefaults\\" + Exe) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
      return;
    UniqueRegKey owner(key);
    const wchar_t order[] = L"native,builtin";
    RegSetValueExW(key, L"riched20", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
  }
  ~PreferNativeRichEdit() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

 private:
  std::wstring key_;
};

void CloseForm(HWND Form, HANDLE Process) {
  PostMessageW(Form, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(Process, 30000), WAIT_OBJECT_0);
}

// The Tolvane.exe of Dir started there with Arguments; ended at the end of
// the scope if it still runs (a process left running keeps the test's output
// open).
class StartedTolvane {
 public:
  StartedTolvane(const TempDir& Dir, const std::string& Arguments)
      : process_(StartProgram(Dir.File("Tolvane.exe"), Arguments, Dir.Path(), &id_)) {}
  ~StartedTolvane() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 1);
  }
  explicit operator bool() const { return static_cast<bool>(process_); }
  DWORD Id() const { return id_; }
  HANDLE Process() const { return process_.get(); }
  // Its window once it shows (start-up has made every control); null when
  // none shows within 30 s.
  HWND WaitForWindow() const { return WaitForForm(id_, 30000); }
  void Close(HWND Form) const { CloseForm(Form, process_.get()); }

 private:
  DWORD id_ = 0;
  UniqueHandle process_;
};

// Runs Dir's copy of load_by_name.exe, the proof that the folder plants DLLs,
// to its end.
void RunProbe(const TempDir& Dir) {
  UniqueHandle probe = StartProgram(Dir.File("load_by_name.exe"), "", Dir.Path());
  ASSERT_TRUE(probe);
  ASSERT_EQ(WaitForSingleObject(probe.get(), 30000), WAIT_OBJECT_0);
}

// Runs under Wine (the test's own facts about Wine's loader hold only there).
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The names of the planted DLLs that were loaded: the "*.loaded" files the
// planted DLL leaves beside itself (PlantedDll.cpp).
std::vector<std::string> LoadedPlants(const TempDir& Dir) {
  std::vector<std::string> loaded;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Widen(Dir.File("*.loaded")).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return loaded;
  do loaded.push_back(Narrow(found.cFileName));
  while (FindNextFileW(find, &found));
  FindClose(find);
  return loaded;
}

std::string Joined(const std::vector<std::string>& Names) {
  std::string text;
  for (const std::string& name : Names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// A riched20.dll among the scripts, next to Tolvane.exe and in its current
// folder, is never loaded. A program loading the DLL by bare name from the
// same folder loads the planted copy, which proves the folder can plant it.
TEST(DllSearch, RichEditComesFromTheSystemFolderNotTheScriptsFolder) {
  TempDir dir;
  CopyInto(dir, ExeDir() + "\\planted\\riched20.dll");
  const std::string marker = "riched20.dll.loaded";
  PreferNativeRichEdit probe_setting(L"load_by_name.exe"), tolvane_setting(L"Tolvane.exe");

  CopyInto(dir, ExeDir() + "\\load_by_name.exe");
  RunProbe(dir);
  ASSERT_TRUE(dir.Exists(marker)) << "a load by bare name did not find the planted DLL; the test shows nothing";
  dir.Remove(marker);

  CopyInto(dir, ExeDir() + "\\Tolvane.exe");
  StartedTolvane tolvane(dir, "");
  ASSERT_TRUE(tolvane);
  HWND form = tolvane.WaitForWindow();
  ASSERT_TRUE(form) << "no window";
  // The log exists, so a riched20.dll was loaded: the system's.
  EXPECT_TRUE(GetDlgItem(form, ctl::logBox)) << "the log was not created";
  EXPECT_FALSE(dir.Exists(marker)) << "Tolvane.exe loaded the riched20.dll of its folder";
  tolvane.Close(form);
}

// The file names of the modules loaded in Process, in lower case. (Under Wine
// a system DLL found beside the program shows that folder as its path, though
// Wine's own DLL was loaded: only the names tell.)
std::set<std::string> ModuleNames(HANDLE Process) {
  std::vector<HMODULE> modules(512);
  DWORD bytes = 0;
  if (!EnumProcessModulesEx(Process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes,
                            LIST_MODULES_ALL))
    return {};
  modules.resize(std::min<std::size_t>(modules.size(), bytes / sizeof(HMODULE)));
  std::set<std::string> names;
  for (HMODULE module : modules) {
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleFileNameExW(Process, module, path, MAX_PATH)) continue;
    std::wstring name = path;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    CharLowerW(name.data());
    names.insert(Narrow(name));
  }
  return names;
}

// The folder picker of the Tolvane process Pid, once it shows; null when
// none shows within 30 s.
HWND WaitForPicker(DWORD Pid) {
  struct Search {
    DWORD Pid;
    HWND Found;
  } search{Pid, nullptr};
  for (int waited = 0; !search.Found && waited < 30000; waited += 100) {
    EnumWindows(
        [](HWND Hwnd, LPARAM LParam) -> BOOL {
          auto* s = reinterpret_cast<Search*>(LParam);
          DWORD owner = 0;
          GetWindowThreadProcessId(Hwnd, &owner);
          if (owner != s->Pid || !IsWindowVisible(Hwnd) || formtest::WindowText(Hwnd) != "Open Folder") return TRUE;
          s->Found = Hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.Found) Sleep(100);
  }
  return search.Found;
}

// Tolvane.exe started in Dir (which holds it, qarn.exe and level1.qb): its
// window up, the start-up run of the tool and a Decompile of level1 done, the
// folder picker (shell32 and comdlg32 and what they load) opened and
// cancelled; then the modules it has loaded, and the window closed.
std::set<std::string> RunTolvane(const TempDir& Dir) {
  StartedTolvane tolvane(Dir, "");
  if (!tolvane) return {};
  HWND window = tolvane.WaitForWindow();
  EXPECT_TRUE(window) << "no window: Tolvane.exe did not start beside the planted DLLs";
  if (!window) return {};
  const RemoteForm form(window);
  EXPECT_TRUE(form.WaitForComplete(1, 30000)) << "the start-up run of the tool did not complete";
  EXPECT_TRUE(form.Pick("level1")) << "level1 is not listed";
  EXPECT_TRUE(form.RunJob(ctl::decompileButton, 30000)) << "Decompile did not complete";
  EXPECT_TRUE(Dir.Exists("level1.txt"));
  Dir.Remove("level1.txt");
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(menu::openFolder, 0), 0);
  if (HWND picker = WaitForPicker(tolvane.Id())) {
    formtest::WaitDialogReady(picker);
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    for (int i = 0; i < 1000 && IsWindow(picker) && IsWindowVisible(picker); ++i) Sleep(10);
  } else {
    ADD_FAILURE() << "no folder picker";
  }
  const std::set<std::string> modules = ModuleNames(tolvane.Process());
  tolvane.Close(window);
  return modules;
}

// Every DLL that Tolvane.exe loads, from its start through a job and the
// folder picker, planted beside it under that DLL's name: none of them is
// loaded, by Tolvane or by the tool and cmd.exe that the jobs start there.
// The names are those a run without them shows loaded, and shcore and
// compstui, which Wine loads from the program's folder when a program imports
// shell32 or comdlg32 (Wine marks them "prefer native"), and a few DLLs the
// window may load later.
TEST(DllSearch, NoDllBesideTheProgramIsLoaded) {
  TempDir dir;
  const std::string plant = ExeDir() + "\\planted\\riched20.dll";
  if (UnderWine()) {
    // The proof that the folder plants them: a program importing shell32, as
    // Tolvane.exe once did, loads the planted shcore.dll.
    CopyInto(dir, ExeDir() + "\\load_by_name.exe");
    ASSERT_TRUE(CopyFileW(Widen(plant).c_str(), Widen(dir.File("shcore.dll")).c_str(), FALSE));
    RunProbe(dir);
    ASSERT_TRUE(dir.Exists("shcore.dll.loaded")) << "an import of shell32 did not load the planted shcore.dll";
    dir.Remove("shcore.dll.loaded");
    dir.Remove("shcore.dll");
    dir.Remove("load_by_name.exe");
  }

  CopyInto(dir, ExeDir() + "\\Tolvane.exe");
  CopyInto(dir, ExeDir() + "\\qarn.exe");
  CopyInto(dir, ExeDir() + "\\..\\demo\\level1.qb");
  std::set<std::string> names = RunTolvane(dir);
  ASSERT_GT(names.size(), 5u) << "the loaded modules could not be read";
  names.erase("tolvane.exe");
  for (const char* name : {"shcore.dll", "compstui.dll", "riched20.dll", "msftedit.dll", "uxtheme.dll", "version.dll",
                           "dwmapi.dll", "propsys.dll"})
    names.insert(name);
  for (const std::string& name : names)
    ASSERT_TRUE(CopyFileW(Widen(plant).c_str(), Widen(dir.File(name)).c_str(), FALSE)) << name;

  RunTolvane(dir);
  EXPECT_EQ(Joined(LoadedPlants(dir)), "")
      << "loaded from the program's folder; planted: " << Joined({names.begin(), names.end()});
}

// More than one argument: the first is opened, the rest named in a message.
TEST(StartArguments, ExtraArgumentsAreNamedAndTheFirstIsOpened) {
  TempDir dir;
  CopyInto(dir, ExeDir() + "\\Tolvane.exe");
  for (const char* name : {"a.qb", "b.qb", "c d.qb"}) dir.Touch(name);
  StartedTolvane tolvane(dir, "a.qb b.qb \"c d.qb\"");
  ASSERT_TRUE(tolvane);
  formtest::MessageBoxWatcher boxes(tolvane.Id());
  HWND form = tolvane.WaitForWindow();
  ASSERT_TRUE(form) << "no window";
  for (int waited = 0; boxes.Seen().empty() && waited < 30000; waited += 100) Sleep(100);
  const std::vector<formtest::SeenBox> seen = boxes.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, "Tolvane");
  EXPECT_EQ(seen[0].Text, "Tolvane opens one folder or file; ignored: b.qb \"c d.qb\"");
  EXPECT_TRUE(seen[0].OwnerIsForm);
  wchar_t picked[64] = {};
  SendMessageW(RemoteForm(form).Control(ctl::qbNameField), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(picked));
  EXPECT_EQ(Narrow(picked), "a");
  tolvane.Close(form);
}

// A folder whose path is longer than MAX_PATH (260): Tolvane started with it
// opens it and lists its scripts.
TEST(LongPaths, TolvaneOpensAndListsAFolderLongerThan260Characters) {
  TempDir dir;
  CopyInto(dir, ExeDir() + "\\Tolvane.exe");
  std::string folder = dir.Path();
  while (folder.size() <= 300) {
    folder += "\\" + std::string(60, 'f') + std::to_string(folder.size());
    ASSERT_TRUE(CreateDirectoryW(Widen("\\\\?\\" + folder).c_str(), nullptr)) << folder;
  }
  UniqueHandle script(CreateFileW(Widen("\\\\?\\" + folder + "\\level1.qb").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(script);
  script.reset();

  StartedTolvane tolvane(dir, "\"" + folder + "\"");
  ASSERT_TRUE(tolvane);
  HWND form = tolvane.WaitForWindow();
  ASSERT_TRUE(form) << "no window";
  EXPECT_EQ(formtest::WindowText(form), "Tolvane - " + folder);
  EXPECT_EQ(formtest::ListItems(RemoteForm(form).Control(ctl::fileList)), std::vector<std::string>{"level1"});
  tolvane.Close(form);
}

// The pixels of an icon's colour image, top-down 32-bit.
std::vector<DWORD> IconPixels(HICON Icon, SIZE& Size) {
  ICONINFO info{};
  if (!GetIconInfo(Icon, &info)) return {};
  UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
  BITMAP bitmap{};
  GetObjectW(colour.get(), sizeof bitmap, &bitmap);
  Size = {bitmap.bmWidth, bitmap.bmHeight};
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = bitmap.bmWidth;
  format.bmiHeader.biHeight = -bitmap.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, colour.get(), 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return pixels;
}

class WindowIcon : public formtest::FormFixture {
 protected:
  WindowIcon() : FormFixture("WindowIcon") {}
};

// The window class takes icon resource 1 for the caption and the taskbar,
// both sizes of it. (Read in this process: Wine gives no other process a
// window class's icon.)
TEST_F(WindowIcon, CaptionAndTaskbarShowTheProgramsIcon) {
  CreateForm();
  const struct { int Index, Metric; } icons[] = {{GCLP_HICON, SM_CXICON}, {GCLP_HICONSM, SM_CXSMICON}};
  for (const auto& icon : icons) {
    const int pixels = GetSystemMetrics(icon.Metric);
    SCOPED_TRACE(pixels);
    const auto shown = reinterpret_cast<HICON>(GetClassLongPtrW(form_->Hwnd(), icon.Index));
    ASSERT_TRUE(shown);
    UniqueIcon own(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, pixels, pixels, 0)));
    ASSERT_TRUE(own);
    SIZE shownSize{}, ownSize{};
    const std::vector<DWORD> shownPixels = IconPixels(shown, shownSize);
    EXPECT_EQ(shownSize.cx, pixels);
    EXPECT_EQ(shownSize.cy, pixels);
    EXPECT_TRUE(shownPixels == IconPixels(own.get(), ownSize)) << "not the program's own icon";
  }
}

// Resource types, as the wide functions take them.
const LPCWSTR kIconImage = reinterpret_cast<LPCWSTR>(RT_ICON);
const LPCWSTR kIconGroup = reinterpret_cast<LPCWSTR>(RT_GROUP_ICON);
const LPCWSTR kManifest = reinterpret_cast<LPCWSTR>(RT_MANIFEST);

// A program file of the build, loaded for its resources only.
class ProgramResources {
 public:
  explicit ProgramResources(const std::string& Name)
      : module_(LoadLibraryExW(Widen(ExeDir() + "\\" + Name).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  HMODULE get() const { return module_.get(); }
  std::string Text(LPCWSTR Type, LPCWSTR Name) const {
    HRSRC found = FindResourceW(module_.get(), Name, Type);
    if (!found) return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module_.get(), found)));
    return data ? std::string(data, SizeofResource(module_.get(), found)) : std::string();
  }

 private:
  UniqueModule module_;
};

// The first icon group of a module (the one Explorer shows): its id and sizes.
BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR Name, LONG_PTR Found) {
  *reinterpret_cast<ULONG_PTR*>(Found) = IS_INTRESOURCE(Name) ? reinterpret_cast<ULONG_PTR>(Name) : 0;
  return FALSE;
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE Width, Height, Colours, Reserved;
  WORD Planes, BitCount;
  DWORD Bytes;
  WORD Id;
};
#pragma pack(pop)

TEST(ProgramFiles, TolvaneCarriesItsIconFrom16To256Pixels) {
  ProgramResources tolvane("Tolvane.exe");
  ASSERT_TRUE(tolvane.get());
  ULONG_PTR first = 0;
  EnumResourceNamesW(tolvane.get(), kIconGroup, FirstName, reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(first, 1u) << "icon resource 1, which the window class asks for, comes first";
  const std::string group = tolvane.Text(kIconGroup, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), 6u);
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    EXPECT_EQ(entry.Width, entry.Height);
    sizes.insert(entry.Width == 0 ? 256 : entry.Width);  // 0 stands for 256
    EXPECT_TRUE(FindResourceW(tolvane.get(), MAKEINTRESOURCEW(entry.Id), kIconImage)) << "image " << entry.Id;
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 256}));
}

TEST(ProgramFiles, ManifestNamesTheWindowsVersionsItRunsOn) {
  const std::string manifest = ProgramResources("Tolvane.exe").Text(kManifest, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty());
  const struct {
    const char* Windows;
    const char* Id;
  } supported[] = {
      {"7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
      {"8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
      {"8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
      {"10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
  };
  for (const auto& os : supported)
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os.Id + "\"/>"), std::string::npos)
        << "Windows " << os.Windows;
  EXPECT_NE(manifest.find("version=\"" TOLVANE_VERSION ".0\""), std::string::npos);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << "not long-path aware";
}

// What Explorer's Details tab shows, read through the system's own functions.
TEST(ProgramFiles, BothProgramsCarryTheProjectVersion) {
  const struct {
    const char* File;
    const char* Name;
  } programs[] = {{"Tolvane.exe", "Tolvane"}, {"qarn.exe", "qarn"}};
  int major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(TOLVANE_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
  for (const auto& program : programs) {
    SCOPED_TRACE(program.File);
    const std::wstring path = Widen(ExeDir() + "\\" + program.File);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(minor, major)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, patch)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    auto value = [&](const wchar_t* Name) {
      wchar_t* text = nullptr;
      UINT chars = 0;
      const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + Name;
      if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars) || !text)
        return std::string();
      return Narrow(text);
    };
    EXPECT_EQ(value(L"ProductName"), "Tolvane");
    EXPECT_EQ(value(L"FileVersion"), TOLVANE_VERSION);
    EXPECT_EQ(value(L"ProductVersion"), TOLVANE_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), program.File);
    EXPECT_EQ(value(L"InternalName"), program.Name);
    EXPECT_EQ(value(L"FileDescription").rfind(std::string(program.Name) + ", ", 0), 0u) << value(L"FileDescription");
    EXPECT_EQ(value(L"LegalCopyright").rfind("Copyright (C) ", 0), 0u) << value(L"LegalCopyright");
  }
}

}  // namespace

}  // namespace tolvane
