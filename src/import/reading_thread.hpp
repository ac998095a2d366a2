// Structure files read in a thread of their own, so that an interrupt ends the import at once:
// Open Babel cannot be stopped inside a read, and perceiving the bonds of a large structure, or
// reading a file of a million atoms, takes from seconds to minutes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "common/interrupts.hpp"
#include "import/structure_reader.hpp"

namespace molsite {

/// One thread that reads structure files (read_structure_file), one at a time, for the thread
/// that watches for SIGINT and SIGTERM. Start it while an InterruptWatch lives, so that it holds
/// them back too and only the watch takes them.
class ReadingThread {
 public:
  ReadingThread();
  /// Ends the thread and waits for it, unless it was left running.
  ~ReadingThread();
  ReadingThread(const ReadingThread&) = delete;
  ReadingThread& operator=(const ReadingThread&) = delete;

  /// Reads `file` in the thread and waits for the reading, looking at `interrupts` every 20 ms.
  /// Returns the reading; or, when an interrupt comes first, nullopt with `interrupted_by` set to
  /// its signal: the thread is then left to itself (asked to stop after its current structure),
  /// and no further file can be read. An exception of the reading (memory exhausted) comes out
  /// here.
  std::optional<FileReading> read(const std::filesystem::path& file, InterruptWatch& interrupts,
                                  int& interrupted_by);

  /// Whether an interrupt left a reading running: the process must then end at once
  /// (std::_Exit), without destroying the data that Open Babel may still use in that thread.
  bool left_running() const { return left_running_; }

 private:
  struct Shared;  // what both threads use, kept alive by either
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool left_running_ = false;
};

}  // namespace molsite
