// A batch: one job for every listed script, one after another. Portable: no
// Windows header.
//
// The runner starts the job of Current(), and when that job has been
// reported finished it calls Finish with the job's result and starts the
// next one at once, until Done(). Stop() ends the batch: the job it stopped
// counts neither as succeeded nor as failed (Finish is then ignored), so the
// summary tells the jobs finished before it; nothing after it runs.
//
// Its names are the listed files' own ("level3.qb", "a.qb.qb"); the
// progress and the summary show each as the list does ("level3", "a.qb"),
// with any control character escaped (FileNames.h: PrintableName), so that
// each stays one line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class BatchQueue {
 public:
  enum class Kind { DecompileAll, CompileAll };

  BatchQueue(Kind What, std::vector<std::string> Names);

  Kind What() const { return what_; }
  bool Done() const { return stopped_ || next_ >= names_.size(); }
  // The file whose job runs now; only while !Done().
  const std::string& Current() const { return names_[next_]; }

  // The running job's result; the batch moves on to the next name. Ignored
  // once Done().
  void Finish(bool Succeeded);
  // The running job was stopped by the user: the batch ends here.
  void Stop();

  std::size_t Finished() const { return next_; }
  std::size_t Succeeded() const { return next_ - failed_.size(); }
  // The files whose jobs failed, in order.
  const std::vector<std::string>& Failed() const { return failed_; }

  // " Decompiling 3 of 40: level3" (or "Compiling"), while a job runs.
  std::string StatusText() const;
  // What runs, as the close question names it: "Decompile All, 37 of 300".
  std::string RunningText() const;
  // The red line once the batch is over:
  //   "<time> Decompile All: 38 of 40 succeeded; failed: level7, level9."
  //   "<time> Decompile All: stopped after 12 of 40; 11 succeeded; failed: level7."
  // At most kNamesShown failed names, then "and N more".
  std::string SummaryText(const std::string& TimeOfDay) const;
  // The status bar once it is over: " Done.", " Failed." or " Stopped.".
  std::string FinalStatusText() const;

  static constexpr std::size_t kNamesShown = 20;

  // The one question before a batch that replaces Count existing files
  // (.txt for Decompile All, .qb for Compile All):
  //   "Decompile All Listed replaces 3 existing .txt files. Replace them?"
  static std::string ReplaceQuestion(Kind What, std::size_t Count);

 private:
  Kind what_;
  std::vector<std::string> names_;
  std::size_t next_ = 0;
  std::vector<std::string> failed_;
  bool stopped_ = false;
};
