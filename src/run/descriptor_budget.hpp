// How many files a run holds open at once. The run opens the data sets of the next molecules
// ahead of them and builds molecules on several threads, each of which opens files; under a low
// limit of open files (ulimit -n) they would take the descriptors that the run's own files need,
// and a good data set could then not be opened. Their shares are set from the descriptors still
// free when the build starts, so that the run keeps within the limit, whatever it is.
#pragma once

#include <cstddef>

namespace molsite {

/// The descriptors this process may still open: its soft limit of open files less those open now
/// (counted in /proc/self/fd). Where /proc is not there, a few are taken to be open.
int descriptors_free();

/// Threads that build molecules, threads that put files in place, and data sets opened ahead of
/// their molecules.
struct DescriptorShares {
  std::size_t builders = 1;
  std::size_t writers = 1;
  int datasets_ahead = 0;
  bool operator==(const DescriptorShares&) const = default;
};

/// Descriptors kept for what has no share: the first writer's files, the record of the build,
/// the files of the run's end, and the libraries' own (a sanitizer's checks open a pipe).
inline constexpr int reserved_descriptors = 8;

/// Files a writer thread holds open at once: the file in place, which it compares, and the new one.
inline constexpr int writer_descriptors = 2;

/// The shares that fit `free` descriptors once the reserve is kept: up to `builders` threads,
/// each holding one file at a time (one thread whatever is left), then up to `writers` writer
/// threads (the first in the reserve, one writer whatever is left), then up to `ahead` data sets
/// opened ahead with what remains.
DescriptorShares share_descriptors(int free, std::size_t builders, std::size_t writers, int ahead);

}  // namespace molsite
