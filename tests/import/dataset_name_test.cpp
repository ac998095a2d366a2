/*
 * Checks the path from a structure's title to the names built on it: a cleaned data-set name, then
 * the stricter stem of its coordinate file. Two different names can share one stem, so
 * DatasetNames hands out names whose stems differ, and it remembers earlier claims, which makes
 * the order of calls matter.
 */
#include "import/dataset_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace molsite {
namespace {

// A title with nothing readable left gives an empty name, not a row of underscores: "***" becomes
// "". Leading dots and dashes go, so "../../etc/passwd" starts with the underscore of its first
// slash.
TEST(SafeDatasetName, KeepsReadableNamesAndReplacesWhatFileNamesAndLinksCannotHold) {
  struct Case {
    std::string title;
    std::string name;
  } cases[] = {
      {"Water", "Water"},
      {"  Acetic \t  acid  ", "Acetic acid"},
      {"1,2-dichloroethane", "1,2-dichloroethane"},
      {"[Cu(NH3)4]2+", "[Cu(NH3)4]2+"},
      {"N,N'-dimethylformamide", "N,N'-dimethylformamide"},
      {"a/b\\c", "a_b_c"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {".hidden", "hidden"},
      {"-rf x", "rf x"},
      {"name. ", "name"},
      {"\"quoted\" <b>", "_quoted_ _b_"},
      {"50% #1 & more?", "50_ _1 _ more_"},
      {"\xCE\xA9-3 acid", "_-3 acid"},  // one "_" for the two bytes of a Greek letter
      {std::string("nul\0byte\x01", 9), "nul_byte_"},
      {"...", ""},
      {"***", ""},
      {"\xCE\xB1\xCE\xB2", ""},
      {"", ""},
      {std::string(150, 'a'), std::string(max_dataset_name_length, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(safe_dataset_name(c.title), c.name);
  }
}

// Each plus sign grows to four letters, so 100 of them would take 400 characters and the cut at
// 240 leaves 60.
TEST(CoordinateStem, FollowsMolsitesFileNames) {
  EXPECT_EQ(coordinate_stem("[Cu(NH3)4]2+"), "_Cu_NH3_4_2plus");
  EXPECT_EQ(coordinate_stem("Acetic acid"), "Acetic_acid");
  EXPECT_EQ(coordinate_stem("it's a/b"), "it_s_a_b");
  EXPECT_EQ(coordinate_stem(std::string(100, '+')), [] {
    std::string stem;
    for (int i = 0; i < 60; ++i)
      stem.append("plus");
    return stem;
  }());  // the page name is cut at 240 characters
}

// The mark needs a blank before it, in either case of letters: "TSA" and "Ethane_TS" lack that
// blank.
TEST(TransitionStateName, IsWhatMolsiteLeavesOutOfOrdinaryLists) {
  EXPECT_TRUE(names_transition_state("Ethane TS"));
  EXPECT_TRUE(names_transition_state("ethane ts2"));
  EXPECT_TRUE(names_transition_state("HCN transition"));
  EXPECT_FALSE(names_transition_state("TSA"));
  EXPECT_FALSE(names_transition_state("Ethane_TS"));
}

// The claims build on each other. "Water_2" is already given out when it is claimed as a title, so
// it becomes "Water_2_2", and the next "Water" goes on to 3. A suffix counts towards the length
// limit, so the long name loses two characters to make room for "_2".
TEST(DatasetNames, GivesDistinctCoordinateFilesWithinAnImportAndBesideExistingDataSets) {
  DatasetNames names({"Water", "a_b"});
  EXPECT_EQ(names.claim("Water"), "Water");  // the existing data set itself: replace or keep
  EXPECT_EQ(names.claim("Water"), "Water_2");
  EXPECT_EQ(names.claim("Water_2"), "Water_2_2");
  EXPECT_EQ(names.claim("Water"), "Water_3");
  EXPECT_EQ(names.claim("a b"), "a b_2");  // "a b" would share a_b.xyz with "a_b"
  EXPECT_EQ(names.claim("a_b"), "a_b");
  EXPECT_EQ(names.claim("x(1)"), "x(1)");
  EXPECT_EQ(names.claim("x[1]"), "x[1]_2");  // both give x_1_.xyz
  std::string long_name(max_dataset_name_length, 'c');
  EXPECT_EQ(names.claim(long_name), long_name);
  EXPECT_EQ(names.claim(long_name), std::string(max_dataset_name_length - 2, 'c') + "_2");
}

}  // namespace
}  // namespace molsite
