// Inputs that once broke molsite, run through the same entry points as the fuzz targets, and
// the fuzz targets' seed inputs, which every build must get through cleanly.
#include "../fuzz/entry_points.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> seed_files(const std::string& target) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(testing::source_dir() / "fuzz" / "corpus" / target))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FuzzSeeds, TextUtilitiesSeedsPassTheChecks) {
  std::vector<fs::path> files = seed_files("fuzz_text_utils");
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(fuzzing::text_utils_input(slurp(file)), "");
  }
}

TEST(FuzzSeeds, ControlFileSeedsPassTheChecks) {
  std::vector<fs::path> files = seed_files("fuzz_control_file");
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(fuzzing::control_file_input(slurp(file)), "");
  }
}

// One store for all data sets, as in a run: forwards and then backwards, so that each data set
// meets the leftovers of larger and of smaller geometries.
TEST(FuzzSeeds, DataSetSeedsPassTheChecksOnOneStore) {
  std::vector<fs::path> files = seed_files("fuzz_dataset");
  ASSERT_FALSE(files.empty());
  std::vector<fs::path> order = files;
  order.insert(order.end(), files.rbegin(), files.rend());
  Geometry geometry;
  for (const fs::path& file : order) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(fuzzing::dataset_input(geometry, slurp(file)), "");
  }
}

}  // namespace
}  // namespace molsite
