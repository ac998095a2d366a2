// The shares of open files that builder threads, writer threads and data sets opened ahead may
// take, and the count of descriptors a process may still open.
#include "run/descriptor_budget.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace molsite {
namespace {

TEST(DescriptorBudget, SharesFitTheDescriptorsLeft) {
  struct Case {
    int free;
    DescriptorShares shares;
  } cases[] = {
      {1000, {8, 4, 32}},  // the usual limit of 1024: every thread and every data set ahead
      {60, {8, 4, 32}},   {40, {8, 4, 18}}, {22, {8, 4, 0}}, {19, {8, 2, 1}},
      {16, {8, 1, 0}},    {10, {2, 1, 0}},  {8, {1, 1, 0}},  // one thread each whatever is left
      {0, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    EXPECT_EQ(share_descriptors(c.free, 8, 4, 32), c.shares);
  }
  EXPECT_EQ(share_descriptors(1000, 0, 0, -1), (DescriptorShares{1, 1, 0}));
}

TEST(DescriptorBudget, OneMoreFileOpenIsOneDescriptorLess) {
  const int before = descriptors_free();
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(descriptors_free(), before - 1);
  ::close(fd);
  EXPECT_EQ(descriptors_free(), before);
}

}  // namespace
}  // namespace molsite
