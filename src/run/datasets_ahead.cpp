#include "run/datasets_ahead.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/files.hpp"

namespace molsite {

DatasetsAhead::DatasetsAhead(int count, int reach, std::function<std::string(int)> path_of)
    : count_(std::max(count, 0)),
      reach_(std::max(reach, 0)),
      path_of_(std::move(path_of)),
      slots_(static_cast<std::size_t>(count_)) {
  for (std::atomic<int>& slot : slots_)
    slot.store(none, std::memory_order_relaxed);
}

DatasetsAhead::~DatasetsAhead() {
  for (std::atomic<int>& slot : slots_)
    if (const int fd = slot.load(); fd >= 0) ::close(fd);
}

void DatasetsAhead::open(int molecule) {
  std::atomic<int>& slot = slots_[static_cast<std::size_t>(molecule - 1)];
  if (slot.load() != none) return;  // taken already
  if (out_of_descriptors_.load(std::memory_order_relaxed)) return;
  const int fd = open_to_read(path_of_(molecule));
  if (fd < 0) {
    // The builder opens it again and reports why. With no descriptor left, none more is taken
    // ahead: those the builders and the writer need come first.
    if (errno == EMFILE || errno == ENFILE) out_of_descriptors_.store(true, std::memory_order_relaxed);
    return;
  }
  // Only a request: a system that cannot read ahead reads when asked.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  int expected = none;
  if (!slot.compare_exchange_strong(expected, fd)) ::close(fd);  // its builder came first
}

int DatasetsAhead::take(int molecule) {
  if (molecule < 1 || molecule > count_) return -1;
  // Each data set is opened by the one thread that claims its number.
  const int last = std::min(count_, molecule + reach_);
  for (int next = next_to_open_.load(); next <= last; next = next_to_open_.load())
    if (next_to_open_.compare_exchange_weak(next, next + 1)) open(next);
  const int fd = slots_[static_cast<std::size_t>(molecule - 1)].exchange(taken);
  return fd >= 0 ? fd : -1;
}

}  // namespace molsite
