// Removing temporaries never reaches past them: links and junctions named as
// a leftover, put into an Unpack's folder or in place of a job's temporary,
// each pointing at a folder of the user's files, which must all still be
// there afterwards, bytes and read-only flags alike.
//
// A link is made the system's way (CreateSymbolicLinkW, a junction by
// FSCTL_SET_REPARSE_POINT). Wine 8 makes neither (the first says it did and
// makes nothing, the second fails with ERROR_NOT_SUPPORTED): there the link
// is a Unix one, made by /bin/ln, which is what a link reaching a Windows
// program under Wine is.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/Base.h"
#include "services/files/JobFiles.h"

namespace tolvane {

namespace {

bool Exists(const std::string& Path) { return GetFileAttributesW(Widen(Path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void Write(const std::string& Path, const std::string& Bytes, DWORD Attributes = FILE_ATTRIBUTE_NORMAL) {
  const UniqueHandle file(
      CreateFileW(Widen(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, Attributes, nullptr));
  ASSERT_TRUE(file) << Path;
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr));
}

std::string Read(const std::string& Path) {
  const UniqueHandle file(CreateFileW(Widen(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      0, nullptr));
  if (!file) return "<unreadable>";
  char bytes[256];
  DWORD read = 0;
  ReadFile(file.get(), bytes, sizeof bytes, &read, nullptr);
  return std::string(bytes, read);
}

// Wine's own functions, where it runs.
template <typename Function>
Function WineFunction(const char* Name) {
  return SystemFunction<Function>(L"kernel32.dll", Name);
}
std::string UnixPath(const std::string& Path) {
  const auto toUnix = WineFunction<char*(CDECL*)(const wchar_t*)>("wine_get_unix_file_name");
  char* unix = toUnix ? toUnix(Widen(Path).c_str()) : nullptr;
  const std::string path = unix ? unix : "";
  if (unix) HeapFree(GetProcessHeap(), 0, unix);
  return path;
}
// Starts a Unix program (Wine forks it, and hands back no handle to wait
// on), then waits until Done says it has done its work.
void RunUnix(const std::string& Program, const std::string& Arguments, const std::function<bool()>& Done) {
  const auto toDos = WineFunction<wchar_t*(CDECL*)(const char*)>("wine_get_dos_file_name");
  ASSERT_NE(toDos, nullptr) << "no Wine to make a Unix link";
  wchar_t* program = toDos(Program.c_str());
  ASSERT_NE(program, nullptr);
  std::wstring line = Widen(Program + " " + Arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  HeapFree(GetProcessHeap(), 0, program);
  ASSERT_TRUE(started) << Program << ": " << GetLastError();
  const UniqueHandle process(pi.hProcess), thread(pi.hThread);
  for (int waited = 0; !Done() && waited < 10000; waited += 10) Sleep(10);
  EXPECT_TRUE(Done()) << Narrow(line.c_str());
}

enum class LinkKind { Folder, Junction, File };

bool MakeJunction(const std::string& Link, const std::string& Target) {
  if (!CreateDirectoryW(Widen(Link).c_str(), nullptr)) return false;
  // The mount point's reparse data: the NT path, then the name shown.
  const std::wstring nt = L"\\??\\" + Widen(Target), shown = Widen(Target);
  struct {
    DWORD Tag;
    WORD DataLength, Reserved, NtOffset, NtLength, ShownOffset, ShownLength;
    wchar_t Paths[2 * MAX_PATH + 8];
  } data{};
  data.Tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.Paths, nt.c_str(), nt.size() * 2);
  std::memcpy(data.Paths + nt.size() + 1, shown.c_str(), shown.size() * 2);
  data.NtLength = static_cast<WORD>(nt.size() * 2);
  data.ShownOffset = static_cast<WORD>((nt.size() + 1) * 2);
  data.ShownLength = static_cast<WORD>(shown.size() * 2);
  data.DataLength = static_cast<WORD>(8 + (nt.size() + shown.size() + 2) * 2);
  DWORD returned = 0;
  UniqueHandle folder(CreateFileW(Widen(Link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const bool made = folder && DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, &data, 8 + data.DataLength,
                                              nullptr, 0, &returned, nullptr);
  folder.reset();  // the folder goes at once only once no handle holds it
  if (!made) RemoveDirectoryW(Widen(Link).c_str());
  return made;
}

// A link at Link to Target; true when it is a Unix one (the system's way made none).
bool MakeLink(LinkKind Kind, const std::string& Link, const std::string& Target) {
  if (Kind == LinkKind::Junction ? MakeJunction(Link, Target)
                                 : CreateSymbolicLinkW(Widen(Link).c_str(), Widen(Target).c_str(),
                                                       (Kind == LinkKind::Folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                                                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                                       Exists(Link))
    return false;
  RunUnix("/bin/ln", "-s \"" + UnixPath(Target) + "\" \"" + UnixPath(Link) + "\"", [&] { return Exists(Link); });
  return true;
}

// A folder of the test's; its links are removed as links at the end.
class Scratch {
 public:
  Scratch() {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = Narrow(temp) + "tolvane-removal-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made_);
    CreateDirectoryW(Widen(path_).c_str(), nullptr);
  }
  ~Scratch() {
    if (WineFunction<void*>("wine_get_unix_file_name"))
      RunUnix("/bin/rm", "-rf \"" + UnixPath(path_) + "\"", [this] { return !Exists(path_); });  // follows no link
    else
      RemoveAll(path_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string operator/(const std::string& Name) const { return path_ + "\\" + Name; }
  const std::string& Path() const { return path_; }

 private:
  static void RemoveAll(const std::string& Folder) {
    WIN32_FIND_DATAW data;
    const UniqueFind find(FindFirstFileW(Widen(Folder + "\\*").c_str(), &data));
    if (find) do {
        const std::string name = Narrow(data.cFileName), path = Folder + "\\" + name;
        if (name == "." || name == "..") continue;
        SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          DeleteFileW(Widen(path).c_str());
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
          RemoveDirectoryW(Widen(path).c_str());
        else
          RemoveAll(path);
      } while (FindNextFileW(find.get(), &data));
    RemoveDirectoryW(Widen(Folder).c_str());
  }
  static inline int made_ = 0;
  std::string path_;
};

// The user's files, as they are: each one's bytes and read-only flag.
std::map<std::string, std::string> Snapshot(const Scratch& Outside) {
  std::map<std::string, std::string> files;
  for (const char* name : {"level1.txt", "level1.qb", "notes\\todo.txt"}) {
    const DWORD attributes = GetFileAttributesW(Widen(Outside / name).c_str());
    files[name] = attributes == INVALID_FILE_ATTRIBUTES ? "<gone>"
                  : (attributes & FILE_ATTRIBUTE_READONLY) ? "read-only " + Read(Outside / name)
                                                           : Read(Outside / name);
  }
  return files;
}

// A process id no process has: Windows' and Wine's are multiples of four.
std::string Ended(const char* Rest) { return ".tolvane-99999-" + std::string(Rest); }

// What a case left: whether its links were Unix ones (Wine), and the
// temporary's path.
struct Planted {
  bool Unix;
  std::string Entry;
};

struct Case {
  const char* Name;
  // Plants the hostile entry in the scripts folder, pointing at the user's
  // files in Outside, and has Tolvane remove its temporaries.
  std::function<Planted(const Scratch& Scripts, const Scratch& Outside)> Run;
  // Whether the temporary is still there afterwards, where links are the
  // system's (they are removed) and where they are Unix ones (Wine follows
  // them: they stay).
  bool LeftWithSystemLinks, LeftWithUnixLinks;
};

// A link named as an ended Tolvane's leftover, to Target in Outside (empty:
// Outside itself), and the folder opened.
std::function<Planted(const Scratch&, const Scratch&)> LinkAsLeftover(LinkKind Kind, const char* Name,
                                                                      const std::string& Target) {
  return [=](const Scratch& S, const Scratch& O) {
    const Planted planted{MakeLink(Kind, S / Ended(Name), Target.empty() ? O.Path() : O / Target), S / Ended(Name)};
    RemoveLeftovers(S.Path());
    return planted;
  };
}

TEST(TemporaryRemoval, NeverReachesPastALinkToTheUsersFiles) {
  const Case cases[] = {
      {"opening a folder holding a folder link named as an ended Tolvane's Unpack folder",
       LinkAsLeftover(LinkKind::Folder, "1.unpack", ""), false, true},
      {"a junction named as one", LinkAsLeftover(LinkKind::Junction, "2.unpack", ""), false, true},
      {"a file link named as an ended Tolvane's temporary", LinkAsLeftover(LinkKind::File, "3.tmp", "level1.qb"),
       false, true},
      {"an ended Tolvane's Unpack folder holding a read-only file of its own and links",
       [](const Scratch& S, const Scratch& O) {
         const std::string folder = S / Ended("4.unpack");
         CreateDirectoryW(Widen(folder).c_str(), nullptr);
         Write(folder + "\\level2.qb", "staged", FILE_ATTRIBUTE_READONLY);
         const bool unix = MakeLink(LinkKind::Folder, folder + "\\notes", O / "notes");
         const Planted planted{MakeLink(LinkKind::File, folder + "\\level1.txt", O / "level1.txt") || unix, folder};
         RemoveLeftovers(S.Path());
         EXPECT_FALSE(Exists(folder + "\\level2.qb"));  // its own file goes
         return planted;
       },
       false, true},
      {"an ended Tolvane's Unpack folder holding a second name of a read-only file of the user's",
       [](const Scratch& S, const Scratch& O) {
         const std::string folder = S / Ended("5.unpack");
         CreateDirectoryW(Widen(folder).c_str(), nullptr);
         EXPECT_TRUE(CreateHardLinkW(Widen(folder + "\\level1.txt").c_str(), Widen(O / "level1.txt").c_str(), nullptr));
         RemoveLeftovers(S.Path());
         return Planted{false, folder};
       },
       true, true},
      {"a job's temporary turned into a link before it is discarded",
       [](const Scratch& S, const Scratch& O) {
         PendingFile pending(S / "out.txt");
         EXPECT_EQ(pending.Error(), 0u);
         const std::string temporary = FullPath(pending.Temporary());
         DeleteFileW(Widen(temporary).c_str());
         const Planted planted{MakeLink(LinkKind::File, temporary, O / "level1.qb"), temporary};
         pending.Discard();
         return planted;
       },
       false, true},
      {"an Unpack's folder holding a link when the job ends",
       [](const Scratch& S, const Scratch& O) {
         auto staging = std::make_unique<UnpackStaging>(S.Path());
         EXPECT_EQ(staging->Error(), 0u);
         const Planted planted{MakeLink(LinkKind::File, staging->Path() + "\\level1.qb", O / "level1.qb"),
                               staging->Path()};
         staging.reset();
         return planted;
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Scratch scripts, outside;
    Write(outside / "level1.txt", "the user's text", FILE_ATTRIBUTE_READONLY);
    Write(outside / "level1.qb", "the user's script");
    CreateDirectoryW(Widen(outside / "notes").c_str(), nullptr);
    Write(outside / "notes\\todo.txt", "the user's notes");
    const auto before = Snapshot(outside);
    const Planted planted = c.Run(scripts, outside);
    EXPECT_EQ(Snapshot(outside), before);
    EXPECT_EQ(Exists(planted.Entry), planted.Unix ? c.LeftWithUnixLinks : c.LeftWithSystemLinks)
        << (planted.Unix ? "with Unix links" : "with the system's links");
  }
}

}  // namespace

}  // namespace tolvane
