// Tests of the properties read off a geometry: masses and rotational constants of water and
// benzene against a computation by hand, linear molecules and single atoms, fragments and the
// closest non-bonded pair (by cells and against every pair), the atoms of a geometry store
// with their isotopes, and the line of the build record.
#include "geometry/molecular_properties.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/reader.hpp"
#include "geometry/elements.hpp"
#include "support/textbook_molecules.hpp"

namespace molsite {
namespace {

using testing::make_atom;

MolecularProperties properties_of(const std::vector<MolecularAtom>& atoms) {
  const std::optional<MolecularProperties> p = molecular_properties(atoms, testing::test_bond_rule);
  EXPECT_TRUE(p.has_value());
  return p.value_or(MolecularProperties{});
}

void expect_relative(double value, double expected, double relative) {
  EXPECT_NEAR(value, expected, std::fabs(expected) * relative);
}

// Water, O-H 0.9572 Å, H-O-H 104.52°: O at the origin, H at (±x, 0, z) with
// x = 0.9572 sin 52.26° = 0.75695033 and z = 0.9572 cos 52.26° = 0.58588228.
//   mass          2 × 1.008 + 15.999 = 18.015 u
//   monoisotopic  2 × 1.00782503223 + 15.99491461957 = 18.01056468403 u
// Moments about the centre of mass, with the single-isotope masses (M = 18.01056468403):
//   about the two-fold axis z:        2 m_H x² = 2 × 1.00782503223 × 0.57297 = 1.1549147 u Å²
//   about x, in the plane across it:  2 m_H m_O / M × z² = 1.7897964 × 0.34325804 = 0.6144555
//   about y, across the plane:        the sum of the two (a planar molecule) = 1.7693702
// With h / (8π² · 1 u · 1 Å²) = 505379.009 MHz = 16.8576292 cm⁻¹ (h = 6.62607015e-34 J s,
// u = 1.66053906660e-27 kg, c = 299792458 m/s):
//   A = 505379.009 / 0.6144555 = 822482.65 MHz = 27.435068 cm⁻¹
//   B = 505379.009 / 1.1549147 = 437589.91 MHz = 14.596428 cm⁻¹
//   C = 505379.009 / 1.7693702 = 285626.50 MHz =  9.527474 cm⁻¹
TEST(MolecularProperties, WaterByHand) {
  const MolecularProperties p = properties_of(testing::water_atoms());
  EXPECT_EQ(p.point_group, "C2v");
  EXPECT_EQ(p.symmetry_tolerance, 0.01);
  expect_relative(p.molecular_mass, 18.015, 1e-12);
  expect_relative(p.monoisotopic_mass, 18.01056468403, 1e-12);
  expect_relative(p.principal_moments[0], 0.6144555, 1e-6);
  expect_relative(p.principal_moments[1], 1.1549147, 1e-6);
  expect_relative(p.principal_moments[2], 1.7693702, 1e-6);
  ASSERT_EQ(p.rotational_constants.count, 3);
  expect_relative(p.rotational_constants.megahertz[0], 822482.65, 1e-7);
  expect_relative(p.rotational_constants.megahertz[1], 437589.91, 1e-7);
  expect_relative(p.rotational_constants.megahertz[2], 285626.50, 1e-7);
  expect_relative(p.rotational_constants.wavenumbers[0], 27.435068, 1e-7);
  expect_relative(p.rotational_constants.wavenumbers[1], 14.596428, 1e-7);
  expect_relative(p.rotational_constants.wavenumbers[2], 9.527474, 1e-7);
}

// Benzene, C-C 1.397 Å, C-H 1.084 Å: carbon on a circle of 1.397 Å, hydrogen of 2.481 Å.
//   mass          6 × 12.011 + 6 × 1.008 = 78.114 u
//   monoisotopic  6 × 12 + 6 × 1.00782503223 = 78.04695019338 u
// About the six-fold axis: I_C = 6 (12 × 1.397² + 1.00782503223 × 2.481²)
//   = 6 (23.419308 + 6.2035282) = 177.73701 u Å²; in the plane I_A = I_B = I_C / 2 = 88.868505.
//   A = B = 505379.009 / 88.868505 = 5686.8180 MHz = 0.18969183 cm⁻¹
//   C     = 505379.009 / 177.73701 = 2843.4090 MHz = 0.09484591 cm⁻¹
TEST(MolecularProperties, BenzeneByHand) {
  const MolecularProperties p = properties_of(testing::benzene_atoms());
  EXPECT_EQ(p.point_group, "D6h");
  expect_relative(p.molecular_mass, 78.114, 1e-12);
  expect_relative(p.monoisotopic_mass, 78.04695019338, 1e-12);
  expect_relative(p.principal_moments[0], 88.868505, 1e-7);
  expect_relative(p.principal_moments[1], 88.868505, 1e-7);
  expect_relative(p.principal_moments[2], 177.73701, 1e-7);
  ASSERT_EQ(p.rotational_constants.count, 3);
  expect_relative(p.rotational_constants.megahertz[0], 5686.8180, 1e-7);
  expect_relative(p.rotational_constants.megahertz[1], 5686.8180, 1e-7);
  expect_relative(p.rotational_constants.megahertz[2], 2843.4090, 1e-7);
  expect_relative(p.rotational_constants.wavenumbers[0], 0.18969183, 1e-7);
  expect_relative(p.rotational_constants.wavenumbers[2], 0.09484591, 1e-7);
  EXPECT_EQ(p.bonding.fragments, 1);
}

// Named isotopes count with their own masses; the molecule of single isotopes keeps them too.
TEST(MolecularProperties, IsotopesTheDataSetNames) {
  std::vector<MolecularAtom> heavy = testing::water_atoms();
  heavy[1].isotope_mass = heavy[2].isotope_mass = 2.014;
  const MolecularProperties p = properties_of(heavy);
  expect_relative(p.molecular_mass, 2 * 2.014 + 15.999, 1e-12);
  expect_relative(p.monoisotopic_mass, 2 * 2.014 + 15.99491461957, 1e-12);
  // D2O turns more slowly than H2O about every axis.
  const MolecularProperties light = properties_of(testing::water_atoms());
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(p.rotational_constants.megahertz[k], light.rotational_constants.megahertz[k]);
}

// HCN: H-C 1.066 Å, C-N 1.156 Å. With the single-isotope masses (M = 27.01089903666) the
// centre of mass lies at z0 = (1.00782503223 × -1.066 + 14.00307400443 × 1.156) / M
// = 0.5595227 Å, and I = Σ m (z - z0)² = 1.0078250 × 2.6423242 + 12 × 0.3130657
// + 14.003074 × 0.3557851 = 2.6630002 + 3.7567883 + 4.9820857 = 11.401874 u Å², so
// B = 505379.009 / 11.401874 = 44324.205 MHz = 1.4784963 cm⁻¹.
TEST(MolecularProperties, LinearMoleculesHaveBAndSingleAtomsNone) {
  const MolecularProperties hcn =
      properties_of({make_atom(1, {0, 0, -1.066}), make_atom(6, {0, 0, 0}), make_atom(7, {0, 0, 1.156})});
  EXPECT_EQ(hcn.point_group, "C\u221Ev");
  ASSERT_EQ(hcn.rotational_constants.count, 1);
  expect_relative(hcn.principal_moments[2], 11.401874, 1e-7);
  expect_relative(hcn.rotational_constants.megahertz[0], 44324.205, 1e-7);
  expect_relative(hcn.rotational_constants.wavenumbers[0], 1.4784963, 1e-7);
  EXPECT_EQ(hcn.rotational_constants.megahertz[1], 0.0);

  const MolecularProperties xenon = properties_of({make_atom(54, {1, 2, 3})});
  EXPECT_EQ(xenon.point_group, "Kh");
  EXPECT_EQ(xenon.rotational_constants, RotationalConstants{});
  EXPECT_EQ(xenon.bonding.fragments, 1);
  EXPECT_FALSE(xenon.bonding.closest_nonbonded.has_value());
  expect_relative(xenon.molecular_mass, 131.293, 1e-12);
}

TEST(MolecularProperties, NoneWithoutAtomsOrWithAPositionOutOfReach) {
  EXPECT_FALSE(molecular_properties({}, testing::test_bond_rule).has_value());
  for (double coordinate : {std::numeric_limits<double>::infinity(), 1e300}) {
    std::vector<MolecularAtom> broken = testing::water_atoms();
    broken[2].position[0] = coordinate;
    EXPECT_FALSE(molecular_properties(broken, testing::test_bond_rule).has_value()) << coordinate;
  }
  EXPECT_THROW(
      molecular_properties(testing::water_atoms(), testing::test_bond_rule, {.symmetry_tolerance = 0}),
      std::invalid_argument);
}

std::vector<MolecularAtom> numbered(std::vector<MolecularAtom> atoms) {
  for (std::size_t k = 0; k < atoms.size(); ++k)
    atoms[k].number = static_cast<int>(k) + 1;
  return atoms;
}

std::vector<MolecularAtom> shifted(std::vector<MolecularAtom> atoms, const Vec3& by) {
  for (MolecularAtom& a : atoms)
    a.position = a.position + by;
  return atoms;
}

TEST(Bonding, FragmentsAndClosestNonbondedPair) {
  std::vector<MolecularAtom> two_waters = testing::water_atoms();
  for (const MolecularAtom& a : shifted(testing::water_atoms(), {0, 0, 2.9}))
    two_waters.push_back(a);
  const double hh = 2 * 0.9572 * std::sin(104.52 / 2 * testing::deg);  // 1.5139 Å
  const struct {
    const char* what;
    std::vector<MolecularAtom> atoms;
    int fragments;
    std::optional<Contact> closest;
  } cases[] = {
      {"no atoms", {}, 0, std::nullopt},
      {"water: the two hydrogen atoms", testing::water_atoms(), 1, Contact{hh, 2, 3}},
      {"H2: every pair bonded", {make_atom(1, {0, 0, 0}), make_atom(1, {0.74, 0, 0})}, 1, std::nullopt},
      {"two waters 2.9 Å apart: two fragments, the H-H pair within one still the nearest", two_waters, 2,
       Contact{hh, 2, 3}},
      {"atoms 0.3 Å apart are too close to be bonded",
       {make_atom(6, {0, 0, 0}), make_atom(6, {0.3, 0, 0})},
       2,
       Contact{0.3, 1, 2}},
      {"two atoms 50 Å apart: the cells grow until they meet",
       {make_atom(17, {0, 0, 0}), make_atom(17, {50, 0, 0})},
       2,
       Contact{50, 1, 2}},
      {"equally near pairs: the first in atom order",
       {make_atom(10, {0, 0, 0}), make_atom(10, {3, 0, 0}), make_atom(10, {6, 0, 0})},
       3,
       Contact{3, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<MolecularAtom> atoms = numbered(c.atoms);
    const Bonding b = find_bonding(atoms, testing::test_bond_rule);
    EXPECT_EQ(b.fragments, c.fragments);
    ASSERT_EQ(b.closest_nonbonded.has_value(), c.closest.has_value());
    if (c.closest) {
      EXPECT_NEAR(b.closest_nonbonded->distance, c.closest->distance, 1e-12);
      EXPECT_EQ(b.closest_nonbonded->first, c.closest->first);
      EXPECT_EQ(b.closest_nonbonded->second, c.closest->second);
    }
    EXPECT_EQ(b, find_bonding_pairwise(atoms, testing::test_bond_rule));
    EXPECT_EQ(b, find_bonding_by_cells(atoms, testing::test_bond_rule));
  }
}

// The search by cells against every pair: random clouds from sparse to crowded (atoms closer
// than bonds allow among them), of up to a thousand atoms, clusters far apart, and the
// textbook molecules.
TEST(Bonding, CellsAgreeWithEveryPair) {
  std::mt19937 random(11);
  const int elements[] = {1, 6, 7, 8, 17, 26, 54};
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const int n = trial < 50 ? 1 + trial * 7 : 1000;
    const double box = std::cbrt(n) * (0.6 + 0.1 * (trial % 10));
    std::uniform_real_distribution<double> coordinate(0, box);
    std::vector<MolecularAtom> atoms;
    for (int a = 0; a < n; ++a) {
      Vec3 p{coordinate(random), coordinate(random), coordinate(random)};
      if (trial % 5 == 4 && a % 2 == 1) p = p + Vec3{40, -25, 60};  // a second cluster far off
      atoms.push_back(make_atom(elements[static_cast<std::size_t>(a) % 7], p));
    }
    atoms = numbered(atoms);
    EXPECT_EQ(find_bonding_by_cells(atoms, testing::test_bond_rule),
              find_bonding_pairwise(atoms, testing::test_bond_rule));
  }
  for (const testing::TextbookMolecule& m : testing::textbook_molecules()) {
    SCOPED_TRACE(m.name);
    const std::vector<MolecularAtom> atoms = numbered(m.atoms);
    const Bonding b = find_bonding_by_cells(atoms, testing::test_bond_rule);
    EXPECT_EQ(b, find_bonding_pairwise(atoms, testing::test_bond_rule));
    EXPECT_EQ(b.fragments, 1);
  }
}

// A data set read as a run reads it: the isotopes it names, a dummy atom and a sparkle left out,
// atoms numbered as in the data set, the masses and the bond rule of the element table.
TEST(MolecularProperties, AtomsOfAGeometryStore) {
  Geometry geometry;
  std::istringstream dataset(
      "O    0.0000 1  0.0000 1  0.0000 1\n"
      "XX   0.0000 1  0.0000 1  1.0000 1\n"
      "D    0.7570 1  0.0000 1  0.5859 1\n"
      "H   -0.7570 1  0.0000 1  0.5859 1\n"
      "+3   5.0000 1  5.0000 1  5.0000 1\n"
      "C13  3.0000 1  0.0000 1  0.0000 1\n");
  std::ostringstream listing, errors;
  Workspace ws{geometry, dataset, listing, errors, " ", ""};
  ws.keywords = "  ";
  ASSERT_EQ(READMO(ws).outcome, ReadOutcome::geometry);
  const std::vector<MolecularAtom> atoms = molecular_atoms(geometry, geometry.atom_count());
  ASSERT_EQ(atoms.size(), 4u);
  const struct {
    int number, element;
    double isotope;
    double x;
  } expected[] = {{1, 8, 0.0, 0.0}, {3, 1, 2.014, 0.757}, {4, 1, 0.0, -0.757}, {6, 6, 13.0, 3.0}};
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(atoms[k].number, expected[k].number);
    EXPECT_EQ(atoms[k].element, expected[k].element);
    EXPECT_EQ(atoms[k].isotope_mass, expected[k].isotope);
    EXPECT_NEAR(atoms[k].position[0], expected[k].x, 1e-12);
    EXPECT_EQ(atoms[k].standard_weight, standard_atomic_weight(expected[k].element));
    EXPECT_EQ(atoms[k].monoisotopic_mass, monoisotopic_mass(expected[k].element));
  }
  const std::optional<MolecularProperties> p = molecular_properties(geometry, geometry.atom_count());
  ASSERT_TRUE(p.has_value());
  expect_relative(p->molecular_mass, 15.999 + 2.014 + 1.008 + 13.0, 1e-12);
  EXPECT_EQ(p->point_group, "Cs");  // HDO beside a carbon-13 atom in its plane
  EXPECT_EQ(p->bonding.fragments, 2);
}

TEST(PropertiesRecord, WritesOneLineOfShortestNumbers) {
  MolecularProperties p;
  p.point_group = "D\u221Eh";
  p.symmetry_tolerance = 0.01;
  p.molecular_mass = 44.009;
  p.monoisotopic_mass = 43.98982923914;
  p.principal_moments = {0, 43.1, 43.1};
  p.rotational_constants = rotational_constants(p.principal_moments, 1);
  p.bonding = {1, Contact{2.32, 1, 3}};
  EXPECT_EQ(
      properties_record(p),
      "group=Dinfh tolerance=0.01 mass=44.009 monoisotopic=43.98982923914 moments=0,43.1,43.1 constants=1 "
      "fragments=1 closest=2.32,1,3");
  p.bonding.closest_nonbonded.reset();
  EXPECT_EQ(read_properties_record(properties_record(p)), p);
}

TEST(PropertiesRecord, ReadsBackWhatItWroteBitForBit) {
  for (const testing::TextbookMolecule& m : testing::textbook_molecules()) {
    SCOPED_TRACE(m.name);
    const MolecularProperties p = properties_of(numbered(m.atoms));
    EXPECT_EQ(read_properties_record(properties_record(p)), p) << properties_record(p);
  }
}

TEST(PropertiesRecord, RefusesAnyOtherText) {
  const std::string good =
      "group=C2v tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1,1.7 constants=3 fragments=1 "
      "closest=1.5,2,3";
  ASSERT_TRUE(read_properties_record(good).has_value());
  const char* bad[] = {
      "",
      "group= tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1,1.7 constants=3 fragments=1 "
      "closest=-",
      "group=C2v tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1 constants=3 fragments=1 "
      "closest=-",
      "group=C2v tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1,1.7 constants=2 fragments=1 "
      "closest=-",
      "group=C2v tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1,1.7 constants=3 fragments=1 "
      "closest=-x",
      "group=C2v tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1,1.7 constants=3 fragments=1",
      "group=C<2v tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1,1.7 constants=3 "
      "fragments=1 closest=-",
      "group=C2v tolerance=0.01 mass=18.015 monoisotopic=18.0105 moments=0.6,1.1,1.7 constants=3 fragments=1 "
      "closest=1.5,2",
  };
  for (const char* text : bad)
    EXPECT_FALSE(read_properties_record(text).has_value()) << text;
}

}  // namespace
}  // namespace molsite
