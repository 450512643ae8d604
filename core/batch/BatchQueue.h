// A batch: one job for every listed script, up to a few of them at once.
// Portable: no Windows header.
//
// The runner starts the job of Current() (Begin gives its position), and
// when that job has been reported finished it calls Finish with the job's
// position and result; meanwhile it may begin more, up to AtOnce() running
// together, until Done(). Stop() ends the batch: the jobs it stopped count
// neither as succeeded nor as failed (Finish is then ignored), so the
// summary tells the jobs finished before it; nothing after it runs.
//
// Its names are the listed files' own ("level3.qb", "a.qb.qb"); the
// progress and the summary show each as the list does ("level3", "a.qb"),
// with any control character escaped (FileNames.h: PrintableName), so that
// each stays one line. The failed names are told in list order, whatever
// order the jobs ended in, so a batch says the same however many ran at once.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace tolvane {

class BatchQueue {
 public:
  enum class Kind { DecompileAll, CompileAll };

  // AtOnce: how many of its jobs may run together (at least 1).
  BatchQueue(Kind What, std::vector<std::string> Names, std::size_t AtOnce = 1);

  Kind What() const { return what_; }
  std::size_t AtOnce() const { return atOnce_; }
  // Every job has finished, or the batch was stopped.
  bool Done() const { return stopped_ || finished_ >= names_.size(); }
  // Whether a job is still to begin, and one more may run now.
  bool HasNext() const { return !stopped_ && next_ < names_.size(); }
  bool MayBegin() const { return HasNext() && running_.size() < atOnce_; }
  // The file whose job begins next; only while HasNext().
  const std::string& Current() const { return names_[next_]; }
  // The job of Current() runs: its position, for Finish.
  std::size_t Begin();
  // The job at Position has ended with its result; Sharing: it failed for a
  // file another process held (a sharing or lock violation). Ignored for a
  // job that is not running, and once stopped.
  void Finish(std::size_t Position, bool Succeeded, bool Sharing = false);
  // The user stopped the batch: it ends here, its running jobs with it.
  void Stop();
  bool Stopped() const { return stopped_; }
  // A job told as succeeded whose file then could not take its place (at
  // the end question, TextWaits) fails after all.
  void FailAfter(std::size_t Position);

  std::size_t Finished() const { return finished_; }
  std::size_t Succeeded() const { return finished_ - failed_.size(); }
  std::size_t Running() const { return running_.size(); }
  // The files whose jobs failed, in list order.
  std::vector<std::string> Failed() const;

  // While jobs run: " Decompiling 37 of 300 (8 running)" (or "Compiling").
  // The number is always how many jobs have begun, so it never goes back
  // however the jobs end; when the one running is the last begun its name
  // takes the place of the count: " Decompiling 3 of 40: level3".
  std::string StatusText() const;
  // What runs, as the close question names it: "Decompile All, 37 of 300".
  std::string RunningText() const;
  // The red line once the batch is over:
  //   "<time> Decompile All: 38 of 40 succeeded; failed: level7, level9."
  //   "<time> Decompile All: stopped after 12 of 40; 11 succeeded; failed: level7."
  // At most kNamesShown failed names, then "and N more". When jobs that ran
  // beside others failed for a shared file, kSharingAdvice follows.
  std::string SummaryText(const std::string& TimeOfDay) const;
  // The status bar once it is over: " Done.", " Failed." or " Stopped.".
  std::string FinalStatusText() const;

  static constexpr std::size_t kNamesShown = 20;
  static const char kSharingAdvice[];

  // The one question before a Compile All that replaces Count existing
  // .qb files: "Compile All Listed replaces 3 existing .qb files. Replace them?"
  static std::string ReplaceQuestion(Kind What, std::size_t Count);

  // Decompile All asks nothing before it starts. A job's text that is new,
  // or the same as the NAME.txt there, takes its place at once; one that
  // differs from the user's NAME.txt waits, as its temporary file, for one
  // question at the end (a read-only NAME.txt is never replaced: its job
  // fails at once, as a single one does). After a Stop nothing waits: a
  // stopped batch asked at its end would replace texts of a run the user
  // broke off (185 of 188 of them identical after one).
  static bool TextWaits(Kind What, bool Differs, bool ReadOnly) {
    return What == Kind::DecompileAll && Differs && !ReadOnly;
  }
  //   "12 decompiled texts differ from the existing .txt files. Replace them?"
  static std::string DifferingTextsQuestion(std::size_t Count);
  // The red line of a No: "<time> 12 existing .txt files kept; their
  // decompiled texts were not written."
  static std::string TextsKeptLine(const std::string& TimeOfDay, std::size_t Count);
  // Its Keep Mine and Save: "<time> 12 existing .txt files kept; their
  // decompiled texts were saved as NAME.decompiled.txt."
  static std::string TextsSavedLine(const std::string& TimeOfDay, std::size_t Count);

 private:
  Kind what_;
  std::vector<std::string> names_;
  std::size_t atOnce_;
  std::size_t next_ = 0;      // jobs begun
  std::size_t finished_ = 0;  // jobs finished
  std::set<std::size_t> running_;
  std::set<std::size_t> failed_;
  bool sharing_ = false;
  bool stopped_ = false;
};

}  // namespace tolvane
