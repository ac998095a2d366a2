// Data sets opened ahead of their molecules: each molecule's builder gets its data set read as if
// it had opened it itself, every descriptor is taken or closed, and builders may race.
#include "run/datasets_ahead.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::TempSite;

// Counts the entries of /proc/self/fd, which Linux keeps for the calling process. The descriptor
// that the listing itself holds is in every count, so it cancels out when two counts are compared.
std::size_t open_descriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// The number is part of the text, so a descriptor handed to the wrong molecule shows up as wrong
// content.
std::string text_of(int i) {
  return "data set " + std::to_string(i) + "\n";
}

TEST(DatasetsAhead, EachMoleculeReadsItsOwnDataSetOnceAndNothingIsLeftOpen) {
  TempSite site;
  const int count = 8;
  for (int i = 1; i <= count; ++i)
    if (i != 5 && i != 7) site.write("sets/" + std::to_string(i) + ".kvi", text_of(i));  // 5 is missing
  fs::create_directories(site.work() / "sets" / "7.kvi");                                // 7 is a folder
  auto path_of = [&site](int i) { return (site.work() / "sets" / (std::to_string(i) + ".kvi")).string(); };
  // Counted before the inner scope opens; the destructor of `ahead` has run by the time of the
  // second count.
  const std::size_t before = open_descriptors();
  {
    DatasetsAhead ahead(count, 3, path_of);
    std::string content;
    // 4 comes before 3, so the takes are not in rising order.
    for (int i : {1, 2, 4, 3, 5, 6, 7}) {  // 8 is never taken: closed when the run ends
      SCOPED_TRACE(i);
      const Input input = read_regular_file(path_of(i), content, ahead.take(i));
      if (i == 5) {
        EXPECT_EQ(input.status, InputStatus::missing);
      } else if (i == 7) {
        EXPECT_EQ(input.status, InputStatus::not_regular);
      } else {
        EXPECT_EQ(input.status, InputStatus::read);
        EXPECT_EQ(content, text_of(i));
      }
      EXPECT_EQ(ahead.take(i), -1);  // taken once
    }
    // Molecules are numbered from 1 to count; these are the numbers just outside at either end.
    EXPECT_EQ(ahead.take(0), -1);
    EXPECT_EQ(ahead.take(count + 1), -1);
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST(DatasetsAhead, BuildersRacingForMoleculesEachGetTheirOwn) {
  TempSite site;
  const int count = 400;
  for (int i = 1; i <= count; ++i)
    site.write("sets/" + std::to_string(i) + ".kvi", text_of(i));
  auto path_of = [&site](int i) { return (site.work() / "sets" / (std::to_string(i) + ".kvi")).string(); };
  const std::size_t before = open_descriptors();
  {
    DatasetsAhead ahead(count, 8, path_of);
    // Each `next++` gives a number to one builder only. A builder stops at its first number above
    // 400, so the three together draw 401, 402 and 403 without taking them.
    std::atomic<int> next{1};
    std::atomic<int> wrong{0};
    auto builder = [&] {
      // Each thread has its own buffer, while `ahead`, `next` and `wrong` are shared by reference.
      std::string content;
      for (int i = next++; i <= count; i = next++)
        if (read_regular_file(path_of(i), content, ahead.take(i)).status != InputStatus::read ||
            content != text_of(i))
          ++wrong;
    };
    std::vector<std::thread> builders;
    for (int k = 0; k < 3; ++k)
      builders.emplace_back(builder);
    // The joins must come before `wrong` is judged and before `ahead`, which the builders use, is
    // destroyed.
    for (std::thread& thread : builders)
      thread.join();
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace molsite
