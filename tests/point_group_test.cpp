// Tests of the search for point groups: the textbook molecules as built and turned and shifted,
// with every operation found applied to the atoms; every family of groups built by symmetry;
// isotopes; a molecule just inside and just outside the tolerance; single atoms and lines;
// large clusters; and the seeds of the fuzz target.
#include "geometry/point_group.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../fuzz/point_group_input.hpp"
#include "support/test_support.hpp"
#include "support/textbook_molecules.hpp"

namespace molsite {
namespace {

using testing::make_atom;
using testing::symmetry_atoms;

// The operations of `g` hold for `atoms`, begin with the identity, are orthogonal and, for a
// finite group, are as many as its symbol says, distinct and closed under products.
::testing::AssertionResult operations_hold(const PointGroup& g, const std::vector<SymmetryAtom>& atoms) {
  if (g.operations.empty() || squared_difference(g.operations[0], identity_matrix) > 1e-20)
    return ::testing::AssertionFailure() << "no identity first";
  for (std::size_t k = 0; k < g.operations.size(); ++k) {
    const Mat3& m = g.operations[k];
    if (squared_difference(m * transposed(m), identity_matrix) > 1e-18)
      return ::testing::AssertionFailure() << "operation " << k << " is not orthogonal";
    if (!carries_onto_alike(atoms, g.centre, m, g.tolerance))
      return ::testing::AssertionFailure() << "operation " << k << " does not hold";
  }
  if (g.infinite()) return ::testing::AssertionSuccess();
  if (static_cast<int>(g.operations.size()) != point_group_order(g.symbol))
    return ::testing::AssertionFailure() << g.operations.size() << " operations for " << g.symbol;
  auto index_of = [&](const Mat3& m) {
    for (std::size_t k = 0; k < g.operations.size(); ++k)
      if (squared_difference(g.operations[k], m) < 1e-12) return static_cast<int>(k);
    return -1;
  };
  for (std::size_t k = 0; k < g.operations.size(); ++k) {
    if (index_of(g.operations[k]) != static_cast<int>(k))
      return ::testing::AssertionFailure() << "a repeated operation";
    for (const Mat3& other : g.operations)
      if (index_of(g.operations[k] * other) < 0)
        return ::testing::AssertionFailure() << "not closed under products";
  }
  return ::testing::AssertionSuccess();
}

// The atoms turned by a random rotation and shifted, the same for the same seed.
std::vector<SymmetryAtom> turned(std::vector<SymmetryAtom> atoms, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  const Vec3 axis = unit(Vec3{normal(random), normal(random), normal(random)});
  const Mat3 r = rotation_matrix(axis, std::uniform_real_distribution<double>(0, 6.28)(random));
  const Vec3 shift{normal(random) * 20, normal(random) * 20, normal(random) * 20};
  for (SymmetryAtom& a : atoms)
    a.position = r * a.position + shift;
  return atoms;
}

TEST(PointGroup, TextbookMoleculesHaveTheirGroupsInAnyFrame) {
  for (const testing::TextbookMolecule& m : testing::textbook_molecules()) {
    SCOPED_TRACE(m.name);
    for (unsigned frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(frame == 0 ? "as built" : "turned and shifted");
      const std::vector<SymmetryAtom> atoms =
          frame == 0 ? symmetry_atoms(m.atoms) : turned(symmetry_atoms(m.atoms), frame);
      const PointGroup g = find_point_group(atoms);
      EXPECT_EQ(g.symbol, m.group);
      EXPECT_EQ(g.tolerance, default_symmetry_tolerance);
      EXPECT_TRUE(operations_hold(g, atoms));
    }
  }
}

TEST(PointGroup, AsciiSymbolsSpellOutInfinity) {
  const std::vector<SymmetryAtom> co2 =
      symmetry_atoms({make_atom(8, {0, 0, -1.16}), make_atom(6, {0, 0, 0}), make_atom(8, {0, 0, 1.16})});
  const PointGroup linear = find_point_group(co2);
  EXPECT_EQ(linear.symbol, "D\xE2\x88\x9Eh");  // U+221E in UTF-8
  EXPECT_EQ(linear.ascii_symbol, "Dinfh");
  EXPECT_NEAR(std::fabs(linear.axis[2]), 1.0, 1e-12);
  const PointGroup water = find_point_group(symmetry_atoms(testing::water_atoms()));
  EXPECT_EQ(water.ascii_symbol, "C2v");
}

// Every family of point groups, built from a few points by the group's own operations (some
// points laid on an axis, a plane or the centre first), turned, shifted and blurred by up to
// 0.0001 Å: the search finds a group holding every operation of the one built.
TEST(PointGroup, EveryFamilyBuiltBySymmetryIsFound) {
  using fuzzing::Family;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-3.5, 3.5), unit_interval(-1, 1), blur(-1e-4, 1e-4);
  for (int f = 0; f < fuzzing::family_count; ++f) {
    const auto family = static_cast<Family>(f);
    for (int n : {2, 3, 4, 5, 6, 8}) {
      const bool has_order = family == Family::C || family == Family::Cnv || family == Family::Cnh ||
                             family == Family::S2n || family == Family::D || family == Family::Dnh ||
                             family == Family::Dnd;
      if (!has_order && n != 2) continue;
      const fuzzing::GroupChoice g{family, n};
      SCOPED_TRACE(fuzzing::symbol_of(g));
      for (int trial = 0; trial < 3; ++trial) {
        std::vector<fuzzing::SeedPoint> seeds;
        for (int k = 0; k <= trial; ++k)
          seeds.push_back(
              {k == 1 ? 1 : 6, {coordinate(random), coordinate(random), coordinate(random)}, k == 2 ? 1 : 0});
        const std::array<double, 4> turn{unit_interval(random), unit_interval(random), unit_interval(random),
                                         unit_interval(random)};
        const Vec3 shift{coordinate(random) * 10, coordinate(random) * 10, coordinate(random) * 10};
        std::vector<Vec3> noise(1000);
        for (Vec3& v : noise)
          v = trial == 1 ? Vec3{blur(random), blur(random), blur(random)} : Vec3{0, 0, 0};
        EXPECT_EQ(
            fuzzing::check_symmetric_molecule(g, seeds, turn, shift, [&](std::size_t k) { return noise[k]; }),
            "");
      }
    }
  }
}

TEST(PointGroup, IsotopesAreKindsOfTheirOwn) {
  constexpr double deuterium = 2.014;
  std::vector<MolecularAtom> heavy = testing::water_atoms();
  heavy[1].isotope_mass = deuterium;
  EXPECT_EQ(find_point_group(symmetry_atoms(heavy)).symbol, "Cs");  // HDO
  heavy[2].isotope_mass = deuterium;
  EXPECT_EQ(find_point_group(symmetry_atoms(heavy)).symbol, "C2v");  // D2O
  std::vector<MolecularAtom> methane = testing::textbook_molecule("methane");
  methane[1].isotope_mass = deuterium;
  EXPECT_EQ(find_point_group(symmetry_atoms(methane)).symbol, "C3v");  // CH3D
  methane[2].isotope_mass = deuterium;
  EXPECT_EQ(find_point_group(symmetry_atoms(methane)).symbol, "C2v");  // CH2D2
}

// BF3 with the boron atom lifted off the plane by h: the mirror plane and the two-fold axes
// then carry boron, relative to the centre of mass, by 2h(1 - m_B/M) and the fluorine atoms
// by less. Lifted so that this is just below the tolerance the molecule stays D3h; just above,
// it falls to C3v; a wider tolerance takes it back.
TEST(PointGroup, TheToleranceDecidesAtItsEdge) {
  const double bf = 1.307, m_b = 10.81, m_f = 18.998403162;
  const double share = 1.0 - m_b / (m_b + 3 * m_f);
  auto lifted = [&](double displacement) {
    const double h = displacement / (2 * share);
    std::vector<MolecularAtom> atoms{make_atom(5, {0, 0, h})};
    for (int k = 0; k < 3; ++k)
      atoms.push_back(
          make_atom(9, {bf * std::cos(k * 120 * testing::deg), bf * std::sin(k * 120 * testing::deg), 0}));
    for (MolecularAtom& a : atoms)
      a.isotope_mass = a.standard_weight;  // the masses the share above was figured with
    return symmetry_atoms(atoms);
  };
  const double tol = default_symmetry_tolerance;
  const struct {
    double displacement;
    double tolerance;
    const char* group;
  } cases[] = {
      {0.99 * tol, tol, "D3h"}, {1.01 * tol, tol, "C3v"}, {1.01 * tol, 2 * tol, "D3h"}, {0.3, 0.1, "C3v"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.displacement);
    const std::vector<SymmetryAtom> atoms = lifted(c.displacement);
    const PointGroup g = find_point_group(atoms, c.tolerance);
    EXPECT_EQ(g.symbol, c.group);
    EXPECT_EQ(g.tolerance, c.tolerance);
    EXPECT_TRUE(operations_hold(g, atoms));
  }
}

TEST(PointGroup, PointsAndLines) {
  const struct {
    const char* what;
    std::vector<MolecularAtom> atoms;
    const char* group;
  } cases[] = {
      {"one atom", {make_atom(54, {1, 2, 3})}, "Kh"},
      {"H2", {make_atom(1, {0, 0, 0}), make_atom(1, {0.74, 0, 0})}, "D\u221Eh"},
      {"HCl", {make_atom(1, {0, 0, 0}), make_atom(17, {1.27, 0, 0})}, "C\u221Ev"},
      {"HD", {make_atom(1, {0, 0, 0}), make_atom(1, {0.74, 0, 0}, 2.014)}, "C\u221Ev"},
      {"acetylene, tilted",
       {make_atom(1, {0, 0, 0}), make_atom(6, {1.06, 1.06, 1.06}), make_atom(6, {1.75, 1.75, 1.75}),
        make_atom(1, {2.81, 2.81, 2.81})},
       "D\u221Eh"},
      {"a line bent by 0.005 Å",
       {make_atom(8, {-1.16, 0, 0}), make_atom(6, {0, 0.005, 0}), make_atom(8, {1.16, 0, 0})},
       "D\u221Eh"},
      {"a line bent by 0.05 Å",
       {make_atom(8, {-1.16, 0, 0}), make_atom(6, {0, 0.05, 0}), make_atom(8, {1.16, 0, 0})},
       "C2v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SymmetryAtom> atoms = symmetry_atoms(c.atoms);
    const PointGroup g = find_point_group(atoms);
    EXPECT_EQ(g.symbol, c.group);
    EXPECT_TRUE(operations_hold(g, atoms));
  }
  EXPECT_EQ(find_point_group({}).symbol, "");
}

TEST(PointGroup, RefusesAToleranceOrPositionThatIsNoNumberWithinReach) {
  const std::vector<SymmetryAtom> atoms = symmetry_atoms(testing::water_atoms());
  for (double tolerance :
       {0.0, -0.01, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_THROW(find_point_group(atoms, tolerance), std::invalid_argument);
  for (double coordinate : {std::numeric_limits<double>::quiet_NaN(), 1e300, -2e6}) {
    std::vector<SymmetryAtom> broken = atoms;
    broken[1].position[2] = coordinate;
    EXPECT_THROW(find_point_group(broken), std::invalid_argument) << coordinate;
  }
}

// A cube of 10 × 10 × 10 atoms 2.5 Å apart (Oh); one corner made another element (C3v, the
// body diagonal through it); and 1000 atoms at random (C1).
TEST(PointGroup, ThousandAtomClusters) {
  std::vector<SymmetryAtom> cube;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 10; ++k)
        cube.push_back({6, 12.0, {2.5 * i, 2.5 * j, 2.5 * k}});
  PointGroup g = find_point_group(cube);
  EXPECT_EQ(g.symbol, "Oh");
  EXPECT_TRUE(operations_hold(g, cube));
  cube.front() = {14, 28.0, cube.front().position};
  g = find_point_group(cube);
  EXPECT_EQ(g.symbol, "C3v");
  EXPECT_TRUE(operations_hold(g, cube));

  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(0, 25);
  std::vector<SymmetryAtom> cloud;
  for (int a = 0; a < 1000; ++a)
    cloud.push_back({a % 3 == 0 ? 1 : 6,
                     a % 3 == 0 ? 1.008 : 12.0,
                     {coordinate(random), coordinate(random), coordinate(random)}});
  EXPECT_EQ(find_point_group(cloud).symbol, "C1");
}

TEST(PointGroup, OrderOfEveryKindOfSymbol) {
  const struct {
    const char* symbol;
    int order;
  } cases[] = {{"C1", 1}, {"Cs", 2},  {"Ci", 2},    {"C5", 5},   {"C3v", 6}, {"C4h", 8},   {"S4", 4},
               {"S6", 6}, {"D2", 4},  {"D6h", 24},  {"D5d", 20}, {"T", 12},  {"Td", 24},   {"Th", 24},
               {"O", 24}, {"Oh", 48}, {"I", 60},    {"Ih", 120}, {"Kh", 0},  {"Dinfh", 0}, {"C\u221Ev", 0},
               {"S3", 0}, {"D1", 0},  {"water", 0}, {"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(point_group_order(c.symbol), c.order) << c.symbol;
}

// Inputs of the fuzz target that once failed its checks.
TEST(PointGroup, FuzzFindings) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"S4 on four atoms that make a regular tetrahedron to within 0.008 Å: operations of Td hold "
       "just within the tolerance, and the search took another D2d than the one built (a fair "
       "outcome, which the checks now allow)",
       std::string("\x05\x00\x99\x3b\x3b\x3b\x3b\x99\x3b\x3b\x3b\x59\x3b\x3b\x3b\x99\x8c\xcc\x88\x8c\x9c"
                   "\x28\x01",
                   23)},
      {"C10v, a ring of 20 atoms and one on the axis: a candidate along the axis, projected across "
       "it, kept a rounding residue that became a false two-fold axis across (D20)",
       std::string("\x03\x08\x01\x73\x33\x2e\x01\xf3\x99\x32\xbc", 11) + std::string(44, '\x21') +
           std::string("\xcc\x01\x00\x00\x31\x00\x11", 7)},
      {"C10v from two rings that a mirror plane across the axis carries onto each other to within "
       "0.007 Å: a two-fold axis and that mirror each held, their product did not, and D10h was "
       "claimed with an operation that misses",
       std::string("\x03\x08\x01\x00\x00\x00\x00\x3a\x64\x00", 10)},
      {"atoms within the tolerance of a line but not within half of it: a mirror plane through the "
       "line moved one by twice that, and C∞v was claimed",
       std::string("\xb5\xb5\xb5\xb5\xb5\x33\xb5\xb5\xea\xb5\xb5\xb5\xb5\xb5\xb5\xb5\x99\x8e\x11\x6d\xdd"
                   "\x66\xee",
                   23)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fuzzing::point_group_input(c.bytes), "");
  }
}

TEST(PointGroup, FuzzSeedsPassTheChecks) {
  namespace fs = std::filesystem;
  int seeds = 0;
  for (const auto& entry :
       fs::directory_iterator(testing::source_dir() / "fuzz" / "corpus" / "fuzz_point_group")) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(fuzzing::point_group_input(testing::read_file(entry.path())), "");
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace molsite
