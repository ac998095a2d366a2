// The reading thread: one file handed over at a time, its reading handed back through a
// promise. One thread serves the whole import, since each new thread would set up Open Babel's
// and the XML reader's per-thread state again (a tenth of a millisecond a file).
#include "import/reading_thread.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <utility>

namespace molsite {

namespace {

// How often the wait for a reading looks for an interrupt.
constexpr auto interrupt_poll = std::chrono::milliseconds(20);

}  // namespace

struct ReadingThread::Shared {
  std::mutex mutex;
  std::condition_variable handed_over;
  std::optional<std::filesystem::path> file;  // the file to read next, under `mutex`
  std::promise<FileReading> reading;          // its reading, under `mutex` until taken
  bool quit = false;                          // under `mutex`
  std::atomic<bool> stop{false};              // asked between structures
};

ReadingThread::ReadingThread() : shared_(std::make_shared<Shared>()) {
  thread_ = std::thread([shared = shared_] {
    for (;;) {
      std::filesystem::path file;
      std::promise<FileReading> reading;
      {
        std::unique_lock lock(shared->mutex);
        shared->handed_over.wait(lock, [&shared] { return shared->quit || shared->file; });
        if (shared->quit) return;
        file = std::move(*shared->file);
        shared->file.reset();
        reading = std::move(shared->reading);
      }
      try {
        reading.set_value(read_structure_file(file, [&shared] { return !shared->stop.load(); }));
      } catch (...) {
        reading.set_exception(std::current_exception());
      }
    }
  });
}

ReadingThread::~ReadingThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
  }
  shared_->handed_over.notify_one();
  thread_.join();
}

std::optional<FileReading> ReadingThread::read(const std::filesystem::path& file, InterruptWatch& interrupts,
                                               int& interrupted_by) {
  std::promise<FileReading> promise;
  std::future<FileReading> reading = promise.get_future();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->file = file;
    shared_->reading = std::move(promise);
  }
  shared_->handed_over.notify_one();
  while (reading.wait_for(interrupt_poll) != std::future_status::ready) {
    interrupted_by = interrupts.pending();
    if (interrupted_by == 0) continue;
    shared_->stop = true;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->quit = true;
    }
    thread_.detach();
    left_running_ = true;
    return std::nullopt;
  }
  return reading.get();
}

}  // namespace molsite
