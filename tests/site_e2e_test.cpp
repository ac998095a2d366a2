// Whole-site runs of the built program: a fixture working folder whose index page, viewer pages
// and coordinate files are compared line by line with expected files, the two geometry faults
// that end a run, and the coordinate files of Z-matrices measured against their input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings.hpp"
#include "support/geometry_math.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::file_names;
using testing::is_date_line;
using testing::read_lines;
using testing::run_molsite;
using testing::split_lines;
using testing::TempSite;

fs::path fixture() {
  return testing::source_dir() / "tests" / "fixtures" / "site";
}

// Runs molsite on a copy of the fixture working folder.
testing::RunResult run_fixture_site(const TempSite& site) {
  fs::copy(fixture() / "work", site.work(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return run_molsite(site.work(), {"fixtures.txt", "data"});
}

// Compares two text files line by line; `skip_line` (1-based, 0 = none) is compared elsewhere.
void expect_same_lines(const fs::path& expected_file, const fs::path& actual_file,
                       std::size_t skip_line = 0) {
  SCOPED_TRACE(actual_file.filename().string());
  ASSERT_TRUE(fs::exists(actual_file));
  std::vector<std::string> expected = read_lines(expected_file);
  std::vector<std::string> actual = read_lines(actual_file);
  int reported = 0;
  for (std::size_t k = 0; k < expected.size() && k < actual.size() && reported < 5; ++k) {
    if (k + 1 == skip_line || expected[k] == actual[k]) continue;
    ADD_FAILURE() << "line " << k + 1 << "\n  expected: [" << expected[k] << "]\n  actual:   [" << actual[k]
                  << "]";
    ++reported;
  }
  EXPECT_EQ(actual.size(), expected.size());
}

TEST(WholeSite, EveryPageAndCoordinateFileIsAsExpected) {
  TempSite site;
  testing::RunResult run = run_fixture_site(site);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "");
  // One line per molecule whose geometry has a fault, one for the data set that does not exist
  // (which is not created), and the summary.
  EXPECT_EQ(
      split_lines(run.err),
      (std::vector<std::string>{
          "molsite: molecule 7 (Illegal atomic number, data set 'data/fault illegal number.kvi'): an atomic "
          "number below 0 or above 107; no geometry",
          "molsite: molecule 8 (Unrecognised element, data set 'data/fault unknown element.kvi'): an element "
          "symbol that names no element; no geometry",
          "molsite: molecule 9 (Parenthesis without partner, data set 'data/fault parenthesis.kvi'): an atom "
          "label without its closing parenthesis; the atoms before it are kept",
          "molsite: molecule 10 (Label too long, data set 'data/fault long label.kvi'): an atom label longer "
          "than 38 characters; the atoms before it are kept",
          "molsite: molecule 11 (Flag letters in a geometry, data set 'data/fault flag letters.kvi'): "
          "optimisation flags written as letters in a geometry of fractional values",
          "molsite: molecule 12 (Translation vector before an atom, data set 'data/fault tv order.kvi'): an "
          "atom after a translation vector; the geometry was not checked",
          "molsite: molecule 13 (Empty geometry, data set 'data/no atoms.kvi'): no atoms",
          "molsite: data set 'data/missing molecule.kvi' not found; listed as empty",
          "molsite: 15 molecules, 15 pages written, 7 with geometry faults, 1 data set missing",
      }));
  EXPECT_FALSE(fs::exists(site.work() / "data" / "missing molecule.kvi"));

  fs::path expected = fixture() / "expected";
  std::vector<std::string> index = read_lines(site.html() / "fixtures.html");
  ASSERT_GE(index.size(), 3u);
  EXPECT_TRUE(is_date_line(index[2])) << index[2];
  expect_same_lines(expected / "fixtures.html", site.html() / "fixtures.html", 3);

  std::vector<std::string> expected_files = file_names(expected / "data_molecules");
  std::vector<std::string> files = file_names(site.pages());
  std::vector<std::string> thumbnails;
  std::erase_if(files, [&thumbnails](const std::string& name) {
    if (!name.ends_with(".svg")) return false;
    thumbnails.push_back(name);
    return true;
  });
  EXPECT_EQ(files, expected_files);
  // A thumbnail for every molecule with atoms to draw: none where the fault left no geometry,
  // the geometry block held none, or the data set is missing.
  EXPECT_EQ(thumbnails, (std::vector<std::string>{
                            "_NH4_plus.svg", "ammonia.svg", "crystal.svg", "fault_flag_letters.svg",
                            "fault_long_label.svg", "fault_parenthesis.svg", "fault_tv_order.svg",
                            "hydrogen_peroxide.svg", "methanol.svg", "water.svg", "water_sym.svg"}));
  for (const std::string& name : expected_files)
    expect_same_lines(expected / "data_molecules" / name, site.pages() / name);
}

// Geometry faults that end the run: the page of the faulty molecule ends with the report, no
// later molecule is written, no index page is written, and the exit status is 1; standard error
// names the molecule and its fault and says what became of the index page.
TEST(WholeSite, FatalGeometryFaultsEndTheRunAfterTheirReport) {
  const std::string control_file =
      "<TABLE>\n++++\n++++\nC2\nfaulty\nFaulty geometry (Geo)\nH2\nhydrogen\nHydrogen (Geo)\n";
  const std::string address = std::string(manual_address) + "geometry_specification.html";
  struct Case {
    const char* name;
    std::string dataset;
    std::vector<std::string> report;  // the page's last lines
    std::vector<std::string> errors;  // standard error
  } cases[] = {
      {"label length inconsistent with 27",
       "PM7\nLabels\nof 27 characters and fewer\n"
       "C(abcdefghijklmnopqrstuvwxyza) 0.0 1 0.0 1 0.0 1\n"
       "H(short) 1.0 1 0.0 1 0.0 1\n"
       "H 2.0 1 0.0 1 0.0 1\n",
       {"<PRE>  ", "PM7", "Labels", "of 27 characters and fewer", "", "",
        "          Atom label length of 27 detected, but atom 2 has a label of  5 characters.", "",
        "Faulty line = 'H(short) 1.0 1 0.0 1 0.0 1'", "",
        "          If this is intended, add keyword \"GEO-OK\""},
       {"molsite: molecule 1 (Faulty geometry (Geo), data set 'data/faulty.kvi'): an atom label not of 27 "
        "characters after labels of 27 (the run ends)",
        "molsite: the run ended at molecule 1; no index page was written"}},
      {"ill-defined atom",
       "PM7\nWater\nthe third atom has no angle reference\n"
       "O\n"
       "H 0.96 1 0.0 0 0.0 0 1 0 0\n"
       "H 1.0 1 120 1 0.0 0 2\n",
       {"<PRE>  ", "PM7", "Water", "the third atom has no angle reference", "", "",
        "           ATOM NUMBER  3 IS ILL-DEFINED", "",
        "           Connectivity of atom  3: NA= 2, NB= 0, NC= 0", "",
        "          For more information, see: " + address, "", "", "  GEOMETRY READ IN", "",
        "  O     0.00000000 +0    0.0000000 +0    0.0000000 +0     0     0     0",
        "  H     0.96000000 +0    0.0000000 +0    0.0000000 +0     1     0     0",
        "  H     1.00000000 +0  120.0000000 +0    0.0000000 +0     2     0     0", ""},
       {"", "", "           ATOM NUMBER  3 IS ILL-DEFINED",
        "molsite: molecule 1 (Faulty geometry (Geo), data set 'data/faulty.kvi'): an atom that its "
        "connectivity cannot place (the run ends)",
        "molsite: the run ended at molecule 1; no index page was written"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    site.write("files.txt", control_file);
    site.write("data/faulty.kvi", c.dataset);
    site.write("data/hydrogen.kvi", "PM7\nHydrogen\n\nH 0 0 0\nH 0.74 0 0\n");
    testing::RunResult run = run_molsite(site.work(), {"fatal", "data"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(split_lines(run.err), c.errors);

    std::vector<std::string> page = read_lines(site.pages() / "faulty_jmol.html");
    auto table_end = std::find(page.begin(), page.end(), "</TABLE></LEFT><p></td></tr></table><BR></EMBED>");
    ASSERT_NE(table_end, page.end());
    EXPECT_EQ(std::vector<std::string>(table_end + 1, page.end()), c.report);
    EXPECT_TRUE(read_lines(site.pages() / "faulty.xyz").empty());
    EXPECT_FALSE(fs::exists(site.pages() / "hydrogen_jmol.html"));
    EXPECT_FALSE(fs::exists(site.html() / "fatal.html"));
  }
}

// ---- geometry of coordinate files, measured with vector functions of the test's own ----

using testing::angle;
using testing::dihedral;
using testing::distance;
using testing::Point;

// The atoms of a coordinate file: symbol and position; checks the count line on the way.
std::vector<std::pair<std::string, Point>> read_coordinate_file(const fs::path& file) {
  std::vector<std::string> lines = read_lines(file);
  std::vector<std::pair<std::string, Point>> atoms;
  if (lines.size() < 2) {
    ADD_FAILURE() << file << " has no atoms";
    return atoms;
  }
  for (std::size_t k = 2; k < lines.size(); ++k) {
    std::istringstream fields(lines[k].substr(2));
    Point p{};
    fields >> p[0] >> p[1] >> p[2];
    EXPECT_TRUE(fields) << lines[k];
    atoms.emplace_back(lines[k].substr(0, 2), p);
  }
  EXPECT_EQ(std::stoi(lines[0]), static_cast<int>(atoms.size())) << file;
  EXPECT_EQ(lines[1], " ");
  return atoms;
}

TEST(WholeSite, ZMatrixCoordinateFilesReproduceTheirInternalCoordinates) {
  TempSite site;
  ASSERT_EQ(run_fixture_site(site).exit_status, 0);

  // Atoms are numbered as in the coordinate file (dummy atoms are not there): 2 atoms give a
  // bond length (Å), 3 a bond angle, 4 a dihedral (degrees).
  struct Measure {
    const char* file;
    std::vector<int> atoms;
    double value;
  };
  const double h = 110.0 * testing::degree;     // ammonia: N-H bonds at 110 degrees from the axis
  const double turn = 120.0 * testing::degree;  // between their dihedrals
  const double h_n_h =
      std::acos(std::cos(h) * std::cos(h) + std::sin(h) * std::sin(h) * std::cos(turn)) / testing::degree;
  const Measure measures[] = {
      {"hydrogen_peroxide.xyz", {2, 1}, 1.45},
      {"hydrogen_peroxide.xyz", {3, 2}, 0.97},
      {"hydrogen_peroxide.xyz", {3, 2, 1}, 100.0},
      {"hydrogen_peroxide.xyz", {4, 1}, 0.97},
      {"hydrogen_peroxide.xyz", {4, 1, 2}, 100.0},
      {"hydrogen_peroxide.xyz", {4, 1, 2, 3}, 120.0},
      {"methanol.xyz", {4, 1}, 1.09},
      {"methanol.xyz", {4, 1, 2}, 109.5},
      {"methanol.xyz", {4, 1, 2, 3}, 180.0},
      {"methanol.xyz", {5, 1}, 1.09},
      {"methanol.xyz", {5, 1, 2}, 109.5},
      {"methanol.xyz", {5, 1, 2, 3}, 60.0},
      {"methanol.xyz", {6, 1}, 1.09},
      {"methanol.xyz", {6, 1, 2}, 109.5},
      {"methanol.xyz", {6, 1, 2, 3}, -60.0},
      {"water_sym.xyz", {2, 1}, 0.96},
      {"water_sym.xyz", {3, 1}, 0.96},
      {"water_sym.xyz", {3, 1, 2}, 104.5},
      {"ammonia.xyz", {2, 1}, 1.01},
      {"ammonia.xyz", {3, 1}, 1.01},
      {"ammonia.xyz", {4, 1}, 1.01},
      {"ammonia.xyz", {2, 1, 3}, h_n_h},
      {"ammonia.xyz", {2, 1, 4}, h_n_h},
      {"ammonia.xyz", {3, 1, 4}, h_n_h},
  };
  for (const Measure& m : measures) {
    std::string what = std::string(m.file) + " atoms";
    for (int a : m.atoms)
      what.append(" ").append(std::to_string(a));
    SCOPED_TRACE(what);
    std::vector<std::pair<std::string, Point>> atoms = read_coordinate_file(site.pages() / m.file);
    bool known = true;
    for (int a : m.atoms)
      known = known && a >= 1 && a <= static_cast<int>(atoms.size());
    ASSERT_TRUE(known);
    auto at = [&](std::size_t k) { return atoms[static_cast<std::size_t>(m.atoms[k] - 1)].second; };
    switch (m.atoms.size()) {
      case 2:
        EXPECT_NEAR(distance(at(0), at(1)), m.value, 1e-4);
        break;
      case 3:
        EXPECT_NEAR(angle(at(0), at(1), at(2)), m.value, 1e-3);
        break;
      default: {
        double difference = std::remainder(dihedral(at(0), at(1), at(2), at(3)) - m.value, 360.0);
        EXPECT_NEAR(difference, 0.0, 1e-3);
      }
    }
  }
}

}  // namespace
}  // namespace molsite
