// Puts the site's files in place while the next molecules are computed. The run hands over the
// files of one step at a time (a molecule's files, at last the catalogue and the index page)
// together with the messages of that step. A few writer threads take the steps in the order they
// were handed over; each prints its step's messages as it takes it, and then puts the step's
// files in place, while the other writers do the same with the next steps. So the messages come
// in list order, and every file is put in place after its own step's messages and those of every
// step before it: the console reads as in a run that does one step after the other, while the
// files of a few steps are written at the same time. The site's own files (steps of molecule 0:
// the catalogue, the index page) are begun only once every molecule's step handed over before
// them is done; they may be put in place at the same time as each other.
//
// After a failure to write a file, nothing more is printed and no further step is begun: the
// steps whose messages were printed before the failure was found (they were taken by other
// writers meanwhile, at most one a writer) are put in place whole, those after them are dropped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "common/fingerprint.hpp"
#include "site/molecule_files.hpp"

namespace molsite {

/// One file of the site and its complete new content.
struct OutputFile {
  std::string path;
  std::string content;
  /// When set, writes the content instead of `content` (a file too long to hold in memory
  /// whole): it is called on a writer thread, and what it uses must last until the step is done.
  ContentWriter write;
  /// The file was found holding its content already: nothing to write. The writer sets it too
  /// for a file it finds so, before `placed` sees the step.
  bool in_place = false;
  FileStamp stamp;  ///< the file's stamp once in place (set by the writer unless in_place)
  /// What the file holds: in a molecule's step the print of `content`, or with in_place the one
  /// the record of the last build keeps (printed by the builder, not on the writer's thread); in
  /// a streamed file, the print of what `write` wrote (set by the writer).
  FilePrint print;
  MoleculeFile name = MoleculeFile::page;  ///< which of the molecule's files it is, in a molecule's step
};

/// The files of one step of the run and what the run says about that step on standard error.
struct Step {
  int molecule = 0;               ///< the molecule whose files these are; 0 for the site's own files
  std::string messages;           ///< printed before the files are put in place
  std::vector<OutputFile> files;  ///< put in place in this order
  /// Begun only once every step handed over before it is done: so a molecule whose files have
  /// the same names as another's is put in place after it, and the later one's files are left.
  bool after_earlier = false;
};

class SiteWriter {
 public:
  /// How the writer works; the defaults are those of a run.
  struct Settings {
    std::size_t writers = 1;  ///< writer threads (at least one)
    /// At most so many steps wait at a time (and one more per writer is being written), so
    /// memory stays bounded however long the list is.
    std::size_t queue_length = 4;
    /// Called on a writer thread with each step whose files are all in place (with their
    /// stamps); the calls for different steps may run at the same time.
    std::function<void(const Step&)> placed;
    /// For tests: called on a writer thread just before each file is put in place.
    std::function<void(const Step&, const OutputFile&)> placing;
  };

  /// `messages` receives each step's messages (standard error).
  SiteWriter(std::ostream& messages, Settings settings);
  explicit SiteWriter(std::ostream& messages) : SiteWriter(messages, Settings{}) {}
  /// Discards what has not been begun yet, lets the writers finish the steps they have begun,
  /// and stops the threads (a run that ends by an error).
  ~SiteWriter();
  SiteWriter(const SiteWriter&) = delete;
  SiteWriter& operator=(const SiteWriter&) = delete;

  /// Hands over a step; waits while the queue is full. Throws the FileError of an earlier step
  /// that could not be written.
  void submit(Step step);
  /// Waits until every step handed over is done, or dropped after a failure. Throws the
  /// FileError of a step that could not be written (the earliest in list order, should several
  /// writers have failed); nothing is printed or written by the writer afterwards.
  void finish();

  /// Files replaced by a new version, and files that already held their content.
  int files_replaced() const;
  int files_unchanged() const;

 private:
  void work(unsigned lane);
  // Whether the first waiting step may be begun now (with the lock held).
  bool can_begin() const;
  // Wakes a sleeping writer when more steps wait than writers are awake (with the lock held).
  void wake_if_needed();
  // Throws the failure, once no writer is putting files in place any more (with the lock held).
  void rethrow_failure(std::unique_lock<std::mutex>& lock);
  // Puts the step's files in place; counts the files.
  void place(Step& step, FileReplacer& replacer, int& replaced, int& unchanged);

  std::ostream& messages_;
  const Settings settings_;
  unsigned writers_ = 0;  // the writer threads started (guarded by mutex_)

  mutable std::mutex mutex_;
  std::condition_variable work_;     // a step may be begun, or the writers stop
  std::condition_variable done_;     // room in the queue, a step done, or a failure
  std::deque<Step> queue_;           // handed over, not yet begun
  std::size_t begun_ = 0;            // steps being put in place
  std::size_t molecules_begun_ = 0;  // of them, steps of a molecule
  std::size_t asleep_ = 0;           // writers waiting for a step
  bool stopping_ = false;            // the threads end; what is left in the queue is dropped
  std::exception_ptr failure_;       // the first failure, in list order
  std::size_t failed_step_ = 0;      // its step's number in the order of hand-over
  std::size_t next_to_begin_ = 0;    // the number of the first step in the queue
  int replaced_ = 0;
  int unchanged_ = 0;
  std::vector<std::thread> threads_;  // last: started when everything above is ready
};

}  // namespace molsite
