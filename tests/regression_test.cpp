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

// Data sets that once broke the checks of the data-set entry point, each on a fresh store (an
// input may hold several data sets, one after the other on that store).
TEST(FuzzFindings, DataSets) {
  struct Case {
    const char* what;
    std::string input;
  } cases[] = {
      {"a flag letter after a dummy atom under 0SCF and COORD: the fault listing lowers atom_count "
       "to the one real atom, leaving only the dummy atom, and the coordinate file announced an atom "
       "it did not list",
       " 0SCF COORD\ntitle\ntitle\nX\nH 0.5 I\n"},
      {"a record word on the first atom line whose element is unknown gives an atom without an "
       "element; a parenthesis fault on the next line skips the checks, and the coordinate file "
       "had an atom line without a symbol",
       "PM7\ntitle\ntitle\n?ATOM 1.0 2.0 3.0\nH( 0.0 0.0 0.0\n"},
      {"coincident reference atoms stop the conversion: the atoms after them kept the positions an "
       "earlier molecule had left in the store, so a coordinate file showed another molecule's atoms "
       "and depended on the order the molecules were built in",
       std::string("PM7\nt\nt\nC 0 0 0\nC 9 9 9\nC 8 8 8\nC 7 7 7\nC 6 6 6\n\n") + std::string(1, '\0') +
           std::string(1, '\0') +
           "PM7\nt\nt\nC 0.0 1 0.0 1 0.0 1\nX 0.0 1 0.0 1 0.0 1\nH 1.0 1 1.0 1 0.0 1\n"
           "O 1.0 1 90 1 0 1 1 2 3\nN 1.0 1 90 1 0 1 1 3 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Geometry geometry;
    EXPECT_EQ(fuzzing::dataset_input(geometry, c.input), "");
  }
}

// The seeds of the targets whose inputs stand alone, each through its target's checks.
TEST(FuzzSeeds, SeedsPassTheChecksOfTheirTarget) {
  const struct {
    const char* target;
    std::string (*checks)(std::string_view);
  } targets[] = {
      {"fuzz_text_utils", fuzzing::text_utils_input},
      {"fuzz_fields", fuzzing::fields_input},
      {"fuzz_control_file", fuzzing::control_file_input},
      {"fuzz_thumbnail", fuzzing::thumbnail_input},
  };
  for (const auto& t : targets) {
    std::vector<fs::path> files = seed_files(t.target);
    EXPECT_FALSE(files.empty()) << t.target;
    for (const fs::path& file : files) {
      SCOPED_TRACE(std::string(t.target) + "/" + file.filename().string());
      EXPECT_EQ(t.checks(testing::read_file(file)), "");
    }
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
    EXPECT_EQ(fuzzing::dataset_input(geometry, testing::read_file(file)), "");
  }
}

}  // namespace
}  // namespace molsite
