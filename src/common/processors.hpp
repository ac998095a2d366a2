// How many processors this process may run on: those of its affinity mask, which `taskset`, a
// container's CPU set and a batch queue's core limit narrow, rather than every processor of the
// machine.
#pragma once

#include <cstddef>

namespace molsite {

/// The processors of this process's affinity mask (at least 1); where the mask cannot be read,
/// the machine's processors as the standard library counts them.
std::size_t usable_processors();

}  // namespace molsite
