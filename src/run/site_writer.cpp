#include "run/site_writer.hpp"

#include <utility>

namespace molsite {

// The writer takes every step that waits in one go, so a long list costs a wake-up per batch of
// molecules rather than one per molecule.

SiteWriter::SiteWriter(std::ostream& messages, std::size_t queue_length,
                       std::function<void(const Step&)> placed)
    : messages_(messages),
      queue_length_(queue_length < 1 ? 1 : queue_length),
      placed_(std::move(placed)),
      thread_([this] { work(); }) {}

SiteWriter::~SiteWriter() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

Step SiteWriter::spare_step() {
  std::lock_guard lock(mutex_);
  if (spares_.empty()) return {};
  Step step = std::move(spares_.back());
  spares_.pop_back();
  return step;
}

void SiteWriter::rethrow_failure() {
  if (failure_) std::rethrow_exception(failure_);
}

void SiteWriter::submit(Step step) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || queue_.size() < queue_length_; });
  rethrow_failure();
  queue_.push_back(std::move(step));
  lock.unlock();
  changed_.notify_all();
}

void SiteWriter::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || (queue_.empty() && !busy_); });
  rethrow_failure();
}

int SiteWriter::files_replaced() const {
  std::lock_guard lock(mutex_);
  return replaced_;
}

int SiteWriter::files_unchanged() const {
  std::lock_guard lock(mutex_);
  return unchanged_;
}

void SiteWriter::work() {
  std::deque<Step> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !failure_); });
    if (queue_.empty() || failure_) return;  // stopping
    batch.swap(queue_);
    busy_ = true;
    lock.unlock();
    changed_.notify_all();  // room in the queue

    int replaced = 0;
    int unchanged = 0;
    std::exception_ptr failure;
    for (Step& step : batch) {
      if (!failure) {
        try {
          if (!step.messages.empty()) {
            messages_ << step.messages;
            messages_.flush();
          }
          for (OutputFile& file : step.files) {
            if (file.in_place) {
              ++unchanged;
              continue;
            }
            const Replacement replacement = replacer_.replace(file.path, file.content);
            if (replacement == Replacement::replaced)
              ++replaced;
            else
              ++unchanged;
            file.in_place = replacement == Replacement::unchanged;
            file.stamp = replacer_.last_stamp();
          }
          if (placed_) placed_(step);
        } catch (...) {
          failure = std::current_exception();  // nothing after it is printed or written
        }
      }
      step.messages.clear();
      for (OutputFile& file : step.files) {
        file.content.clear();
        file.in_place = false;
        file.stamp = {};
      }
      step.molecule = 0;
    }

    lock.lock();
    busy_ = false;
    replaced_ += replaced;
    unchanged_ += unchanged;
    if (failure) {
      failure_ = failure;
      queue_.clear();
    }
    for (Step& step : batch)
      if (spares_.size() < 2 * queue_length_ + 2) spares_.push_back(std::move(step));
    batch.clear();
    changed_.notify_all();  // the queue is done, or failed
  }
}

}  // namespace molsite
