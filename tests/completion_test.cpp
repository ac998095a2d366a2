// Finishing a geometry read to the end of its block: connectivity of the first atoms, the element
// and connectivity checks with their reports, and the Cartesian form that keywords ask for.
#include "dataset/completion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings.hpp"
#include "common/text.hpp"
#include "geometry/listing.hpp"
#include "support/molecule_fixture.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::Atom;
using testing::degree;
using testing::distance;
using testing::MoleculeFixture;

// A valid Z-matrix of five atoms and a Cartesian sixth one.
std::vector<Atom> six_atoms() {
  // Each row holds the element, three values and then NA, NB and NC. For atoms 2 to 5 the values
  // are distance, angle and dihedral; atom 6 has no references, so its values are x, y and z.
  // Tests spoil one row at a time, so the report can be traced to that row alone.
  return {
      {6, 0, 0, 0},
      {6, 1.5, 0, 0, 1},
      {1, 1.1, 109, 0, 2, 1},
      {1, 1.1, 109, 120, 1, 2, 3},
      {1, 1.1, 109, -120, 4, 1, 2},
      {8, 3, 1, -1},
  };
}

// The 7s refer to no atom of these molecules. The empty listing shows that such leftovers are
// cleared without a report.
TEST(CompleteGeometry, FirstAtomsLoseTheConnectivityTheyCannotHave) {
  // Atom 1 has no bond, atom 2 no angle and atoms 1 to 3 no dihedral to refer to; atom 4 keeps
  // all three. Molecules shorter than four atoms, in a store they fill, clear only their atoms.
  const std::vector<Atom> atoms = {
      {6, 0, 0, 0, 7, 7, 7},
      {6, 1.5, 0, 0, 1, 7, 7},
      {6, 1.5, 109, 0, 2, 1, 7},
      {6, 1.5, 109, 60, 3, 2, 1},
  };
  // The expected NA, NB and NC per atom, looked up with k - 1 because atoms count from 1. Atom 3,
  // for example, goes in as 2, 1, 7 and comes out as 2, 1, 0.
  const std::array<int, 3> kept[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
  for (int count : {1, 2, 3, 4}) {
    // With a capacity equal to the count there is no room behind the last atom, so clearing a
    // fixed three atoms would write outside a store of one or two.
    for (int capacity : {count, 40}) {
      SCOPED_TRACE(::testing::Message() << count << " atoms, capacity " << capacity);
      MoleculeFixture s(capacity);
      s.load(std::vector<Atom>(atoms.begin(), atoms.begin() + count));
      complete_geometry(s.ws);
      for (int k : s.g.atoms())
        EXPECT_EQ((std::array<int, 3>{s.g.NA[k], s.g.NB[k], s.g.NC[k]}), kept[k - 1]) << "atom " << k;
      EXPECT_EQ(s.listing.str(), "");
    }
  }
}

TEST(CompleteGeometry, AtomicNumberZeroOrLessCutsTheGeometry) {
  struct Case {
    const char* name;
    std::vector<int> elements;
    std::string report;
    int atoms_left, real_atoms_left;
    bool listed;
  } cases[] = {
      {"first atom", {0, 6, 1}, " ATOMIC NUMBER OF   0 ?\n THIS WAS THE FIRST ATOM\n", 0, 0, false},
      {"later atom",
       {6, 99, -5, 1},
       " ATOMIC NUMBER OF  -5 ?\n    GEOMETRY UP TO, BUT NOT INCLUDING, THE FAULTY ATOM\n",
       2,
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    std::vector<Atom> atoms;
    for (int z : c.elements)
      atoms.push_back({z, 1, 2, 3});
    s.load(atoms);
    s.ws.keywords = " XYZ ";  // the completion ends before the Cartesian request
    s.g.cartesian_coords[1] = {-7, -7, -7};
    const Completion completion = complete_geometry(s.ws);
    EXPECT_EQ(completion.positions, CompletedPositions::to_be_placed);
    EXPECT_FALSE(completion.ends_run);
    EXPECT_EQ(s.g.atom_count(), c.atoms_left);
    EXPECT_EQ(s.g.real_atom_count(), c.real_atoms_left);
    EXPECT_EQ(s.listing.str(), c.report + (c.listed ? s.dataset_listing() : ""));
    if (c.atoms_left >= 1) {
      EXPECT_EQ(s.g.cartesian_coords[1][0], -7.0);  // not converted
      EXPECT_EQ(s.g.input_coords[1][0], 1.0);
    }
  }
}

// Element 98 still counts as real after a 107 and ends the completion, while 99, 103, 106 and 107
// may follow it. Nothing is reported in either case, so the marker in the Cartesian coordinates is
// the one sign that tells them apart.
TEST(CompleteGeometry, RealElementAfterATranslationVectorEndsTheCompletionSilently) {
  struct Case {
    std::vector<int> elements;
    bool converted;
  } cases[] = {
      {{6, 107, 1}, false},
      {{6, 107, 98}, false},
      {{6, 107, 99, 107}, true},
      {{6, 107, 103, 106}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.elements));
    MoleculeFixture s;
    std::vector<Atom> atoms;
    // Each atom gets its own x, from 1.0 upwards, so that no two atoms share a position.
    for (std::size_t i = 0; i < c.elements.size(); ++i)
      atoms.push_back({c.elements[i], 1.0 + static_cast<double>(i), 0, 0});
    s.load(atoms);
    s.ws.keywords = " XYZ ";
    s.g.cartesian_coords[1] = {-7, -7, -7};
    complete_geometry(s.ws);
    EXPECT_EQ(s.listing.str(), "");
    EXPECT_EQ(s.errors.str(), "");
    if (c.converted) {
      // Atom 1 has no references, so its conversion is a plain copy of the input x over the
      // marker.
      EXPECT_EQ(s.g.cartesian_coords[1][0], 1.0);
    } else {
      EXPECT_EQ(s.g.cartesian_coords[1][0], -7.0);
      // Unlike an atomic number of zero, this ending keeps every atom: the count is still that of
      // the input.
      EXPECT_EQ(s.g.atom_count(), static_cast<int>(c.elements.size()));
    }
  }
}

// Runs the completion on a geometry with an ill-defined atom; returns the listing and checks
// that the run ends.
std::string ill_defined_report(MoleculeFixture& s) {
  const Completion completion = complete_geometry(s.ws);
  EXPECT_TRUE(completion.ends_run) << "the run goes on";
  EXPECT_EQ(completion.positions, CompletedPositions::to_be_placed);
  return s.listing.str();
}

TEST(CompleteGeometry, IllDefinedAtomIsReportedAndEndsTheRun) {
  MoleculeFixture s;
  std::vector<Atom> atoms = six_atoms();
  atoms[4] = {1, 1.1, 109, 60, 4, 4, 2};
  s.load(atoms);
  s.g.cartesian_coords[1] = {-7, -7, -7};
  EXPECT_TRUE(complete_geometry(s.ws).ends_run);

  const std::string manual_line =
      "          For more information, see: " + std::string(manual_address) + "geometry_specification.html";
  const std::string expected =
      "\n\n"
      "           ATOM NUMBER  5 IS ILL-DEFINED\n"
      "\n"
      "           Connectivity of atom  5: NA= 4, NB= 4, NC= 2\n"
      "\n" +
      manual_line +
      "\n"
      "\n"
      "\n"
      "  GEOMETRY READ IN\n"
      "\n";
  EXPECT_EQ(s.listing.str(), expected + s.dataset_listing());
  EXPECT_EQ(s.errors.str(), "\n\n           ATOM NUMBER  5 IS ILL-DEFINED\n");
  EXPECT_EQ(s.g.cartesian_coords[1][0], -7.0);  // not converted
}

TEST(CompleteGeometry, ConnectivityChecks) {
  struct Case {
    const char* name;
    int atom, na, nb, nc;
    bool atom6_internal;
    bool ill_defined;
    std::vector<std::string> notes;  // the "... is defined using internal coordinates" lines
  } cases[] = {
      {"atom 2 bonded to atom 1", 2, 1, 0, 0, false, false, {}},
      {"atom 2 bonded to itself", 2, 2, 0, 0, false, true, {}},
      {"atom 2 bonded to an atom beyond the molecule", 2, 7, 0, 0, false, true, {}},
      {"atom 3 with NB", 3, 2, 1, 0, false, false, {}},
      {"atom 3 without NB", 3, 2, 0, 0, false, true, {}},
      {"atom 3 with NA = NB", 3, 2, 2, 0, false, true, {}},
      {"atom 4 without NC", 4, 1, 2, 0, false, true, {}},
      {"atom 4 with NA = NC", 4, 1, 2, 1, false, true, {}},
      {"atom 4 with NB = NC", 4, 1, 2, 2, false, true, {}},
      {"atom 4 referring to itself", 4, 4, 2, 3, false, true, {}},
      {"atom 4 with NA above the atoms", 4, 9, 2, 3, false, true, {}},
      {"atom 4 with a negative NB", 4, 1, -1, 3, false, true, {}},
      {"atom 5 bonded to a later Cartesian atom", 5, 6, 1, 2, false, false, {}},
      {"atom 5 bonded to a later internal atom",
       5,
       6,
       1,
       2,
       true,
       true,
       {"           NA is defined using internal coordinates"}},
      {"atom 4 with two later internal references",
       4,
       1,
       5,
       6,
       true,
       true,
       {"           NB is defined using internal coordinates",
        "           NC is defined using internal coordinates"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    std::vector<Atom> atoms = six_atoms();
    if (c.atom6_internal) atoms[5] = {8, 1.2, 100, 30, 1, 2, 3};
    Atom& a = atoms[static_cast<std::size_t>(c.atom - 1)];
    a.na = c.na;
    a.nb = c.nb;
    a.nc = c.nc;
    s.load(atoms);
    if (!c.ill_defined) {
      EXPECT_FALSE(complete_geometry(s.ws).ends_run);
      EXPECT_EQ(s.listing.str(), "");
      continue;
    }
    std::vector<std::string> lines = testing::split_lines(ill_defined_report(s));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(contains(lines[2], " ATOM NUMBER ") &&
                contains(lines[2], " " + std::to_string(c.atom) + " IS ILL-DEFINED"))
        << lines[2];
    std::vector<std::string> notes;
    for (const std::string& line : lines)
      if (contains(line, "is defined using internal coordinates")) notes.push_back(line);
    EXPECT_EQ(notes, c.notes);
  }
}

// All four numbers are padded to the digits of the longest one plus one place, which a minus sign
// can take. With 5, 4, 4, 2 the width is 2, with -12 it is 3 and with 4000 it is 5, so the atom
// number widens along with the references.
TEST(CompleteGeometry, ReportNumbersShareOneWidth) {
  struct Case {
    int atom, na, nb, nc;
    const char* connectivity;
  } cases[] = {
      {5, 4, 4, 2, "           Connectivity of atom  5: NA= 4, NB= 4, NC= 2"},
      {4, 1, -12, 3, "           Connectivity of atom   4: NA=  1, NB=-12, NC=  3"},
      {4, 1, 2, 4000, "           Connectivity of atom     4: NA=    1, NB=    2, NC= 4000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connectivity);
    MoleculeFixture s;
    std::vector<Atom> atoms = six_atoms();
    Atom& a = atoms[static_cast<std::size_t>(c.atom - 1)];
    a.na = c.na;
    a.nb = c.nb;
    a.nc = c.nc;
    s.load(atoms);
    std::vector<std::string> lines = testing::split_lines(ill_defined_report(s));
    ASSERT_GE(lines.size(), 5u);
    // Two empty lines, the heading and another empty line come before the connectivity, hence
    // index 4.
    EXPECT_EQ(lines[4], c.connectivity);
  }
}

TEST(CompleteGeometry, CartesianRequestDropsDummyAtomsAndKeepsPositions) {
  MoleculeFixture s;
  // Water built around a dummy atom on the bisector: H-O-H is 2 x 52.25 degrees.
  s.load({
      {8, 0, 0, 0},
      {99, 1.0, 0, 0, 1},
      {1, 0.96, 52.25, 0, 1, 2},
      {1, 0.96, 52.25, 180, 1, 2, 3},
  });
  // Labels carry the old atom numbers, so they show whether each label moved along with its atom
  // when the dummy atom was taken out.
  for (int i = 1; i <= 4; ++i)
    s.g.atom_labels[i] = AtomLabel("label " + std::to_string(i));
  s.ws.keywords = " PM3 XYZ ";
  complete_geometry(s.ws);

  // The dummy atom has served its purpose once the hydrogens are placed from it. It must go after
  // the conversion: without it, the angles and dihedrals of atoms 3 and 4 would refer to nothing.
  EXPECT_EQ(s.g.atom_count(), 3);
  EXPECT_EQ(s.g.real_atom_count(), 3);
  const int elements[] = {8, 1, 1};
  const char* labels[] = {"label 1", "label 3", "label 4"};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s.g.atomic_numbers[k], elements[k - 1]);
    EXPECT_EQ(trimmed(s.g.atom_labels[k].view()), labels[k - 1]);
    // No reference to a bonded atom is left, so the three values of each atom are now read as x, y
    // and z.
    EXPECT_EQ(s.g.NA[k], 0);
  }
  // The new positions replace the internal values in the input coordinates. Distances are compared
  // instead of coordinates, so the test does not depend on how the molecule is turned in space.
  const Vec3& o = s.g.input_coords[1];
  const Vec3& h1 = s.g.input_coords[2];
  const Vec3& h2 = s.g.input_coords[3];
  EXPECT_NEAR(distance(o, h1), 0.96, 1e-9);
  EXPECT_NEAR(distance(o, h2), 0.96, 1e-9);
  // Each hydrogen lies 0.96 times the sine of 52.25 degrees off the bisector, on opposite sides
  // because of the dihedral of 180, which makes about 1.518 between them.
  EXPECT_NEAR(distance(h1, h2), 2 * 0.96 * std::sin(52.25 * degree), 1e-9);
}

// The flags of the dummy atom count in the sum although the atom itself does not count in 3N - 6.
// The other atoms give 0 + 1 + 0 + 3 + 2 = 6, so three dummy flags reach 9 and two stop at 8. The
// sum must therefore be taken before the dummy atom is dropped.
TEST(CompleteGeometry, CartesianRequestOptimisesTheFirstAtomsWhenNearlyAllFlagsAreSet) {
  struct Case {
    const char* name;
    std::array<int, 3> dummy_flags;
    bool first_atoms_optimised;
  } cases[] = {
      {"flag sum 9 (dummy atom included)", {1, 1, 1}, true},
      {"flag sum 8", {1, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    // Five atoms that are not dummy atoms: the rule needs 3 x 5 - 6 = 9 flags.
    s.load({
        {6, 0, 0, 0, 0, 0, 0, {0, 0, 0}},
        {99, 0, 0, 1, 0, 0, 0, c.dummy_flags},
        {1, 1, 0, 0, 0, 0, 0, {1, 0, 0}},
        {1, 0, 1, 0, 0, 0, 0, {0, 0, 0}},
        {1, 0, 0, -1, 0, 0, 0, {1, 1, 1}},
        {1, -1, 0, 0, 0, 0, 0, {1, 1, 0}},
    });
    s.ws.keywords = " XYZ ";
    complete_geometry(s.ws);
    ASSERT_EQ(s.g.atom_count(), 5);
    std::array<int, 3> all{1, 1, 1};
    std::array<int, 3> first = c.first_atoms_optimised ? all : std::array<int, 3>{0, 0, 0};
    // Below the limit each atom keeps the flags it came with. Atom 2 here was the third atom of
    // the input, before the dummy atom was dropped.
    std::array<int, 3> second = c.first_atoms_optimised ? all : std::array<int, 3>{1, 0, 0};
    EXPECT_EQ(s.g.opt_flags[1], first);
    EXPECT_EQ(s.g.opt_flags[2], second);
    EXPECT_EQ(s.g.opt_flags[4], (std::array<int, 3>{1, 1, 1}));
    // The rule fills the first three atoms and no more, so the last flag stays 0 even when the
    // limit is reached.
    EXPECT_EQ(s.g.opt_flags[5], (std::array<int, 3>{1, 1, 0}));  // beyond the first three
  }
}

TEST(CompleteGeometry, KeywordsThatAskForTheCartesianForm) {
  struct Case {
    const char* keywords;
    bool cartesian;
    bool all_flags;
  } cases[] = {
      {" PM3 XYZ ", true, false},       {" PM3 INT ", true, false}, {" INT PM3 ", true, false},
      {" NOSADDLE ", true, true},       {" SADDLE ", true, true},   {" PM3 LOCATE-TS ", true, true},
      {" PM3 INTERNAL ", false, false}, {" PM3XYZ ", false, false}, {" PM3 ", false, false},
      {" LOCATE-T ", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    MoleculeFixture s;
    s.load({
        {6, 0, 0, 0, 0, 0, 0, {1, 0, 0}},
        {99, 1.0, 0, 0, 1},
        {1, 1.1, 90, 0, 1, 2, 0, {0, 1, 0}},
        {1, 1.1, 100, 120, 1, 2, 3},
        {1, 1.1, 100, -120, 1, 2, 3},
        {1, 1.1, 100, 0, 1, 2, 3},
    });
    s.ws.keywords = c.keywords;
    const CompletedPositions positions = complete_geometry(s.ws).positions;
    EXPECT_EQ(s.g.atom_count(), c.cartesian ? 5 : 6);
    for (int k : s.g.atoms()) {
      SCOPED_TRACE(k);
      if (c.cartesian) {
        EXPECT_EQ(s.g.NA[k], 0);
      }
      if (c.all_flags) {
        EXPECT_EQ(s.g.opt_flags[k], (std::array<int, 3>{1, 1, 1}));
      }
    }
    if (!c.all_flags) {
      EXPECT_EQ(s.g.opt_flags[4], (std::array<int, 3>{0, 0, 0}));
    }
    // The Cartesian form rewrites the atoms after their conversion: their positions are not
    // taken as those of the atoms as given.
    EXPECT_EQ(positions == CompletedPositions::stand, !c.cartesian);
  }
}

TEST(CompleteGeometry, PositionsStandOnlyWhereEveryAtomWasPlacedAsGiven) {
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
    bool as_given;
  } cases[] = {
      {"Z-matrix and a Cartesian atom", six_atoms(), true},
      // Atom 5 on a straight angle has its dihedral reference rewritten: the listing converts
      // again from the new one.
      {"straight angle",
       {{6, 0, 0, 0}, {6, 1, 0, 0}, {6, 2, 0, 0}, {1, 0.5, 1.0, 1.0}, {1, 1.0, 179.5, 40.0, 3, 2, 1}},
       false},
      // A fault that ends the completion before the conversion, and a geometry without atoms.
      {"element 0 cuts the geometry", {{6, 0, 0, 0}, {0, 1, 0, 0}}, false},
      {"no atoms", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeFixture s;
    s.load(c.atoms);
    EXPECT_EQ(complete_geometry(s.ws).positions == CompletedPositions::stand, c.as_given);
  }
}

TEST(CompleteGeometry, NoAtomsLeavesBothCountsAtZero) {
  // The second set of keywords asks for dropping dummy atoms and setting flags, and both steps
  // must cope with having no atom to work on.
  for (const char* keywords : {" ", " XYZ SADDLE "}) {
    SCOPED_TRACE(keywords);
    MoleculeFixture s;
    s.load({});
    s.ws.keywords = keywords;
    complete_geometry(s.ws);
    EXPECT_EQ(s.g.atom_count(), 0);
    EXPECT_EQ(s.g.real_atom_count(), 0);
    EXPECT_EQ(s.listing.str(), "");
  }
}

// Any elements, connectivity and values: the completion either finishes or ends the run, stays
// inside the store and leaves consistent counts.
TEST(CompleteGeometry, HostileGeometriesNeitherCrashNorLeaveInconsistentCounts) {
  const char* keywords[] = {" ", " XYZ ", " SADDLE ", " INT "};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick_ref(-3, 14), pick_element(-2, 107), pick_count(0, 12),
      pick_flag(-1, 2);
  std::uniform_int_distribution<int> pick_keywords(0, 3);
  std::uniform_real_distribution<double> value(-200.0, 200.0);
  MoleculeFixture s(12);
  for (int round = 0; round < 3000; ++round) {
    int n = pick_count(random);
    std::vector<Atom> atoms;
    for (int i = 0; i < n; ++i) {
      int z = round % 2 == 0 ? pick_element(random) : std::max(1, pick_element(random));
      atoms.push_back({z,
                       value(random),
                       value(random),
                       value(random),
                       pick_ref(random),
                       pick_ref(random),
                       pick_ref(random),
                       {pick_flag(random), pick_flag(random), pick_flag(random)}});
    }
    s.load(atoms);
    s.ws.keywords = keywords[pick_keywords(random)];
    s.listing.str("");
    s.errors.str("");
    if (complete_geometry(s.ws).ends_run) continue;
    ASSERT_GE(s.g.real_atom_count(), 0);
    ASSERT_LE(s.g.real_atom_count(), s.g.atom_count());
    ASSERT_LE(s.g.atom_count(), s.g.atom_capacity());
  }
}

}  // namespace
}  // namespace molsite
