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
#include "site/molecule_build.hpp"

namespace molsite {

/// What a worker keeps from one molecule to the next: its geometry store, the buffers of the
/// files it reads and of the files it builds, which keep their room. Memory used again costs
/// nothing, while every page of fresh memory costs the system a page fault.
struct MoleculeWork {
  Geometry geometry{default_atom_capacity};
  std::string dataset_text;
  std::string notes_text;
  std::string file_text;  ///< a file of the site, read to see whether it is as last written
  MoleculeBuild build;
};

/// One molecule as handed over to the run: its step for the writer, what it adds to the summary
/// line, what the catalogue says of it and whether it ends the run; and what its building threw,
/// if anything (the unexpected: memory exhausted), the step then holding what was done so far.
struct BuiltMolecule {
  Step step;
  Tally tally;
  MoleculeSummary summary;
  bool ends_run = false;
  std::exception_ptr failure;
};

/// The worker threads of one build: they start when the object is made and are stopped and
/// joined when it goes, so they never outlive the writer and the pages they use when it is made
/// after them.
class MoleculeBuilders {
 public:
  /// Builds molecule i (1-based) into `built`.
  using Build = std::function<void(MoleculeWork& work, int molecule, BuiltMolecule& built)>;

  /// Starts `workers` threads (at least one) that build molecules 1..count with `build`, in
  /// list order, at most `window` (at least one) of them ahead of the one handed over. The
  /// threads never take SIGINT or SIGTERM: those are for the thread that watches for interrupts.
  MoleculeBuilders(std::size_t workers, int count, std::size_t window, Build build);
  /// Stops the workers; what they have built and not handed over is dropped.
  ~MoleculeBuilders() { stop(); }
  MoleculeBuilders(const MoleculeBuilders&) = delete;
  MoleculeBuilders& operator=(const MoleculeBuilders&) = delete;

  /// The built molecule i, waiting until it is ready. Molecules are taken in order: 1, 2, ...
  BuiltMolecule take(int molecule);

  /// Stops the workers, once each has finished the molecule it is building; what they have built
  /// and not handed over is dropped. Nothing is built afterwards.
  void stop();

 private:
  void work();

  const int count_;
  const std::size_t window_;
  const Build build_;

  std::mutex mutex_;
  std::condition_variable built_;  // a molecule is ready to be taken
  // Sleeping workers are woken once half the window is free, not for every molecule taken: a
  // rebuild, where a molecule takes little more than its hand-off, spends about 4 % less
  // processor time so.
  std::condition_variable room_;
  std::vector<BuiltMolecule> slots_;  // molecule i in slot (i - 1) % window
  std::vector<bool> ready_;
  int next_to_build_ = 1;
  int next_to_take_ = 1;
  bool stopping_ = false;
  int workers_asleep_ = 0;            // workers waiting for room in the window
  std::vector<std::thread> threads_;  // last: started when everything above is ready
};

}  // namespace molsite
