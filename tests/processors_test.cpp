// The processors a run may use are those of its affinity mask, as `taskset` or a container's CPU
// set narrow it, not every processor of the machine.
#include "common/processors.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <thread>

namespace molsite {
namespace {

TEST(UsableProcessors, AreThoseOfTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  const int allowed = CPU_COUNT(&before);
  EXPECT_EQ(usable_processors(), static_cast<std::size_t>(allowed));

  // Narrowed to one processor of the mask, then to two where there are two. The mask is this
  // thread's; it is put back before the test ends.
  cpu_set_t narrowed;
  CPU_ZERO(&narrowed);
  std::size_t narrowed_to = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && narrowed_to < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &before)) continue;
    CPU_SET(cpu, &narrowed);
    ++narrowed_to;
    ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    EXPECT_EQ(usable_processors(), narrowed_to);
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_LE(usable_processors(), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace molsite
