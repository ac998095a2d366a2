// Tests of the geometry listing: the headed table and the data-set layout, with their column
// widths, angle folding, isotopes, labels and symmetry lines.
#include "geometry/listing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "geometry/elements.hpp"
#include "geometry/geometry.hpp"
#include "geometry/workspace.hpp"
#include "support/molecule_fixture.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::split_lines;

// Compares the geometry listing with its expected text, character by character. A test fills a
// small store through the helpers, has it prepared and listed, and checks the rows; the test of
// counts beyond the store lists without preparing. Places in the store count from 1. Preparing can
// change the store for good, both its atom count and its labels, so a test that runs through a
// table of cases empties the molecule before each one.
struct Relation {
  int reference;
  int function;
  int dependent;
};

// One molecule in a small store, listed into string streams.
class Listing : public ::testing::Test {
 protected:
  // Must stay the first member: the references below bind to its parts, and members are
  // initialised in the order they are declared.
  testing::MoleculeFixture molecule{20};
  Geometry& g = molecule.g;
  Workspace& ws = molecule.ws;
  std::ostringstream& page = molecule.listing;
  std::ostringstream& errors = molecule.errors;

  Listing() { new_molecule(); }

  // Leaves the label length as it is: the test of the table headings sets it before this call and
  // relies on it afterwards.
  void new_molecule() { molecule.load({}); }

  // Appends an atom; coordinates in Å, angles in degrees (the store keeps radians).
  void atom(int element, double c1, double c2, double c3, int na = 0, int nb = 0, int nc = 0) {
    molecule.add({element, c1, c2, c3, na, nb, nc});
  }

  void label(int i, std::string_view text) { g.atom_labels[i] = AtomLabel(text); }

  // Each entry names an atom and one of its coordinates, 1 to 3. That coordinate is flagged +1 in
  // the data-set form and with a star in the table, so {4, 1} marks the first coordinate of atom
  // 4.
  void optimise(std::initializer_list<OptCoord> entries) {
    g.set_opt_coord_count(static_cast<int>(entries.size()));
    int k = 0;
    for (const OptCoord& e : entries)
      g.opt_coord_list[++k] = e;
  }

  // Spreads the relations over three parallel arrays. Multipliers are a list of their own, with
  // one for each relation of function 19 and not one for each relation, so the two lists may
  // differ in length.
  void relations(const std::vector<Relation>& list, const std::vector<double>& multipliers = {}) {
    g.set_sym_count(static_cast<int>(list.size()));
    int k = 0;
    for (const Relation& r : list) {
      ++k;
      g.sym_reference_atoms[k] = r.reference;
      g.sym_functions[k] = r.function;
      g.sym_dependent_atoms[k] = r.dependent;
    }
    int m = 0;
    for (double x : multipliers)
      g.sym_multipliers[++m] = x;
  }

  // The listing as its callers write it: the lasting steps, then the listing itself.
  std::string dataset_form() {
    // A stream of its own for each call, so the text returned is this listing alone.
    std::ostringstream out;
    prepare_listing(g, ws.keywords);
    list_geometry(g, ws.keywords, ListingForm::dataset, out);
    return out.str();
  }

  // Returns everything the page holds, not only the newest listing. A test that lists more than
  // one table must empty the page in between.
  std::string table_form() {
    prepare_listing(g, ws.keywords);
    list_geometry(g, ws.keywords, ListingForm::table, ws.listing);
    return page.str();
  }
};

TEST_F(Listing, InternalGeometryInDataSetFormWithSymmetryLines) {
  atom(6, 0.0, 0.0, 0.0);
  atom(6, 1.5, 0.0, 0.0, 1);
  atom(6, 1.5, 109.5, 0.0, 2, 1);
  atom(6, 1.5, 180.0, 0.0, 1, 2, 3);
  optimise({{2, 1}, {4, 1}});
  // The first two relations share reference atom 2 and function 1 and so merge into one line.
  // Function 19 starts another line and puts its multiplier before the dependent atom.
  relations({{2, 1, 3}, {2, 1, 4}, {2, 19, 5}}, {1.5});
  // Without labels every atom of an internal geometry shows NA, NB, NC, atom 1 included.
  EXPECT_EQ(dataset_form(), R"(  C     0.00000000 +0    0.0000000 +0    0.0000000 +0     0     0     0
  C     1.50000000 +1    0.0000000 +0    0.0000000 +0     1     0     0
  C     1.50000000 +0  109.5000000 +0    0.0000000 +0     2     1     0
  C     1.50000000 +1  180.0000000 +0    0.0000000 +0     1     2     3

   2  1    3    4
   2 19  1.500000000    5

)");
  EXPECT_EQ(errors.str(), "");
}

// No atom has an NA above 0, so the geometry counts as Cartesian: all three columns show eight
// decimals and no reference atoms follow.
TEST_F(Listing, CartesianGeometryInDataSetForm) {
  atom(8, 0.0, 0.5, -0.1);
  atom(dummy_atom, 1.0, 0.0, 0.0);
  atom(translation_vector, 2.0, 0.0, 0.0);
  optimise({{1, 1}, {1, 2}});
  // Dummy atoms and translation vectors end with one blank; a real atom ends at its last flag.
  EXPECT_EQ(dataset_form(), R"(  O     0.00000000 +1   0.50000000 +1  -0.10000000 +0
 XX     1.00000000 +0   0.00000000 +0   0.00000000 +0 
 Tv     2.00000000 +0   0.00000000 +0   0.00000000 +0 

)");
}

// The table form marks an optimised coordinate with a star after its value. Here x and y carry
// one, while z keeps three blanks in that place.
TEST_F(Listing, CartesianGeometryInTableForm) {
  atom(8, 0.0, 0.5, -0.1);
  optimise({{1, 1}, {1, 2}});
  relations({{1, 1, 2}});  // the table form shows no symmetry lines
  EXPECT_EQ(table_form(), R"(   ATOM   CHEMICAL          X               Y               Z
  NUMBER   SYMBOL      (ANGSTROMS)     (ANGSTROMS)     (ANGSTROMS)

     1       O          0.00000000  *   0.50000000  *  -0.10000000   
)");
}

// Unlike the data-set form, this row starts with the atom's number. The star after 1.09 comes from
// the entry {2, 1}, and NA, NB and NC close each row.
TEST_F(Listing, InternalGeometryInTableForm) {
  atom(6, 0.0, 0.0, 0.0);
  atom(1, 1.09, 0.0, 0.0, 1);
  optimise({{2, 1}});
  EXPECT_EQ(table_form(), R"(  ATOM    CHEMICAL      BOND LENGTH      BOND ANGLE     TWIST ANGLE 
 NUMBER    SYMBOL       (ANGSTROMS)      (DEGREES)       (DEGREES) 
   (I)                     NA:I           NB:NA:I       NC:NB:NA:I       NA    NB    NC 
     1       C          0.00000000       0.0000000       0.0000000        0     0     0
     2       H          1.09000000  *    0.0000000       0.0000000        1     0     0
)");
}

// The value columns move right with the label length: by one place for 5 characters and by six for
// 10. The rows have to move by the same amount, or the headings would no longer stand above their
// values.
TEST_F(Listing, TableHeadingsMakeRoomForLabels) {
  struct Case {
    int label_length;
    bool cartesian;
    const char* heading;
  } cases[] = {
      {5, false, R"(  ATOM    CHEMICAL       BOND LENGTH      BOND ANGLE     TWIST ANGLE 
 NUMBER    SYMBOL        (ANGSTROMS)      (DEGREES)       (DEGREES) 
   (I)                      NA:I           NB:NA:I       NC:NB:NA:I       NA    NB    NC 
)"},
      {10, false, R"(  ATOM       CHEMICAL         BOND LENGTH      BOND ANGLE     TWIST ANGLE 
 NUMBER       SYMBOL          (ANGSTROMS)      (DEGREES)       (DEGREES) 
   (I)                           NA:I           NB:NA:I       NC:NB:NA:I       NA    NB    NC 
)"},
      {5, true, R"(   ATOM      CHEMICAL        X               Y               Z
  NUMBER      SYMBOL    (ANGSTROMS)     (ANGSTROMS)     (ANGSTROMS)

)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label_length);
    page.str("");
    g.label_length = c.label_length;
    new_molecule();  // heading only
    // A Cartesian case adds nothing, because a store without atoms already gets the Cartesian
    // heading.
    if (!c.cartesian) {
      // One atom with NA > 0 makes the geometry internal; element 0 keeps it out of the rows.
      atom(0, 1.0, 0.0, 0.0, 1);
    }
    EXPECT_EQ(table_form(), c.heading);
  }
}

// A label is padded to the label length inside its parentheses, so "O" becomes "O(O    )". The
// unlabelled hydrogen gets blanks over the same width, which keeps the columns aligned.
TEST_F(Listing, LabelsWidenTheFirstColumn) {
  g.label_length = 5;
  atom(6, 0.0, 0.0, 0.0);
  label(1, "CA  1");
  atom(1, 1.09, 0.0, 0.0, 1);  // no label: symbol and blanks
  atom(8, 1.2, 120.0, 0.0, 1, 2);
  label(3, "O");
  // With labels an atom with NA = 0 gets a Cartesian-style row even in an internal geometry.
  EXPECT_EQ(dataset_form(), R"(  C(CA  1)   0.00000000 +0    0.0000000 +0    0.0000000 +0
  H          1.09000000 +0    0.0000000 +0    0.0000000 +0     1     0     0
  O(O    )   1.20000000 +0  120.0000000 +0    0.0000000 +0     1     2     0

)");
  page.str("");
  // Three heading lines come first, so atom 1 is at index 3. Its row leaves out NA, NB and NC and
  // ends with the blank places of the star.
  EXPECT_EQ(split_lines(table_form()).at(3),
            "     1       C(CA  1)    0.00000000       0.0000000       0.0000000   ");
}

// The x column is as wide as the digits before the point plus 11, but at least 13 and at most 20.
// For -150.5 that is 3 + 11 = 14, for 1e8 it is 9 + 11 = 20. The sign adds nothing, and y and z
// keep their width when x grows.
TEST_F(Listing, CartesianColumnsWidenWithTheLargestValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A value too long for the widest column is shown as stars: -1e11 needs 22 characters and gets
  // 20 stars. NaN is starred too but does not widen the column, whereas infinity takes the full 20
  // places.
  struct Case {
    double x;  // x of atom 2; atom 1 sits at 1.5, 1, -2
    const char* rows;
  } cases[] = {
      {99.99, R"(  C     1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H    99.99000000 +0   0.00000000 +0   0.00000000 +0
)"},
      {-150.5, R"(  C      1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H   -150.50000000 +0   0.00000000 +0   0.00000000 +0
)"},
      {1000.0, R"(  C       1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H    1000.00000000 +0   0.00000000 +0   0.00000000 +0
)"},
      {99999999.0, R"(  C           1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H    99999999.00000000 +0   0.00000000 +0   0.00000000 +0
)"},
      {1e8, R"(  C            1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H    100000000.00000000 +0   0.00000000 +0   0.00000000 +0
)"},
      {-1e11, R"(  C            1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H  ******************** +0   0.00000000 +0   0.00000000 +0
)"},
      {nan, R"(  C     1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H  ************* +0   0.00000000 +0   0.00000000 +0
)"},
      {inf, R"(  C            1.50000000 +0   1.00000000 +0  -2.00000000 +0
  H  ******************** +0   0.00000000 +0   0.00000000 +0
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    new_molecule();
    atom(6, 1.5, 1.0, -2.0);
    atom(1, c.x, 0.0, 0.0);
    EXPECT_EQ(dataset_form(), std::string(c.rows) + "\n");
  }
}

TEST_F(Listing, AnglesFoldIntoTheirRangeFromTheFourthAtom) {
  // The bond angle is brought into 0 to 180 and the dihedral above -180 up to 180. An angle of 200
  // becomes 360 - 200 = 160, which turns the dihedral by 180: 30 becomes 210 and then -150. An
  // angle of 405 only loses a full turn, so its dihedral of 370 becomes 10 without that half turn.
  struct Case {
    int atom;
    double angle;     // degrees
    double dihedral;  // degrees
    const char* row;
  } cases[] = {
      {4, 200.0, 30.0, "  C     1.00000000 +0  160.0000000 +0 -150.0000000 +0     3     2     1"},
      {4, 100.0, 190.0, "  C     1.00000000 +0  100.0000000 +0 -170.0000000 +0     3     2     1"},
      {5, 100.0, -190.0, "  C     1.00000000 +0  100.0000000 +0  170.0000000 +0     3     2     1"},
      {5, -30.0, 0.0, "  C     1.00000000 +0   30.0000000 +0  180.0000000 +0     3     2     1"},
      {5, 405.0, 370.0, "  C     1.00000000 +0   45.0000000 +0   10.0000000 +0     3     2     1"},
      {5, 180.0, -180.0, "  C     1.00000000 +0  180.0000000 +0  180.0000000 +0     3     2     1"},
      // Atoms 1 to 3 are converted to degrees but not folded.
      {3, 200.0, 190.0, "  C     1.00000000 +0  200.0000000 +0  190.0000000 +0     2     1     0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atom);
    new_molecule();
    atom(6, 0.0, 0.0, 0.0);
    atom(6, 1.0, 0.0, 0.0, 1);
    // Atoms 3 to 5 are built in every case, but only the case's own atom gets the angles under
    // test. The others take values already in range.
    for (int i = 3; i <= 5; ++i) {
      bool chosen = i == c.atom;
      if (i == 3)
        atom(6, 1.0, chosen ? c.angle : 90.0, chosen ? c.dihedral : 0.0, 2, 1);
      else
        atom(6, 1.0, chosen ? c.angle : 100.0, chosen ? c.dihedral : 60.0, 3, 2, 1);
    }
    // Atom i is listed at index i - 1, as the data-set form has no heading.
    EXPECT_EQ(split_lines(dataset_form()).at(static_cast<std::size_t>(c.atom - 1)), c.row);
  }
}

TEST_F(Listing, CoordinateKeywordsChooseRadiansOrOnlyTheRealAtoms) {
  // Both rows describe the same atom: 109.5 degrees are 1.9111355 radians and 120 degrees are
  // 2.0943951.
  const char* degrees = "  H     1.09000000 +0  109.5000000 +0  120.0000000 +0     1     2     3";
  const char* radians = "  H     1.09000000 +0    1.9111355 +0    2.0943951 +0     1     2     3";
  // COORD or VELO alone keeps all five atoms and shows radians. With 0SCF beside COORD the angles
  // are in degrees and the count drops to the four real atoms, which cuts off the dummy atom at
  // the end.
  struct Case {
    const char* keywords;
    const char* row4;
    int atoms_after;
  } cases[] = {
      {" COORD ", radians, 5}, {" VELO ", radians, 5},     {" 0SCF COORD ", degrees, 4},
      {" 0SCF ", degrees, 5},  {" PRECOORD ", degrees, 5},  // " COORD" needs its leading blank
      {" ", degrees, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    new_molecule();
    atom(6, 0.0, 0.0, 0.0);
    atom(6, 1.5, 0.0, 0.0, 1);
    atom(6, 1.5, 109.5, 0.0, 2, 1);
    atom(1, 1.09, 109.5, 120.0, 1, 2, 3);
    atom(dummy_atom, 1.0, 90.0, 0.0, 1, 2, 3);
    ws.keywords = c.keywords;
    std::vector<std::string> lines = split_lines(dataset_form());
    // One line for each atom and the empty line that closes the listing. A wrong count stops the
    // test here, before lines[3] is read.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.atoms_after) + 1);
    EXPECT_EQ(lines[3], c.row4);
    EXPECT_EQ(g.atom_count(), c.atoms_after);
  }
}

TEST_F(Listing, HydrogenMassesShowDeuteriumAndTritium) {
  atom(dummy_atom, 0.0, 0.0, 0.0);  // takes no mass place
  for (int i = 0; i < 6; ++i)
    atom(1, 0.0, 0.0, 0.0);
  // The symbol changes only for a mass close to that of the isotope: 2.0145 gives D but 2.0155
  // stays H, and 3.0155 gives T but 3.0175 stays H. A mass of 0 also shows H.
  const double masses[] = {2.0145, 3.0155, 1.0, 2.0155, 3.0175, 0.0};
  for (int k = 1; k <= 6; ++k)
    g.atom_masses[k] = masses[k - 1];
  // The symbol stands right-aligned in the second and third characters of a row, hence " D" with
  // its blank. The closing empty line is passed over.
  std::vector<std::string> symbols;
  for (const std::string& line : split_lines(dataset_form()))
    if (!line.empty()) symbols.push_back(line.substr(1, 2));
  EXPECT_EQ(symbols, (std::vector<std::string>{"XX", " D", " T", " H", " H", " H", " H"}));
}

TEST_F(Listing, HydrogenAfterATranslationVectorFindsItsOwnMass) {
  // A translation vector before the last real atom is reported but listed all the same; the
  // reader stored the deuterium mass at place 3, the translation vector holding place 2.
  atom(6, 0.0, 0.0, 0.0);
  atom(translation_vector, 2.0, 0.0, 0.0);
  atom(1, 1.0, 0.0, 0.0);
  // If the vector were skipped in the count of masses, as a dummy atom is, atom 3 would look at
  // place 2 and miss this value.
  g.atom_masses[3] = 2.014;
  EXPECT_EQ(split_lines(dataset_form()).at(2), "  D     1.00000000 +0   0.00000000 +0   0.00000000 +0");
}

TEST_F(Listing, OverflowMarksInLabelsBecomeNines) {
  // Two fields count here, characters 15 to 16 and 23 to 26. Each turns into nines when stars fill
  // it; with an X at its end it stays, and so do stars at the start of the label.
  struct Case {
    int label_length;
    const char* label;
    const char* stored_after;
  } cases[] = {
      {27, "12345678901234**ABCDEF****Z", "1234567890123499ABCDEF9999Z"},
      {27, "12345678901234*XABCDEF***XZ", "12345678901234*XABCDEF***XZ"},
      {27, "**3456789012345678901234567", "**3456789012345678901234567"},
      {0, "12345678901234**ABCDEF****Z", "12345678901234**ABCDEF****Z"},  // not shown, not touched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    new_molecule();
    g.label_length = c.label_length;
    atom(6, 0.0, 0.0, 0.0);
    label(1, c.label);
    std::string row = split_lines(dataset_form()).at(0);
    // Checks the store and not only the row, because the nines are written back into the label.
    EXPECT_EQ(g.atom_labels[1].view(), c.stored_after);
    if (c.label_length > 0) {
      // Four characters up to the opening parenthesis, 27 of label and the closing parenthesis
      // make 32.
      EXPECT_EQ(row.substr(0, 32), std::string("  C(") + c.stored_after + ")");
    }
  }
}

// The steps run before each listing: the count drops to the real atoms first, so that only
// the labels of the atoms still listed get their nines; running them again changes nothing.
TEST_F(Listing, PreparingAListingLowersTheCountBeforeItShowsOverflowsAsNines) {
  const std::string stars = "12345678901234**ABCDEF****Z";
  const std::string nines = "1234567890123499ABCDEF9999Z";
  struct Case {
    const char* keywords;
    int label_length;
    int atoms_after;
    std::vector<std::string_view> labels_after;
  } cases[] = {
      {" 0SCF COORD ", 27, 2, {nines, nines, stars}}, {" 0SCF VELO ", 27, 2, {nines, nines, stars}},
      {" COORD ", 27, 3, {nines, nines, nines}},      {" 0SCF ", 27, 3, {nines, nines, nines}},
      {" 0SCF COORD ", 0, 2, {stars, stars, stars}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keywords) + std::to_string(c.label_length));
    new_molecule();
    g.label_length = c.label_length;
    atom(6, 0.0, 0.0, 0.0);
    // The dummy atom stands between the two real ones. When the count drops from 3 to 2 it goes by
    // place, so the hydrogen at place 3 leaves the listing and the dummy atom at place 2 stays.
    atom(dummy_atom, 1.0, 0.0, 0.0);
    atom(1, 2.0, 0.0, 0.0);
    for (int i = 1; i <= 3; ++i)
      label(i, stars);
    // The second round shows that the real-atom count is not taken again from the shortened list.
    // Places 1 and 2 hold only one real atom, so a new count would give 1 and the next call would
    // cut further.
    for (int round = 1; round <= 2; ++round) {
      prepare_listing(g, c.keywords);
      EXPECT_EQ(g.atom_count(), c.atoms_after);
      EXPECT_EQ(g.real_atom_count(), 2);
      for (int i : g.atoms())
        EXPECT_EQ(g.atom_labels[i].view(), c.labels_after[static_cast<std::size_t>(i - 1)]) << "atom " << i;
    }
  }
}

// PRTCHAR puts the label once more behind the last flag, with no blank between, while the label in
// parentheses appears either way.
TEST_F(Listing, LabelsFollowCartesianRowsOnlyWhenAskedForAndPresent) {
  struct Case {
    int label_length;
    const char* keywords;
    const char* row;
  } cases[] = {
      {5, " PRTCHAR ", "  C(CA  1)   0.00000000 +0   0.00000000 +0   0.00000000 +0CA  1"},
      {5, " ", "  C(CA  1)   0.00000000 +0   0.00000000 +0   0.00000000 +0"},
      // Without labels nothing follows, whatever a reader left in the work text.
      {0, " PRTCHAR ", "  C     0.00000000 +0   0.00000000 +0   0.00000000 +0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    new_molecule();
    g.label_length = c.label_length;
    ws.keywords = c.keywords;
    ws.scratch_text = "C 0.0 1 0.0 1 0.0 1 left by the reader";
    atom(6, 0.0, 0.0, 0.0);
    label(1, "CA  1");
    atom(dummy_atom, 0.0, 0.0, 1.0);  // no tail for dummy atoms
    std::vector<std::string> lines = split_lines(dataset_form());
    EXPECT_EQ(lines.at(0), c.row);
    // The row of the dummy atom closes with its flag and one blank, also under PRTCHAR.
    EXPECT_EQ(lines.at(1).substr(lines.at(1).size() - 4), " +0 ");
  }
}

TEST_F(Listing, SymmetryRelationsAreGroupedIntoLines) {
  // Neighbouring relations share a line while reference atom, function and multiplier agree, up to
  // ten dependent atoms; the eleventh opens a new line that repeats the head. Multipliers 5e-11
  // apart count as equal, those 0.001 apart do not. A relation of another function uses up no
  // multiplier, so the second one of function 19 takes 3.0 and 9.0 is left over.
  struct Case {
    const char* name;
    std::vector<Relation> relations;
    std::vector<double> multipliers;
    const char* lines;
  } cases[] = {
      {"eleven alike",
       {{1, 1, 2},
        {1, 1, 3},
        {1, 1, 4},
        {1, 1, 5},
        {1, 1, 6},
        {1, 1, 7},
        {1, 1, 8},
        {1, 1, 9},
        {1, 1, 10},
        {1, 1, 11},
        {1, 1, 12}},
       {},
       R"(   1  1    2    3    4    5    6    7    8    9   10   11
   1  1   12
)"},
      {"multipliers 0.001 apart", {{2, 19, 3}, {2, 19, 4}}, {1.5, 1.501}, R"(   2 19  1.500000000    3
   2 19  1.501000000    4
)"},
      {"multipliers within 1e-10 show the last one",
       {{2, 19, 3}, {2, 19, 4}},
       {1.5, 1.50000000005},
       R"(   2 19  1.500000000    3    4
)"},
      {"multiplier pointer moves only on function 19",
       {{2, 19, 3}, {2, 1, 4}, {2, 19, 5}},
       {2.0, 3.0, 9.0},
       R"(   2 19  2.000000000    3
   2  1    4
   2 19  3.000000000    5
)"},
      {"another reference atom", {{1, 2, 3}, {4, 2, 5}}, {}, R"(   1  2    3
   4  2    5
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_molecule();
    atom(6, 0.0, 0.0, 0.0);
    relations(c.relations, c.multipliers);
    // The symmetry lines stand between two empty lines. Their atom numbers are printed as stored,
    // though this molecule has only one atom.
    EXPECT_EQ(dataset_form(),
              std::string("  C     0.00000000 +0   0.00000000 +0   0.00000000 +0\n\n") + c.lines + "\n");
  }
}

TEST_F(Listing, WithoutSymmetryTheDataSetFormEndsWithOneEmptyLine) {
  atom(6, 0.0, 0.0, 0.0);
  // The count is raised just to fill the entry and then set back to 0. The listing has to go by
  // the count, not by what the arrays still hold.
  g.set_sym_count(1);
  g.sym_reference_atoms[1] = 1;  // left from an earlier molecule
  g.set_sym_count(0);
  EXPECT_EQ(dataset_form(), "  C     0.00000000 +0   0.00000000 +0   0.00000000 +0\n\n");
}

TEST_F(Listing, CountsBeyondTheStoreAndElementsOutsideTheTableStayInside) {
  Geometry small(3);
  // Only three places exist, so the listing must end at place 3 whatever count is asked for. It
  // shows places 1 and 3, since element 0 gives no row.
  small.set_atom_count(50);
  small.set_real_atom_count(50);
  small.atomic_numbers[1] = 6;
  small.atomic_numbers[2] = 0;    // not printed
  small.atomic_numbers[3] = 150;  // outside the element table
  small.set_opt_coord_count(5000);
  small.set_sym_count(-4);
  std::ostringstream out;
  list_geometry(small, " ", ListingForm::dataset, out);
  EXPECT_EQ(out.str(), R"(  C     0.00000000 +0   0.00000000 +0   0.00000000 +0
 ??     0.00000000 +0   0.00000000 +0   0.00000000 +0

)");
  small.atomic_numbers[3] = -5;
  small.set_sym_count(9999);  // 9 relations fit: all alike (zeros), so one line of 9
  std::ostringstream again;
  list_geometry(small, " ", ListingForm::dataset, again);
  // Two atom rows and an empty line come first, so the symmetry line is at index 3: a head of two
  // zeros and nine dependent atoms.
  EXPECT_EQ(split_lines(again.str()).at(3), "   0  0    0    0    0    0    0    0    0    0    0");
  EXPECT_EQ(split_lines(again.str()).at(1).substr(0, 3), " ??");
}

}  // namespace
}  // namespace molsite
