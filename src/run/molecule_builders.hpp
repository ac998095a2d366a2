// Builds the molecules' viewer pages and coordinate files on worker threads, each with its own
// geometry store and buffers, and hands the finished steps over in list order. A molecule is
// built from its own files alone, so the order in which the workers take them changes nothing
// but the time; at most a window of molecules is built ahead of the one handed over, so memory
// stays bounded however long the list is.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "geometry/geometry.hpp"
#include "run/site_writer.hpp"

namespace molsite {

/// What a worker keeps from one molecule to the next: its geometry store and the buffers of the
/// files read and written, which keep their room. Memory used again costs nothing, while every
/// page of fresh memory costs the system a page fault.
struct MoleculeWork {
  Geometry geometry{default_atom_capacity};
  std::string dataset_text;
  std::string notes_text;
  std::string file_text;                ///< a file of the site, read to see whether it is as last written
  std::vector<std::string> file_texts;  ///< the contents of the last files written out, by place in the step

  /// Gives the files of `step` the buffers of `file_texts`, emptied, to build their contents in.
  void lend_file_texts(Step& step) {
    if (file_texts.size() < step.files.size()) file_texts.resize(step.files.size());
    for (std::size_t k = 0; k < step.files.size(); ++k) {
      step.files[k].content.swap(file_texts[k]);
      step.files[k].content.clear();
    }
  }
};

/// What the summary line counts, for one molecule or for the run.
struct Tally {
  int molecules = 0;          ///< molecules whose page was finished
  int with_faults = 0;        ///< molecules whose geometry has a fault
  int datasets_not_read = 0;  ///< data sets missing or not readable
  Tally& operator+=(const Tally& other) {
    molecules += other.molecules;
    with_faults += other.with_faults;
    datasets_not_read += other.datasets_not_read;
    return *this;
  }
};

/// One molecule's step as built, and what its building threw (a fault that ends the run), if
/// anything: the step then holds what was written up to that point.
struct BuiltMolecule {
  Step step;
  Tally tally;
  std::exception_ptr failure;
};

class MoleculeBuilders {
 public:
  /// Builds molecule i (1-based) into `step`, counting into `tally`.
  using Build = std::function<void(MoleculeWork& work, int molecule, Step& step, Tally& tally)>;

  /// Starts `workers` threads (at least one). Each makes its geometry store and buffers at
  /// once, while the run reads its list, and builds nothing before start(). The threads never
  /// take SIGINT or SIGTERM: those are for the thread that watches for interrupts.
  explicit MoleculeBuilders(std::size_t workers);
  /// Stops the workers; what they have built and not handed over is dropped.
  ~MoleculeBuilders() { stop(); }
  MoleculeBuilders(const MoleculeBuilders&) = delete;
  MoleculeBuilders& operator=(const MoleculeBuilders&) = delete;

  /// Has molecules 1..count built, at most `window` of them ahead of the one handed over. Steps
  /// reuse the writer's spare buffers. Called once.
  void start(int count, std::size_t window, SiteWriter& writer, Build build);

  /// The built molecule i, waiting until it is ready. Molecules are taken in order: 1, 2, ...
  BuiltMolecule take(int molecule);

  /// Stops the workers, once each has finished the molecule it is building; what they have built
  /// and not handed over is dropped. Nothing is built afterwards.
  void stop();

 private:
  void work();
  bool batch_ready() const;  // with the lock held

  // Molecules a waiting taker is woken for at once (at most the window, so the workers can
  // always get that far ahead).
  static constexpr std::size_t batch_length = 8;

  // Set once by start(), under the lock.
  bool started_ = false;
  int count_ = 0;
  std::size_t window_ = 1;
  SiteWriter* writer_ = nullptr;
  Build build_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<BuiltMolecule> slots_;  // molecule i in slot (i - 1) % window
  std::vector<bool> ready_;
  int next_to_build_ = 1;
  int next_to_take_ = 1;
  bool stopping_ = false;
  bool taker_asleep_ = false;         // take() waits for its molecule
  int workers_asleep_ = 0;            // workers waiting for room in the window
  std::vector<std::thread> threads_;  // last: started when everything above is ready
};

}  // namespace molsite
