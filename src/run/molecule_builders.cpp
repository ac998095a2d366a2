#include "run/molecule_builders.hpp"

#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "common/interrupts.hpp"

namespace molsite {

MoleculeBuilders::MoleculeBuilders(std::size_t workers, int count, std::size_t window, Build build)
    : count_(count),
      window_(window < 1 ? 1 : window),
      build_(std::move(build)),
      slots_(window_),
      ready_(window_, false) {
  // Started with interrupts held back, the threads keep them held back for good.
  const InterruptsHeldBack held_back;
  threads_.reserve(workers < 1 ? 1 : workers);
  for (std::size_t k = 0; k < (workers < 1 ? 1 : workers); ++k) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a limit of processes, or of address space for their
      // stacks): the molecules are built on those started.
      if (threads_.empty()) throw;
      break;
    }
  }
}

void MoleculeBuilders::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

BuiltMolecule MoleculeBuilders::take(int molecule) {
  const std::size_t slot = static_cast<std::size_t>(molecule - 1) % window_;
  std::unique_lock lock(mutex_);
  built_.wait(lock, [this, slot] { return ready_[slot]; });
  BuiltMolecule built = std::move(slots_[slot]);
  ready_[slot] = false;
  next_to_take_ = molecule + 1;
  const bool wake = workers_asleep_ > 0 && next_to_build_ - next_to_take_ <= static_cast<int>(window_ / 2);
  lock.unlock();
  if (wake) room_.notify_all();
  return built;
}

void MoleculeBuilders::work() {
  // A worker whose room cannot be made (memory exhausted) hands each molecule it takes with
  // that failure, which ends the run as any other would; nothing escapes the thread.
  std::optional<MoleculeWork> work;
  std::exception_ptr no_room;
  try {
    work.emplace();
  } catch (...) {
    no_room = std::current_exception();
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    auto can_build = [this] {
      return stopping_ || next_to_build_ > count_ ||
             next_to_build_ < next_to_take_ + static_cast<int>(window_);
    };
    if (!can_build()) {
      ++workers_asleep_;
      room_.wait(lock, can_build);
      --workers_asleep_;
    }
    // A worker with no molecule left to build ends at once, so that its end overlaps the
    // writing of the last files rather than following it.
    if (stopping_ || next_to_build_ > count_) return;
    const int molecule = next_to_build_++;
    lock.unlock();

    BuiltMolecule built;
    try {
      if (!work) std::rethrow_exception(no_room);
      build_(*work, molecule, built);
    } catch (...) {
      built.failure = std::current_exception();
    }

    lock.lock();
    const std::size_t slot = static_cast<std::size_t>(molecule - 1) % window_;
    slots_[slot] = std::move(built);
    ready_[slot] = true;
    if (molecule == next_to_take_) built_.notify_one();  // the one the taker waits for
  }
}

}  // namespace molsite
