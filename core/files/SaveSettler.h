// SaveSettler: when a script saved by another program is compiled (Job >
// Compile on Save).
//
// The folder watch reports each change to a listed .txt as it happens; an
// editor's save is several of them (truncate, a write or many, a time stamp,
// often a rename from a temporary name), and a program writing in pieces
// reports one per piece. A file is compiled once its changes have stopped for
// QuietMs (300 ms: a save in pieces over 200 ms with gaps of up to 100 ms,
// and Wine's notifications, which arrive up to ~50 ms after the write, stay
// one compile) and it can be opened for reading with writers shut out (the
// writer has closed it). Further changes before that only push the time on,
// so a file saved three times while a job runs compiles once, after it.
//
// Tolvane's own writes start nothing: a compile writes a .qb, which is no
// script to compile, and a Decompile's NAME.txt is told here (OwnWrite) with
// the stamp the file has once the job has put it in place. A settled file
// whose stamp is still that one was last written by Tolvane. The stamp is
// compared when the compile would start, not when the change arrives: the
// change of a job's file may be reported before or after the job's end.
//
// Nor does a compile this rule started start another: its tool runs in the
// folder and may write any file there (a report it appends to), which would
// compile again, and its tool write again, without end (36 compiles in 12 s).
// Every change made from that compile's start until QuietMs after its end
// (the watch reports a write up to ~50 ms late, and the job's end is seen up
// to a poll after the tool's) is taken for its tool's and starts nothing, so
// a chain is one compile long; a save made before it still compiles after it.
//
// Portable: the clock (milliseconds, any origin) and the look at the file
// (Probe) are the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// What a look at a file tells: its size and last write time as the system
// keeps them.
struct FileStamp {
  std::uint64_t Size = 0;
  std::uint64_t WriteTime = 0;
  bool operator==(const FileStamp& Other) const { return Size == Other.Size && WriteTime == Other.WriteTime; }
  bool operator!=(const FileStamp& Other) const { return !(*this == Other); }
};

class SaveSettler {
 public:
  static constexpr std::int64_t kQuietMs = 300;

  // A look at File now: Ready with its stamp when it can be opened for
  // reading with writers shut out, Busy while a writer holds it open, Gone
  // when it is no listed script any more (deleted, hidden, a folder).
  struct Look {
    enum State { Ready, Busy, Gone } Is = Ready;
    FileStamp Stamp;
  };
  using Probe = std::function<Look(const std::string& File)>;

  explicit SaveSettler(std::int64_t QuietMs = kQuietMs) : quietMs_(QuietMs) {}

  // A change to the script File (written, made, or renamed to that name) at
  // Now: it is due QuietMs after its last change, unless a compile's tool may
  // have made it.
  void Changed(const std::string& File, std::int64_t Now);
  // File was deleted or renamed away: nothing to compile.
  void Gone(const std::string& File);
  // Tolvane's own job has put File in place with Stamp.
  void OwnWrite(const std::string& File, const FileStamp& Stamp);
  // The watch ends (turned off, another folder): what waits is forgotten
  // (a compile that runs still starts nothing with its writes).
  void Clear();
  // A compile Take handed out has started, or has ended, at Now; one that
  // was refused ends at once.
  void CompileStarted(std::int64_t Now);
  void CompileEnded(std::int64_t Now);

  // When a file next becomes due, for the caller's timer; nothing when none
  // waits. While a job runs, due files wait for its end, and this is the
  // earliest due time all the same (the caller asks again at the job's end).
  std::optional<std::int64_t> NextDue() const;
  // The file to compile now: the one settled longest, once no job runs
  // (JobRunning: the window's job, a batch, or a compile started before).
  // A settled file that Probe finds Busy waits QuietMs more; one Gone, or
  // that still has Tolvane's own stamp, is dropped. Nothing when none is due.
  std::optional<std::string> Take(std::int64_t Now, bool JobRunning, const Probe& LookAt);

  // How many files wait (changed and not yet compiled or dropped).
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  struct Pending {
    std::string File;
    std::int64_t Due;
  };
  // When a compile's tool may have written: from its start until QuietMs
  // after its end (while it runs, no end yet).
  struct ToolTime {
    std::int64_t From;
    std::optional<std::int64_t> Until;
  };
  bool ToolMayHaveWritten(std::int64_t At) const;

  std::int64_t quietMs_;
  std::vector<Pending> waiting_;  // in the order of their first change
  std::map<std::string, FileStamp> own_;
  std::vector<ToolTime> toolTimes_;  // the last few seconds' (a change is reported late)
};

}  // namespace tolvane
