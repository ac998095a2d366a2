// Puts the site's files in place while the next molecule is computed. The run hands over the
// files of one step at a time (a molecule's files, at last the catalogue and the index page)
// together with the messages of that step; a writer thread prints the messages and replaces the
// files in the order they were handed over, so the console reads as if everything happened one
// after the other. After a failure nothing later is printed or written.
#pragma once

#include <condition_variable>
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
  /// The file was found holding its content already: nothing to write. The writer sets it too
  /// for a file it finds so, before `placed` sees the step.
  bool in_place = false;
  FileStamp stamp;  ///< the file's stamp once in place (set by the writer unless in_place)
  /// In a molecule's step, what the file holds: the print of `content`, or with in_place the one
  /// the record of the last build keeps (printed by the builder, not on the writer's thread).
  FilePrint print;
  MoleculeFile name = MoleculeFile::page;  ///< which of the molecule's files it is, in a molecule's step
};

/// The files of one step of the run and what the run says about that step on standard error.
struct Step {
  int molecule = 0;               ///< the molecule whose files these are; 0 for the site's own files
  std::string messages;           ///< printed before the files are put in place
  std::vector<OutputFile> files;  ///< put in place in this order
};

class SiteWriter {
 public:
  /// `messages` receives each step's messages (standard error). At most `queue_length` steps
  /// wait at a time (and as many are being written), so memory stays bounded however long the
  /// list is.
  /// `placed`, when given, is called on the writer thread with each step whose files are all in
  /// place (with their stamps).
  static constexpr std::size_t default_queue_length = 8;

  explicit SiteWriter(std::ostream& messages, std::size_t queue_length = default_queue_length,
                      std::function<void(const Step&)> placed = {});
  /// Discards what has not been done yet and stops the thread (a run that ends by an error).
  ~SiteWriter();
  SiteWriter(const SiteWriter&) = delete;
  SiteWriter& operator=(const SiteWriter&) = delete;

  /// An empty step whose buffers can be reused (they keep the capacity of an earlier step).
  Step spare_step();
  /// Hands over a step; waits while the queue is full. Throws the FileError of an earlier step
  /// that could not be written.
  void submit(Step step);
  /// Waits until every step handed over is done. Throws the FileError of a step that could not be
  /// written; the steps after it were dropped.
  void finish();

  /// Files replaced by a new version, and files that already held their content.
  int files_replaced() const;
  int files_unchanged() const;

 private:
  void work();
  void rethrow_failure();  // with the lock held

  std::ostream& messages_;
  const std::size_t queue_length_;
  const std::function<void(const Step&)> placed_;
  FileReplacer replacer_;  // used by the writer thread only

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Step> queue_;
  std::vector<Step> spares_;
  bool busy_ = false;      // the writer thread is doing steps it has taken from the queue
  bool stopping_ = false;  // the thread ends; what is left in the queue is dropped
  std::exception_ptr failure_;
  int replaced_ = 0;
  int unchanged_ = 0;
  std::thread thread_;  // last: started when everything above is ready
};

}  // namespace molsite
