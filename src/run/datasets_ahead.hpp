// Data sets opened ahead of the molecules that read them, with the system asked to read each one
// in meanwhile. When the data sets are not in memory (the first build after they were copied or
// computed elsewhere), the disk then works on the next molecules' data sets while earlier ones are
// computed, instead of each builder waiting for its own in turn. Every data set is still opened
// once: a builder takes the descriptor opened for its molecule, or opens the file itself when
// none was opened in time. None is opened ahead once the process has no descriptor left.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace molsite {

class DatasetsAhead {
 public:
  /// For molecules 1..count, the data set of molecule i at `path_of(i)`, opened at most `reach`
  /// molecules ahead of the furthest one asked for.
  DatasetsAhead(int count, int reach, std::function<std::string(int)> path_of);
  /// Closes what was opened and not taken.
  ~DatasetsAhead();
  DatasetsAhead(const DatasetsAhead&) = delete;
  DatasetsAhead& operator=(const DatasetsAhead&) = delete;

  /// Opens the data sets up to `reach` molecules past molecule i that are not opened yet, then
  /// takes molecule i's: its descriptor (the caller's to close), or -1 when it was not opened in
  /// time or could not be. Nothing is opened for molecule i afterwards. Safe to call from several
  /// threads, for different molecules.
  int take(int molecule);

 private:
  void open(int molecule);

  static constexpr int none = -1;   // not opened (yet)
  static constexpr int taken = -2;  // taken by its builder: never opened for it again
  const int count_;
  const int reach_;
  const std::function<std::string(int)> path_of_;
  std::vector<std::atomic<int>> slots_;  // molecule i at i - 1: none, taken, or a descriptor
  std::atomic<int> next_to_open_{1};
  std::atomic<bool> out_of_descriptors_{false};  // an open ahead found none left: no more are made
};

}  // namespace molsite
