// Tests of the properties read off a geometry: masses and rotational constants of water and
// benzene against a computation by hand, linear molecules and single atoms, fragments and the
// closest non-bonded pair (by cells and against every pair), the atoms of a geometry store
// with their isotopes, and the line of the build record.
#include "geometry/molecular_properties.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

TEST(Bonding, FragmentsClosestPairsAndTightestBond) {
  std::vector<MolecularAtom> two_waters = testing::water_atoms();
  for (const MolecularAtom& a : shifted(testing::water_atoms(), {0, 0, 2.9}))
    two_waters.push_back(a);
  const double hh = 2 * 0.9572 * std::sin(104.52 / 2 * testing::deg);  // 1.5139 Å
  const double oh_share = 0.9572 / (0.66 + 0.31);
  const struct {
    const char* what;
    std::vector<MolecularAtom> atoms;
    int fragments;
    std::optional<Contact> closest, pair, tightest;
    double share;  // of the tightest bond
  } cases[] = {
      {"no atoms", {}, 0, std::nullopt, std::nullopt, std::nullopt, 0},
      {"one atom", {make_atom(8, {0, 0, 0})}, 1, std::nullopt, std::nullopt, std::nullopt, 0},
      {"water: the two hydrogen atoms, and the first O-H bond", testing::water_atoms(), 1,
       Contact{hh, 2, 3, 1, 1}, Contact{0.9572, 1, 2, 8, 1}, Contact{0.9572, 1, 2, 8, 1}, oh_share},
      {"H2: every pair bonded",
       {make_atom(1, {0, 0, 0}), make_atom(1, {0.74, 0, 0})},
       1,
       std::nullopt,
       Contact{0.74, 1, 2, 1, 1},
       Contact{0.74, 1, 2, 1, 1},
       0.74 / 0.62},
      // (Which O-H bond is the nearest pair depends on the rounding of the shifted copy.)
      {"two waters 2.9 Å apart: two fragments, the H-H pair within one still the nearest", two_waters, 2,
       Contact{hh, 2, 3, 1, 1}, Contact{0.9572, 0, 0, 8, 1}, Contact{0.9572, 0, 0, 8, 1}, oh_share},
      {"atoms 0.3 Å apart are too close to be bonded",
       {make_atom(6, {0, 0, 0}), make_atom(6, {0.3, 0, 0})},
       2,
       Contact{0.3, 1, 2, 6, 6},
       Contact{0.3, 1, 2, 6, 6},
       std::nullopt,
       0},
      {"a squeezed bond is the tightest though a longer one is nearer in length",
       {make_atom(6, {0, 0, 0}), make_atom(6, {1.1, 0, 0}), make_atom(1, {-1.0, 0, 0})},
       1,
       Contact{2.1, 2, 3, 6, 1},
       Contact{1.0, 1, 3, 6, 1},
       Contact{1.1, 1, 2, 6, 6},
       1.1 / 1.52},
      {"two atoms 50 Å apart: the cells grow until they meet",
       {make_atom(17, {0, 0, 0}), make_atom(17, {50, 0, 0})},
       2,
       Contact{50, 1, 2, 17, 17},
       Contact{50, 1, 2, 17, 17},
       std::nullopt,
       0},
      {"equally near pairs: the first in atom order",
       {make_atom(10, {0, 0, 0}), make_atom(10, {3, 0, 0}), make_atom(10, {6, 0, 0})},
       3,
       Contact{3, 1, 2, 10, 10},
       Contact{3, 1, 2, 10, 10},
       std::nullopt,
       0},
  };
  auto expect_contact = [](const std::optional<Contact>& found, const std::optional<Contact>& expected) {
    ASSERT_EQ(found.has_value(), expected.has_value());
    if (!expected) return;
    EXPECT_NEAR(found->distance, expected->distance, 1e-12);
    if (expected->first != 0) {
      EXPECT_EQ(found->first, expected->first);
      EXPECT_EQ(found->second, expected->second);
    }
    EXPECT_EQ(found->first_element, expected->first_element);
    EXPECT_EQ(found->second_element, expected->second_element);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<MolecularAtom> atoms = numbered(c.atoms);
    std::vector<AtomPair> bonds;
    const Bonding b = find_bonding(atoms, testing::test_bond_rule, &bonds);
    EXPECT_EQ(b.fragments, c.fragments);
    expect_contact(b.closest_nonbonded, c.closest);
    expect_contact(b.closest_pair, c.pair);
    expect_contact(b.tightest_bond, c.tightest);
    if (c.tightest) {
      EXPECT_NEAR(b.tightest_bond->distance / (testing::test_radius(b.tightest_bond->first_element) +
                                               testing::test_radius(b.tightest_bond->second_element)),
                  c.share, 1e-12);
    }
    EXPECT_EQ(b, find_bonding(atoms, testing::test_bond_rule));
    std::vector<AtomPair> pairwise_bonds, cell_bonds;
    EXPECT_EQ(b, find_bonding_pairwise(atoms, testing::test_bond_rule, &pairwise_bonds));
    EXPECT_EQ(b, find_bonding_by_cells(atoms, testing::test_bond_rule, &cell_bonds));
    EXPECT_EQ(bonds, pairwise_bonds);
    EXPECT_EQ(bonds, cell_bonds);
  }
}

// The search by cells against every pair, bonds included: random clouds from sparse to crowded
// (atoms closer than bonds allow among them), of up to a thousand atoms, clusters far apart,
// atoms on a grid of 0.25 Å so that they lie on the cells' borders, and the textbook molecules.
TEST(Bonding, CellsAgreeWithEveryPair) {
  std::mt19937 random(11);
  const int elements[] = {1, 6, 7, 8, 17, 26, 54};
  auto agree = [](const std::vector<MolecularAtom>& atoms) {
    std::vector<AtomPair> by_cells, every_pair;
    const Bonding b = find_bonding_by_cells(atoms, testing::test_bond_rule, &by_cells);
    EXPECT_EQ(b, find_bonding_pairwise(atoms, testing::test_bond_rule, &every_pair));
    EXPECT_EQ(by_cells, every_pair);
    return b;
  };
  for (int trial = 0; trial < 70; ++trial) {
    SCOPED_TRACE(trial);
    const int n = trial < 50 ? 1 + trial * 7 : 1000;
    const double box = std::cbrt(n) * (0.6 + 0.1 * (trial % 10));
    std::uniform_real_distribution<double> coordinate(0, box);
    std::uniform_int_distribution<int> step(0, static_cast<int>(box * 4));
    std::vector<MolecularAtom> atoms;
    for (int a = 0; a < n; ++a) {
      Vec3 p{coordinate(random), coordinate(random), coordinate(random)};
      if (trial >= 60) p = {step(random) * 0.25, step(random) * 0.25, step(random) * 0.25};
      if (trial % 5 == 4 && a % 2 == 1) p = p + Vec3{40, -25, 60};  // a second cluster far off
      atoms.push_back(make_atom(elements[static_cast<std::size_t>(a) % 7], p));
    }
    agree(numbered(atoms));
  }
  for (const testing::TextbookMolecule& m : testing::textbook_molecules()) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(agree(numbered(m.atoms)).fragments, 1);
  }
}

TEST(Bonding, ALatticeOfAThousandAtomsHasTheBondsOfItsEdges) {
  // 10 x 10 x 10 carbon atoms 1.5 Å apart: neighbours along an edge are bonded (1.5 Å), across a
  // face they are not (2.12 Å). 3 x 10 x 10 x 9 bonds.
  std::vector<MolecularAtom> atoms;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      for (int z = 0; z < 10; ++z)
        atoms.push_back(make_atom(6, {1.5 * x - 4.4, 1.5 * y + 0.3, 1.5 * z - 2.0}));
  std::vector<AtomPair> bonds;
  const Bonding b = find_bonding(numbered(atoms), testing::test_bond_rule, &bonds);
  EXPECT_EQ(bonds.size(), 2700u);
  EXPECT_TRUE(std::is_sorted(bonds.begin(), bonds.end()));
  EXPECT_EQ(bonds.front(), AtomPair(0, 1));
  EXPECT_EQ(b.fragments, 1);
  ASSERT_TRUE(b.closest_nonbonded.has_value());
  EXPECT_NEAR(b.closest_nonbonded->distance, 1.5 * std::sqrt(2.0), 1e-9);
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

// A number as the record writes it: the 16 hexadecimal digits of its bits.
std::string bits(double x) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
  return text;
}

TEST(PropertiesRecord, WritesOneLineOfExactNumbers) {
  MolecularProperties p;
  p.point_group = "D\u221Eh";
  p.symmetry_tolerance = 0.01;
  p.molecular_mass = 44.009;
  p.monoisotopic_mass = 43.98982923914;
  p.principal_moments = {0, 43.1, 43.1};
  p.rotational_constants = rotational_constants(p.principal_moments, 1);
  p.isotopes = true;
  p.bonding = {1, Contact{2.32, 1, 3, 8, 8}, Contact{1.16, 1, 2, 8, 6}, Contact{1.16, 1, 2, 8, 6}};
  EXPECT_EQ(bits(0.5), "3fe0000000000000");
  const std::string line = properties_record(p);
  EXPECT_EQ(line, "group=Dinfh tolerance=" + bits(0.01) + " mass=" + bits(44.009) +
                      " monoisotopic=" + bits(43.98982923914) + " moments=" + bits(0) + "," + bits(43.1) +
                      "," + bits(43.1) + " constants=1 isotopes=1 fragments=1 closest=" + bits(2.32) +
                      ",1,3,8,8 pair=" + bits(1.16) + ",1,2,8,6 tightest=" + bits(1.16) + ",1,2,8,6");
  EXPECT_EQ(read_properties_record(line), p);
  p.bonding.closest_nonbonded.reset();
  p.bonding.tightest_bond.reset();
  p.isotopes = false;
  EXPECT_NE(properties_record(p).find(" isotopes=0 fragments=1 closest=- pair=" + bits(1.16) +
                                      ",1,2,8,6 tightest=-"),
            std::string::npos);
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
  const std::string one = bits(1.0);
  const std::string head =
      "group=C2v tolerance=" + bits(0.01) + " mass=" + one + " monoisotopic=" + one + " moments=" + one + ",";
  const std::string moments = one + "," + one + " constants=3 isotopes=0 fragments=1 ";
  const std::string good = head + moments + "closest=" + one + ",2,3,1,1 pair=- tightest=-";
  ASSERT_TRUE(read_properties_record(good).has_value());
  const std::string bad[] = {
      "",
      "group= tolerance=" + bits(0.01) + " mass=" + one + " monoisotopic=" + one + " moments=" + one + "," +
          moments + "closest=- pair=- tightest=-",
      "group=C<2v tolerance=" + bits(0.01) + " mass=" + one + " monoisotopic=" + one + " moments=" + one +
          "," + moments + "closest=- pair=- tightest=-",
      head + one + " constants=3 isotopes=0 fragments=1 closest=- pair=- tightest=-",  // two moments
      head + one + "," + one + " constants=2 isotopes=0 fragments=1 closest=- pair=- tightest=-",
      head + one + "," + one + " constants=3 isotopes=2 fragments=1 closest=- pair=- tightest=-",
      head + one + "," + one + " constants=3 fragments=1 closest=- pair=- tightest=-",
      head + moments + "closest=-x pair=- tightest=-",
      head + moments + "closest=" + one + ",2,3 pair=- tightest=-",
      head + moments + "closest=" + one + ",2,3,1 pair=- tightest=-",
      head + moments + "closest=" + one + ",2,3,1,98 pair=- tightest=-",
      head + moments + "closest=" + one + ",0,3,1,1 pair=- tightest=-",
      head + moments + "closest=3ff00000000000,2,3,1,1 pair=- tightest=-",  // 14 digits
      head + moments + "closest=3FF0000000000000,2,3,1,1 pair=- tightest=-",
      head + moments + "closest=- pair=-",
      head + moments + "closest=- pair=- tightest=- ",
      head + moments + "closest=-",
      "group=C2v tolerance=0.01 mass=" + one + " monoisotopic=" + one + " moments=" + one + "," + moments +
          "closest=- pair=- tightest=-",
  };
  for (const std::string& text : bad)
    EXPECT_FALSE(read_properties_record(text).has_value()) << text;
}

}  // namespace
}  // namespace molsite
