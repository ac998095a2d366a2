// Placing atoms from bond lengths, angles and dihedrals: checked with distances, angles and
// dihedrals measured independently on the positions found.
#include "geometry/conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "geometry/listing.hpp"
#include "support/molecule_fixture.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::angle;
using testing::Atom;
using testing::degree;
using testing::dihedral;
using testing::distance;
using testing::MoleculeFixture;
using testing::turn_difference;

// Compares component by component, so a failure names the coordinate that is off. A tolerance of
// 0.0 demands exact equality, which the tests on copied or cleared positions use.
void expect_position(const Vec3& got, const Vec3& want, double tolerance = 1e-9) {
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(got[static_cast<std::size_t>(c)], want[static_cast<std::size_t>(c)], tolerance);
}

// Every bond length, bond angle and dihedral of the Z-matrix is found again in the positions.
void expect_internal_coordinates_kept(const MoleculeFixture& s, const std::vector<Atom>& atoms) {
  // Atom numbers start at 1 while the vector starts at 0, hence the j - 1 below. Column j is taken
  // to be atom j, so the list must hold no dummy atoms: the conversion closes the gaps they leave
  // and would shift the columns.
  for (int j = 2; j <= static_cast<int>(atoms.size()); ++j) {
    const Atom& a = atoms[static_cast<std::size_t>(j - 1)];
    // NA 0 marks an atom given by Cartesian values. Its v1 to v3 are then x, y and z, not a length
    // and two angles, so there is nothing to measure.
    if (a.na == 0) continue;
    SCOPED_TRACE("atom " + std::to_string(j));
    EXPECT_NEAR(distance(s.p(j), s.p(a.na)), a.v1, 1e-6);
    // Atom 2 has a bond length only, and atom 3 has a length and an angle but no third atom for a
    // dihedral. Their remaining values are ignored by the conversion and must not be compared.
    if (j >= 3) {
      // NA is the vertex of the bond angle: the angle is measured at atom NA between atom j and
      // atom NB.
      EXPECT_NEAR(angle(s.p(j), s.p(a.na), s.p(a.nb)), a.v2, 1e-6);
    }
    if (j >= 4) {
      // Dihedrals are compared modulo a full turn, since 250 degrees and -110 degrees are the same
      // position. A plain difference would fail for the inputs outside the measured range.
      EXPECT_NEAR(turn_difference(dihedral(s.p(j), s.p(a.na), s.p(a.nb), s.p(a.nc)), a.v3), 0.0, 1e-6);
    }
  }
}

// Each row is element, v1, v2, v3, NA, NB, NC, with angles in degrees. The angle 109.4712 is the
// tetrahedral one, acos(-1/3), and the dihedrals 120 and -120 spread atoms 4 and 5 evenly around
// the 1-2 bond, counted from atom 3.
const std::vector<Atom> methane = {
    {6, 0, 0, 0},
    {1, 1.09, 0, 0, 1},
    {1, 1.09, 109.4712, 0, 1, 2},
    {1, 1.09, 109.4712, 120, 1, 2, 3},
    {1, 1.09, 109.4712, -120, 1, 2, 3},
};

// Atoms 6 to 8 hang on carbon 2 and count their dihedrals about the 2-1 bond from atom 3. The
// values 60, 180 and -60 put them between the hydrogens of carbon 1, the staggered form.
const std::vector<Atom> ethane = {
    {6, 0, 0, 0},
    {6, 1.54, 0, 0, 1},
    {1, 1.09, 110.5, 0, 1, 2},
    {1, 1.09, 110.5, 120, 1, 2, 3},
    {1, 1.09, 110.5, -120, 1, 2, 3},
    {1, 1.09, 110.5, 60, 2, 1, 3},
    {1, 1.09, 110.5, 180, 2, 1, 3},
    {1, 1.09, 110.5, -60, 2, 1, 3},
};

// Water-like start (atom 3 bonded to atom 2), then atoms bonded to later-numbered Cartesian atoms
// and a chain with large and negative dihedrals.
const std::vector<Atom> mixed = {
    {8, 0.3, -0.2, 0.7},
    {1, 0.96, 0, 0, 1},
    {1, 0.96, 104.5, 0, 2, 1},
    {6, 1.43, 95.0, 250.0, 1, 2, 3},
    {7, 1.2, 130.0, -75.0, 6, 4, 1},
    {6, 2.0, -1.5, 0.25},
    {1, 1.1, 60.0, 359.0, 5, 6, 4},
};

// In the mixed molecule atom 5 refers to atom 6, which has a higher number but is Cartesian. The
// test therefore passes only if Cartesian atoms are in place before the internal ones are built on
// them.
TEST(InternalToCartesian, ZMatricesKeepTheirBondLengthsAnglesAndDihedrals) {
  const std::pair<const char*, const std::vector<Atom>*> molecules[] = {
      {"methane", &methane}, {"ethane", &ethane}, {"mixed", &mixed}};
  for (const auto& [name, atoms] : molecules) {
    SCOPED_TRACE(name);
    MoleculeFixture s;
    s.load(*atoms);
    internal_to_cartesian(s.ws);
    expect_internal_coordinates_kept(s, *atoms);
    // An empty listing shows that no fault was reported on the way.
    EXPECT_EQ(s.listing.str(), "");
  }
}

TEST(InternalToCartesian, RandomZMatrixKeepsItsInternalCoordinates) {
  // A fixed seed repeats the same draws on every run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20240611);
  // Bends from 25 to 155 degrees stay well clear of nearly straight angles, where the conversion
  // may replace NC and the dihedral. Twists up to 400 degrees either way cover values beyond a
  // full turn.
  std::uniform_real_distribution<double> length(0.8, 2.5), bend(25.0, 155.0), twist(-400.0, 400.0);
  std::vector<Atom> atoms = {
      {6, 0.1, 0.2, 0.3}, {6, length(random), 0, 0, 1}, {6, length(random), bend(random), 0, 2, 1}};
  for (int j = 4; j <= 40; ++j) {
    std::uniform_int_distribution<int> earlier(1, j - 1);
    int na = earlier(random), nb = earlier(random), nc = earlier(random);
    // The three references must differ, or angle and dihedral would be undefined. Redrawing ends
    // because atom 4, the first one built here, already has three earlier atoms to choose from.
    while (nb == na)
      nb = earlier(random);
    while (nc == na || nc == nb)
      nc = earlier(random);
    atoms.push_back({6, length(random), bend(random), twist(random), na, nb, nc});
  }
  MoleculeFixture s;
  s.load(atoms);
  internal_to_cartesian(s.ws);
  expect_internal_coordinates_kept(s, atoms);
}

// Atoms 2 and 3 are built along the axes, as if the 1-2 bond lay on x. For the case with NA = 5,
// length 2 and angle 60 from atom 2 at x = 1 give x = 1 - 2 cos 60 = 0 and y = 2 sin 60 = sqrt(3).
// The dihedral 33 given to atom 3 in two cases has no effect.
TEST(InternalToCartesian, FirstThreeAtomsFollowTheirOwnRules) {
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
    std::vector<Vec3> expected;
  } cases[] = {
      {"one dummy atom keeps its values", {{99, 1.5, -2, 3}}, {{1.5, -2, 3}}},
      {"atom 2 along +x from atom 1",
       {{6, 0.5, -0.25, 2}, {6, 1.5, 0, 0, 1}},
       {{0.5, -0.25, 2}, {2.0, -0.25, 2}}},
      {"atom 2 without NA keeps its values",
       {{6, 0.5, -0.25, 2}, {6, 3, 4, 5}},
       {{0.5, -0.25, 2}, {3, 4, 5}}},
      {"atom 3 bonded to atom 2",
       {{6, 0.5, -0.25, 2}, {6, 3, 4, 5}, {1, 1.0, 90, 33, 2, 1}},
       {{0.5, -0.25, 2}, {3, 4, 5}, {3, 5, 5}}},
      {"atom 3 bonded to atom 1 takes y and z from atom 2",
       {{6, 0.5, -0.25, 2}, {6, 3, 4, 5}, {1, 1.0, 90, 33, 1, 2}},
       {{0.5, -0.25, 2}, {3, 4, 5}, {0.5, 5, 5}}},
      {"atom 3 with NA = 5 is placed as if bonded to atom 2",
       {{6, 0, 0, 0}, {6, 1, 0, 0, 1}, {1, 2.0, 60, 0, 5, 1}},
       {{0, 0, 0}, {1, 0, 0}, {0.0, std::sqrt(3.0), 0}}},
      {"Cartesian atom 3", {{6, 0, 0, 0}, {6, 1, 0, 0, 1}, {1, 7, 8, 9}}, {{0, 0, 0}, {1, 0, 0}, {7, 8, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    s.load(c.atoms);
    internal_to_cartesian(s.ws);
    for (std::size_t k = 0; k < c.expected.size(); ++k)
      expect_position(s.p(static_cast<int>(k) + 1), c.expected[k], 1e-12);
  }
}

// Atoms 1 to 3 on the x axis and atom 4 off it; the atom under test sits on a (nearly) straight
// angle 5-3-2 with its dihedral referred to atom 1 on the same line.
std::vector<Atom> straight_chain(double bend_angle, int linear_atom) {
  std::vector<Atom> atoms = {{6, 0, 0, 0}, {6, 1, 0, 0}, {6, 2, 0, 0}, {1, 0.5, 1.0, 1.0}};
  Atom linear{1, 1.0, bend_angle, 40.0, 3, 2, 1};
  // Inserting at index 3 makes the atom under test number 4 and pushes the off-line atom to number
  // 5. Its references 3, 2 and 1 stay right because atoms 1 to 3 keep their numbers.
  if (linear_atom == 4) {
    atoms.insert(atoms.begin() + 3, linear);
  } else {
    atoms.push_back(linear);
  }
  return atoms;
}

TEST(InternalToCartesian, StraightAngleGetsANewDihedralReferenceThatKeepsThePosition) {
  MoleculeFixture s;
  std::vector<Atom> atoms = straight_chain(179.5, 5);
  s.load(atoms);
  EXPECT_EQ(internal_to_cartesian(s.ws), Placement::dihedral_rewritten);
  Vec3 placed = s.p(5);
  // Bond and angle as given; the dihedral about a straight line is meaningless, so atom 1 on that
  // line is replaced by atom 4, the only earlier atom off the line.
  EXPECT_NEAR(distance(placed, s.p(3)), 1.0, 1e-9);
  EXPECT_NEAR(angle(placed, s.p(3), s.p(2)), 179.5, 1e-6);
  EXPECT_EQ(s.g.NC[5], 4);
  // The store keeps angles in radians, while the fixture's atoms are given in degrees. Index 2 is
  // the dihedral, rewritten to lie from 0 up to but not including a full turn.
  double rewritten = s.g.input_coords[5][2];
  EXPECT_GE(rewritten, 0.0);
  EXPECT_LT(rewritten, 2 * std::numbers::pi);
  EXPECT_NEAR(turn_difference(rewritten / degree, dihedral(placed, s.p(3), s.p(2), s.p(4))), 0.0, 1e-6);

  // Converting again with the new reference puts the atom at the same place and repairs nothing.
  EXPECT_EQ(internal_to_cartesian(s.ws), Placement::as_given);
  expect_position(s.p(5), placed, 1e-9);
  EXPECT_EQ(s.g.NC[5], 4);
  // Exact equality is meant here: the second conversion leaves the value untouched. The bond angle
  // is still 179.5 degrees, so a nearly straight angle alone does not start a repair once the
  // reference lies off the line.
  EXPECT_EQ(s.g.input_coords[5][2], rewritten);
}

// In the last case the new atom lands near x = 3, so atom 5 at x = 5 is closer to it than atom 1
// at x = 0, yet atom 1 wins. Nearness is thus not counted from the atom being placed. In the
// second case, 0.05 off the line is too little for atom 4 to qualify.
TEST(InternalToCartesian, RepairPicksTheNearestAtomWellOffTheLine) {
  struct Case {
    const char* name;
    Vec3 atom4, atom5;
    int old_nc, new_nc;
    bool reproducible;  // whether the new reference fixes the position
  } cases[] = {
      {"equally near: the earlier atom", {1, 0, 1}, {1, 0, -1}, 1, 4, true},
      {"a nearer atom too close to the line loses", {0.9, 0.05, 0}, {1, 0, 3}, 1, 5, true},
      {"all on the line: the nearest, at tolerance 0", {-1, 0, 0}, {5, 0, 0}, 4, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    s.load({{6, 0, 0, 0},
            {6, 1, 0, 0},
            {6, 2, 0, 0},
            {1, c.atom4[0], c.atom4[1], c.atom4[2]},
            {1, c.atom5[0], c.atom5[1], c.atom5[2]},
            {1, 1.0, 179.5, 40, 3, 2, c.old_nc}});
    internal_to_cartesian(s.ws);
    EXPECT_EQ(s.g.NC[6], c.new_nc);
    Vec3 placed = s.p(6);
    // With a reference off the line, the stored dihedral leads back to the same position, so a
    // second conversion can check it.
    if (c.reproducible) {
      internal_to_cartesian(s.ws);
      expect_position(s.p(6), placed, 1e-9);
    } else {
      EXPECT_EQ(s.g.input_coords[6][2], 0.0);  // a reference on the line gives no dihedral
    }
  }
}

TEST(InternalToCartesian, ExactlyStraightAngleTurnsTheRewrittenDihedralByHalfATurn) {
  MoleculeFixture s;
  s.load(straight_chain(180.0, 5));
  internal_to_cartesian(s.ws);
  // At 180 degrees the dihedral has no influence on the position: the atom goes one bond length
  // past atom 3, to x = 2 + 1 = 3.
  expect_position(s.p(5), {3, 0, 0}, 1e-12);
  EXPECT_EQ(s.g.NC[5], 4);
  // On the line itself the dihedral found is 0; a bond angle of 180 degrees adds half a turn.
  EXPECT_NEAR(s.g.input_coords[5][2], std::numbers::pi, 1e-12);
}

// Atom 4 has just three earlier atoms, all of them already its references, so no replacement
// exists. The off-line atom is number 5 here and comes too late to serve.
TEST(InternalToCartesian, AtomFourIsNeverRepaired) {
  MoleculeFixture s;
  s.load(straight_chain(179.5, 4));
  internal_to_cartesian(s.ws);
  EXPECT_EQ(s.g.NC[4], 1);
  EXPECT_DOUBLE_EQ(s.g.input_coords[4][2], 40.0 * degree);
  EXPECT_NEAR(angle(s.p(4), s.p(3), s.p(2)), 179.5, 1e-6);
}

// Atoms 2 and 3 are references already, which leaves atoms 1 and 4 as candidates. With both out of
// reach, or one not a number, the search finds nothing and must leave NC and the dihedral as they
// were instead of storing a meaningless atom number.
TEST(InternalToCartesian, NoReferenceNearEnoughKeepsTheDihedral) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Vec3 atom1, atom4;
  } cases[] = {
      {"all 100000 angstrom or more away", {-2e5, 0, 0}, {0, 1e5 + 1, 0}},
      {"one far, one not a number", {-2e5, 0, 0}, {nan, nan, nan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    std::vector<Atom> atoms = straight_chain(179.5, 5);
    atoms[0] = {6, c.atom1[0], c.atom1[1], c.atom1[2]};
    atoms[3] = {1, c.atom4[0], c.atom4[1], c.atom4[2]};
    s.load(atoms);
    internal_to_cartesian(s.ws);
    EXPECT_EQ(s.g.NC[5], 1);
    EXPECT_DOUBLE_EQ(s.g.input_coords[5][2], 40.0 * degree);
    EXPECT_NEAR(distance(s.p(5), s.p(3)), 1.0, 1e-9);
  }
}

// The fault shows at atom 4, whose NA and NB share one position and so give no bond direction.
// Atom 5 has usable references of its own, but the conversion has stopped by then.
TEST(InternalToCartesian, CoincidentAtomsAreReportedAndTheConversionStops) {
  MoleculeFixture s;
  s.load({
      {6, 1.25, -0.5, 2.0},
      {1, 1.25, -0.5, 2.0},
      {99, 1, 1, 0},
      {8, 1.0, 90, 0, 1, 2, 3},
      {7, 1.0, 90, 0, 1, 3, 2},
  });
  s.g.atom_labels[2] = AtomLabel("H2");
  // Plants a leftover position, so that the check for the origin below fails if the conversion
  // does not clear the column.
  s.g.cartesian_coords[5] = {9, 9, 9};
  EXPECT_EQ(internal_to_cartesian(s.ws), Placement::stopped);

  std::ostringstream table;
  // The table is produced by the lister itself, so this test fixes the report's heading and the
  // fact that the table follows it, not the table's own layout.
  list_geometry(s.g, s.ws.keywords, ListingForm::table, table);
  const std::string report = R"(
          ATOMS   2 AND   1 ARE COINCIDENT                  CARTESIAN COORDINATES
                                                          X           Y           Z
          Atom    2:  H(H2)     1.25000    -0.50000     2.00000
          Atom    1:  C()     1.25000    -0.50000     2.00000

 Geometry at point of failure:
)";
  EXPECT_EQ(s.listing.str(), report + table.str());
  // Nothing after the faulty atom is placed: it stands at the origin, not where an earlier
  // molecule left a position; the dummy atom is not dropped.
  expect_position(s.p(5), {0, 0, 0}, 0.0);
  expect_position(s.p(3), {1, 1, 0}, 0.0);
}

// Bond 1-2 has no x or y part, so its direction around z is undefined. The cases also bracket the
// length below which two atoms count as coincident: 0.01 is still built on and 0.0089 is not, with
// the same outcome for either sign.
TEST(InternalToCartesian, BondAlongZIsBuiltInATurnedFrame) {
  struct Case {
    double height;
    bool placed;
  } cases[] = {{0.01, true}, {-0.01, true}, {0.5, true}, {0.0089, false}, {0.005, false}, {-0.0089, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    MoleculeFixture s;
    std::vector<Atom> atoms = {
        {6, 0, 0, 0}, {6, 0, 0, c.height}, {6, 1, 0.5, 0.3}, {1, 1.2, 100, 50, 1, 2, 3}};
    s.load(atoms);
    internal_to_cartesian(s.ws);
    if (c.placed) {
      EXPECT_EQ(s.listing.str(), "");
      expect_internal_coordinates_kept(s, atoms);
    } else {
      std::vector<std::string> lines = testing::split_lines(s.listing.str());
      // ASSERT leaves the test when the report is too short, before the index below could run past
      // the end. The report opens with an empty line, so its heading is lines[1].
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[1],
                "          ATOMS   2 AND   1 ARE COINCIDENT                  CARTESIAN COORDINATES");
    }
  }
}

TEST(InternalToCartesian, DihedralReferenceOnTheBondLineStillGivesAPosition) {
  MoleculeFixture s;
  // Atoms 1, 2 and 3 lie on the x axis, but the bond angle is 90 degrees, so the straight-angle
  // repair does not apply. The dihedral cannot be measured from atom 3, and the test checks the
  // fixed direction used in its place.
  std::vector<Atom> atoms = {{6, 0, 0, 0}, {6, 1, 0, 0, 1}, {6, 2, 0, 0}, {1, 1.0, 90, 30, 1, 2, 3}};
  s.load(atoms);
  internal_to_cartesian(s.ws);
  EXPECT_NEAR(distance(s.p(4), s.p(1)), 1.0, 1e-9);
  EXPECT_NEAR(angle(s.p(4), s.p(1), s.p(2)), 90.0, 1e-9);
  // The frame then counts the dihedral from the +y direction, turning towards -z.
  expect_position(s.p(4), {0, std::cos(30 * degree), -std::sin(30 * degree)}, 1e-12);
}

// Positions of the remaining atoms move down over the dummies, and the columns behind them are not
// cleared. Elements 6, 99, 1, 99, 8 give atoms 1, 3 and 5 in columns 1 to 3, while columns 4 and 5
// still hold atoms 4 and 5.
TEST(InternalToCartesian, DummyAtomsLeaveTheListOfPositions) {
  struct Case {
    const char* name;
    std::vector<int> elements;
    std::vector<int> columns;  // atom whose position ends up in column 1, 2, ...
  } cases[] = {
      {"dummy atoms 2 and 4", {6, 99, 1, 99, 8}, {1, 3, 5, 4, 5}},
      {"translation vectors only", {107, 107, 107}, {1, 2, 3}},
      {"a dummy atom among translation vectors", {99, 107, 107}, {2, 3, 3}},
      {"translation vectors after atoms", {99, 6, 107}, {2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    std::vector<Atom> atoms;
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
      // Coordinates x, 10x and 100x identify the atom a column came from: 3, 30, 300 can only be
      // atom 3.
      double x = static_cast<double>(i) + 1;
      atoms.push_back({c.elements[i], x, 10 * x, 100 * x});
    }
    s.load(atoms);
    internal_to_cartesian(s.ws);
    for (std::size_t k = 0; k < c.columns.size(); ++k) {
      double x = c.columns[k];
      expect_position(s.p(static_cast<int>(k) + 1), {x, 10 * x, 100 * x}, 0.0);
    }
  }
}

TEST(InternalToCartesian, ReferencesOutsideTheMoleculeStandAtTheOrigin) {
  struct Case {
    const char* name;
    int na, nb, nc;
  } cases[] = {
      {"NA above the atoms", 9, 2, 3},
      {"NA negative", -4, 2, 3},
      {"NA is the atom itself", 4, 2, 3},
      {"NA a later atom not yet placed", 5, 2, 3},
      {"NC 0", 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    // The atom itself and a later atom have valid numbers but no position yet. Filling the store
    // with 50 shows whether such a reference reads the origin or a stale value.
    for (Vec3& left_over : s.g.cartesian_coords)
      left_over = {50, 50, 50};  // from an earlier molecule
    s.load({{6, 1, 1, 1},
            {6, 2, 0, 0},
            {6, 2, 1, 0},
            {1, 1.5, 70, 20, c.na, c.nb, c.nc},
            {1, 1.0, 90, 0, 1, 2, 3}});
    internal_to_cartesian(s.ws);
    EXPECT_EQ(s.listing.str(), "");
    // States the rule under test: when atom 4 is built, atoms 1 to 3 have positions and every
    // other number stands for the origin.
    auto ref = [&s](int k) { return k >= 1 && k <= 3 ? s.p(k) : Vec3{0, 0, 0}; };
    EXPECT_NEAR(distance(s.p(4), ref(c.na)), 1.5, 1e-9);
    EXPECT_NEAR(angle(s.p(4), ref(c.na), ref(c.nb)), 70.0, 1e-6);
    EXPECT_NEAR(turn_difference(dihedral(s.p(4), ref(c.na), ref(c.nb), ref(c.nc)), 20.0), 0.0, 1e-6);
  }

  // Two references both outside: they coincide at the origin.
  MoleculeFixture s;
  s.load({{6, 1, 1, 1}, {6, 2, 0, 0}, {6, 2, 1, 0}, {1, 1.5, 70, 20, 50, 0, 3}});
  internal_to_cartesian(s.ws);
  std::vector<std::string> lines = testing::split_lines(s.listing.str());
  ASSERT_GE(lines.size(), 5u);
  // The report names NB before NA: here NB is 0 and NA is 50. Neither is an atom, so element and
  // label stay blank and the position is the origin.
  EXPECT_EQ(lines[1], "          ATOMS   0 AND  50 ARE COINCIDENT                  CARTESIAN COORDINATES");
  EXPECT_EQ(lines[3], "          Atom    0:   ()     0.00000     0.00000     0.00000");
  EXPECT_EQ(lines[4], "          Atom   50:   ()     0.00000     0.00000     0.00000");
}

// Any connectivity and any values, numbers or not: the conversion ends and stays inside the store.
// (Element numbers stay within the element table, as the reader guarantees and the listing needs.)
TEST(InternalToCartesian, HostileGeometriesNeitherCrashNorHang) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,
                           1.0,
                           -1.0,
                           1e-9,
                           3.14159,
                           180.0,
                           1e300,
                           -1e300,
                           inf,
                           -inf,
                           std::numeric_limits<double>::quiet_NaN()};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick_value(0, static_cast<int>(std::size(values)) - 1);
  // References from -3 to 15 reach below atom 1 and above atom 12, and include the atom itself and
  // later ones. Counts run from negative through zero to the full 12.
  std::uniform_int_distribution<int> pick_ref(-3, 15), pick_element(0, 107), pick_count(-2, 12);
  std::uniform_real_distribution<double> plain(-5.0, 5.0);
  MoleculeFixture s(12);
  for (int round = 0; round < 3000; ++round) {
    // The round before may have left a smaller count, and all 12 atoms are filled again below.
    s.g.set_atom_count(12);
    for (int i = 1; i <= 12; ++i) {
      s.g.atomic_numbers[i] = pick_element(random);
      // Every third round draws extreme values, including infinities and NaN; the others use
      // ordinary ones. Every fifth round then overwrites the angles, so round 15, for instance,
      // combines straight angles with extreme lengths and dihedrals.
      for (double& v : s.g.input_coords[i])
        v = round % 3 == 0 ? values[pick_value(random)] : plain(random);
      s.g.NA[i] = pick_ref(random);
      s.g.NB[i] = pick_ref(random);
      s.g.NC[i] = pick_ref(random);
      if (round % 5 == 0) s.g.input_coords[i][1] = std::numbers::pi;  // straight angles: the repair runs
    }
    // The counts as the reader leaves them: every atom that is not a dummy atom has a mass place.
    s.g.set_atom_count(pick_count(random));
    s.g.set_real_atom_count(static_cast<int>(std::count_if(s.g.atomic_numbers.begin(),
                                                           s.g.atomic_numbers.begin() + s.g.atom_count(),
                                                           [](int z) { return z != 99; })));
    internal_to_cartesian(s.ws);
    s.g.set_atom_count(12);
    // NC either keeps its drawn value or is replaced by an atom number, so it must stay within -3
    // to 15. A value outside would mean the repair stored something that is no atom. ASSERT ends
    // the test at the first such value instead of repeating it over the remaining rounds.
    for (int i = 1; i <= 12; ++i)
      ASSERT_TRUE(s.g.NC[i] >= -3 && s.g.NC[i] <= 15);
  }
}

}  // namespace
}  // namespace molsite
