#include "run/molecule_builders.hpp"

#include <algorithm>
#include <utility>

#include "common/interrupts.hpp"

namespace molsite {

MoleculeBuilders::MoleculeBuilders(std::size_t workers) {
  // Started with interrupts held back, the threads keep them held back for good.
  const InterruptsHeldBack held_back;
  for (std::size_t k = 0; k < (workers < 1 ? 1 : workers); ++k)
    threads_.emplace_back([this] { work(); });
}

void MoleculeBuilders::start(int count, std::size_t window, SiteWriter& writer, Build build) {
  {
    std::lock_guard lock(mutex_);
    count_ = count;
    window_ = window < 1 ? 1 : window;
    writer_ = &writer;
    build_ = std::move(build);
    slots_.resize(window_);
    ready_.assign(window_, false);
    started_ = true;
  }
  changed_.notify_all();
}

void MoleculeBuilders::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

BuiltMolecule MoleculeBuilders::take(int molecule) {
  std::size_t slot = static_cast<std::size_t>(molecule - 1) % window_;
  std::unique_lock lock(mutex_);
  if (!ready_[slot]) {
    taker_asleep_ = true;
    changed_.wait(lock, [this] { return batch_ready(); });
    taker_asleep_ = false;
  }
  BuiltMolecule built = std::move(slots_[slot]);
  ready_[slot] = false;
  next_to_take_ = molecule + 1;
  // Sleeping workers are woken once half the window is free, not for every molecule taken.
  const bool wake = workers_asleep_ > 0 && next_to_build_ - next_to_take_ <= static_cast<int>(window_ / 2);
  lock.unlock();
  if (wake) changed_.notify_all();
  return built;
}

bool MoleculeBuilders::batch_ready() const {
  // A taker that had to wait is woken for a run of molecules, which it then takes without
  // sleeping, rather than once per molecule: a batch, or every molecule up to the last.
  const int batch_end =
      std::min(count_ + 1, next_to_take_ + static_cast<int>(std::min(batch_length, window_)));
  for (int molecule = next_to_take_; molecule < batch_end; ++molecule)
    if (!ready_[static_cast<std::size_t>(molecule - 1) % window_]) return false;
  return true;
}

void MoleculeBuilders::work() {
  MoleculeWork work;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return started_ || stopping_; });
  for (;;) {
    // A worker with no molecule left to build ends at once, so that its end overlaps the
    // writing of the last files rather than following it.
    if (next_to_build_ > count_) return;
    auto can_build = [this] {
      return stopping_ || next_to_build_ > count_ ||
             next_to_build_ < next_to_take_ + static_cast<int>(window_);
    };
    if (!can_build()) {
      ++workers_asleep_;
      changed_.wait(lock, can_build);
      --workers_asleep_;
    }
    if (stopping_ || next_to_build_ > count_) return;
    const int molecule = next_to_build_++;
    lock.unlock();

    BuiltMolecule built;
    built.step = writer_->spare_step();
    try {
      build_(work, molecule, built.step, built.tally);
    } catch (...) {
      built.failure = std::current_exception();
    }
    writer_->prepare(built.step, work.file_texts);

    lock.lock();
    std::size_t slot = static_cast<std::size_t>(molecule - 1) % window_;
    slots_[slot] = std::move(built);
    ready_[slot] = true;
    if (taker_asleep_ && batch_ready()) changed_.notify_all();
  }
}

}  // namespace molsite
