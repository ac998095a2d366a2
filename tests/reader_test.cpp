// Tests of the geometry reader: what it stores for every form of atom line, where a geometry
// block ends, the outcomes of blocks that are no geometry, and the exact fault reports.
#include "dataset/reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "geometry/listing.hpp"

namespace molsite {
namespace {

// The angle columns of an atom line are in degrees, while bonded coordinates are stored in
// radians. Expected angles are therefore written as degrees times this factor: 120 becomes about
// 2.0944.
constexpr double to_radians = std::numbers::pi / 180.0;

// One reading of a geometry block from a string.
struct Reading {
  // Members are initialised in the order they are declared, and ws is built from the four above
  // it, so it must stay last. The tests look at these members after the call to see what the
  // reader did through ws.
  Geometry geometry;
  std::istringstream dataset;
  std::ostringstream listing;
  std::ostringstream errors;
  Workspace ws{geometry, dataset, listing, errors, " ", ""};

  // A small capacity lets a test fill the geometry store with few lines. The whole block goes into
  // the dataset stream, including any lines meant to be left over after the reading.
  explicit Reading(const std::string& block, const std::string& keywords = "",
                   int capacity = default_atom_capacity)
      : geometry(capacity), dataset(block) {
    // The keyword text gets a blank at both ends: "DRC MINI" becomes " DRC MINI ", and no keywords
    // at all become two blanks.
    ws.keywords = " " + keywords + " ";
  }

  ReadOutcome read() { return read_all().outcome; }
  GeometryRead read_all() { return READMO(ws); }

  // What the data set still holds after the reader stopped.
  std::string rest() {
    // With '\0' as the delimiter, line feeds do not stop getline, so one call takes everything up
    // to the end of the stream. The call uses the text up, so a second one returns an empty
    // string. A stream already at its end gives an empty string too.
    std::string text;
    std::getline(dataset, text, '\0');
    return text;
  }

  // The geometry listing that ends a fault report, made from the geometry as it stands now.
  std::string geometry_listing() {
    // It must be called after the reading, with the same keywords the reader had. Comparing a
    // report with it shows that the report ends with the listing of the final geometry; it does
    // not check the layout of that listing, which comes from the same list_geometry.
    std::ostringstream out;
    list_geometry(geometry, ws.keywords, ListingForm::dataset, out);
    return out.str();
  }
};

// The lines of a text; a text ending with a line feed ends with an empty line.
std::vector<std::string> lines_of(const std::string& text) {
  // Comparing vectors of lines instead of whole texts makes a failed check point at the line that
  // differs. "a\nb\n" gives "a", "b" and "", so a missing final line feed is noticed, and an empty
  // text gives one empty line.
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    // The search resumes behind the line feed just found; without the + 1 the same one would be
    // found again and the loop would not end.
    from = at + 1;
  }
  // After a final line feed, from equals text.size(). substr accepts that position and returns an
  // empty string.
  lines.push_back(text.substr(from));
  return lines;
}

// The label tests count on exact lengths: "abc" 13 times is 39 characters, one above the limit of
// 38, and "ab" 13 times is 26. A count of zero gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k)
    out += text;
  return out;
}

// Three Cartesian carbon atoms in the symbol-x-y-z form: the frame for the atoms under test.
const std::string frame = "C 0.0 0.0 0.0\nC 1.5 0.0 0.0\nC 2.0 1.4 0.0\n";

// The frame atoms in the data listing of the fault reports.
const std::string frame_data = R"(   C      0.00000   1     0.00000   1     0.00000   1   0  0  0 
   C      1.50000   1     0.00000   1     0.00000   1   0  0  0 
   C      2.00000   1     1.40000   1     0.00000   1   0  0  0 
)";

// The line feed belongs to the heading, so a geometry listing can be appended directly to form the
// full expected report.
const std::string geometry_faulty = " GEOMETRY IS FAULTY.  GEOMETRY READ IN IS\n";

// One row of the table below: a block, the keywords it is read under, and the expected state of
// its last atom. Atoms count from 1, so the field atom is both the expected atom count and the
// index into the per-atom arrays.
struct AtomCase {
  const char* what;
  std::string keywords;
  std::string block;  // the atom under test is on the last line
  int atom;           // its number
  int atomic_number;
  // A plain symbol is expected to leave 0 here, while an isotope such as C13 or D leaves its own
  // mass.
  double mass;                   // -1: a dummy atom, which takes no mass entry
  std::array<double, 3> values;  // angles in radians
  std::array<int, 3> flags;
  std::array<int, 3> connectivity;  // NA, NB, NC
  std::string label;                // without its padding
};

// Rows that need tracing: in the quoted row, field 2 holds letters only and reads on to the next
// number, so value 1 is 1.0, and the following fields 1.0, 1, 2.0, 1, 3.0 become flag 1, value 2,
// flag 2, value 3 and flag 3. In the 241-character row, "C" and 236 blanks fill 237 columns, which
// leaves four characters of 1.256789: 1.25. In the row cut to 120, 9 characters and 115 blanks put
// the 5.0 at column 125, so it is lost.
TEST(ReadAtomLine, StoresElementMassValuesFlagsConnectivityAndLabel) {
  // Whether an angle is converted depends on the connectivity. With "3 2 1" in fields 8 to 10, 120
  // is stored in radians; with "3.0" in field 8 the atom counts as Cartesian and 120 stays 120.
  // The rows using r120 and r1095 are thus those where the reader took the atom as bonded.
  const double r120 = 120 * to_radians;
  // The shorthand rows rely on atom 3 having no dihedral. In "H 0.96 1 120 1 2 1" the last two
  // fields are taken as NA = 2 and NB = 1, and value 3 and flag 3 become 0.
  const double r1095 = 109.5 * to_radians;
  // clang-format off
  const AtomCase cases[] = {
      {"full form", "", frame + "C 1.5 1 109.5 0 120 1 3 2 1",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 2, 1}, ""},
      {"short form is Cartesian", "", frame + "O 1.0 0 2.0 1 -3.0",
       4, 8, 0, {1, 2, -3}, {0, 1, 0}, {0, 0, 0}, ""},
      {"symbol-x-y-z", "", frame + "n 1.0 2.0 3.0",
       4, 7, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"x-y-z-symbol", "", frame + "0.0 0.0 1.1 H",
       4, 1, 0, {0, 0, 1.1}, {1, 1, 1}, {0, 0, 0}, ""},
      {"x-y-z-symbol, two letters", "", frame + "1 2 3.5 CL",
       4, 17, 0, {1, 2, 3.5}, {1, 1, 1}, {0, 0, 0}, ""},
      {"atomic number", "", frame + "6 1.0 1 2.0 1 3.0 1",
       4, 6, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"0.6 is hydrogen", "", frame + "0.6 1.0 1 2.0 1 3.0 1",
       4, 1, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"H2", "", frame + "H2 1.0 1 2.0 1 3.0 1",
       4, 1, 2.0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"C13", "", frame + "C13 1.0 1 2.0 1 3.0 1",
       4, 6, 13.0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"Cl37", "", frame + "Cl37 1.0 1 2.0 1 3.0 1",
       4, 17, 37.0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      // A plain symbol has no mass of its own, whatever the atoms before it had.
      {"plain symbol after isotopes", "", "C13 0 0 0\nBr81 1.5 0 0\nCl 1.0 1 2.0 1 3.0 1",
       3, 17, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"D", "", frame + "D 1.0 1 2.0 1 3.0 1",
       4, 1, 2.014, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"T", "", frame + "t 1.0 1 2.0 1 3.0 1",
       4, 1, 3.016, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"X", "", frame + "X 1.0 1 2.0 1 3.0 1",
       4, 99, -1, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"X1", "", frame + "X1 1.0 1 2.0 1 3.0 1",
       4, 99, -1, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"XA", "", frame + "XA 1.0 1 2.0 1 3.0 1",
       4, 99, -1, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"+3", "", frame + "+3 1.0 1 2.0 1 3.0 1",
       4, 100, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"+T", "", frame + "+T 1.0 1 2.0 1 3.0 1",
       4, 100, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"-3", "", frame + "-3 1.0 1 2.0 1 3.0 1",
       4, 101, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"-T", "", frame + "-T 1.0 1 2.0 1 3.0 1",
       4, 101, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"-", "", frame + "- 1.0 1 2.0 1 3.0 1",
       4, 106, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"-X", "", frame + "-X 1.0 1 2.0 1 3.0 1",
       4, 106, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"--", "", frame + "-- 1.0 1 2.0 1 3.0 1",
       4, 105, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"+", "", frame + "+ 1.0 1 2.0 1 3.0 1",
       4, 104, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"++", "", frame + "++ 1.0 1 2.0 1 3.0 1",
       4, 103, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"Tv", "", frame + "Tv 5.0 0 0.0 0 0.0 0",
       4, 107, 0, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, ""},
      {"glued minus splits", "", frame + "C 1.0-5.0 1",
       4, 6, 0, {1, -5, 1}, {1, 1, 1}, {0, 0, 0}, ""},
      {"exponent sign does not split", "", frame + "C 1.0E-5 1",
       4, 6, 0, {1e-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, ""},
      // A "-" glued to a field's "-" is a field of its own: fields "1.0", "-", "-5.0" and "1".
      {"glued double minus", "", frame + "C 1.0--5.0 1",
       4, 6, 0, {1, -5, 0}, {-5, 1, 0}, {0, 0, 0}, ""},
      {"long values with exponents of both letters", "", frame + "C 0.000012345678D+3 1 -1234.5E-3 0 1.5d-2 1",
       4, 6, 0, {0.012345678, -1.2345, 0.015}, {1, 0, 1}, {0, 0, 0}, ""},
      {"commas and tabs separate", "", frame + "C,1.5,1\t109.5,0,120,1,3,2,1",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 2, 1}, ""},
      {"real number in field 8 is no connectivity", "", frame + "C 1.5 1 109.5 0 120 1 3.0 2 1",
       4, 6, 0, {1.5, 109.5, 120}, {1, 0, 1}, {0, 0, 0}, ""},
      {"a letter in a flag field takes the next number", "", "C 1.0 A 2.0 0 3.0 0",
       1, 6, 0, {1, 2, 3}, {2, 0, 0}, {0, 0, 0}, ""},
      {"atom 1 is Cartesian whatever field 8 says", "", "C 1.0 1 2.0 1 3.0 1 2 3 4",
       1, 6, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"label at the front", "", frame + "C(CA 1) 1.5 1 109.5 0 120 1 3 2 1",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 2, 1}, "CA 1"},
      {"label in the middle", "", frame + "C 1.5 1 109.5 (Ring a)0 120 1 3 2 1",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 2, 1}, "Ring a"},
      {"label cut to 27 characters", "", frame + "C(abcdefghijklmnopqrstuvwxyz0123) 1 1 2 1 3 1",
       4, 6, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, "abcdefghijklmnopqrstuvwxyz0"},
      // With the line's end moved, fields after the eighth are found again between blanks.
      {"label at the end", "", frame + "C 1.5 1 109.5 0 120 1 3-2 1 2 (x)",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 1, 2}, "x"},
      {"trailing comma", "", frame + "C 1.5 1 109.5 0 120 1 3-2 1 2,",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 1, 2}, ""},
      // Lines shorter than sixteen characters are looked at one character at a time.
      {"short line with a label and commas", "", frame + "H(a) 1,0,2,0,3",
       4, 1, 0, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}, "a"},
      {"a line with an equals sign is upper-cased too", "", frame + "c 1.0 1 2.0 1 3.0 1 x=Ab",
       4, 6, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"the label closes at the first ) after the (", "", frame + "C 1.0 1 2.0 1 3.0 1 ) (lab)",
       4, 6, 0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, "lab"},
      {"quoted field keeps its blanks", "", frame + "C \"A B C D\" 1.0 1 2.0 1 3.0",
       4, 6, 0, {1, 1, 1}, {1, 2, 3}, {0, 0, 0}, ""},
      // An unclosed quote takes the 40 characters after it ("9 " twenty times): field 3 is the 1
      // that follows them.
      {"unclosed quote stops after 40 characters", "", frame + "C \"" + repeated("9 ", 20) + "1 2.0 1 3.0 1",
       4, 6, 0, {9, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      {"record line without element symbol takes the previous element", "", frame + "SOURCE5 1.0 1 2.0 1 3.0 1",
       4, 6, 5.0, {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, ""},
      // A label above 38 characters on a record line: the previous line's element, mass and field
      // starts (1, 3, 7, 11: symbol-x-y-z) are used on the line as it is.
      {"long label on a record line", "", frame + "ATOM(" + repeated("abc", 13) + ") 1.0 1 2.0 1 3.0 1",
       4, 6, 0, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, repeated("abc", 9)},
      // Fields far along a long line.
      {"fields beyond the 64th and the 128th character", "",
       frame + "C" + std::string(70, ' ') + "1.5 1 109.5" + std::string(60, ' ') + "0 120 1 3 2 1",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 2, 1}, ""},
      {"241-character cut", "", frame + "C" + std::string(236, ' ') + "1.256789 1 2 3",
       4, 6, 0, {1.25, 0, 0}, {0, 0, 0}, {0, 0, 0}, ""},
      {"labelled line cut to 120", "", frame + "C(ab) 1.0" + std::string(115, ' ') + "5.0",
       4, 6, 0, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, "ab"},
      {"third atom shorthand 2 1", "", "C 0 0 0\nC 1.5 0 0\nH 0.96 1 120 1 2 1",
       3, 1, 0, {0.96, r120, 0}, {1, 1, 0}, {2, 1, 0}, ""},
      {"third atom shorthand 1 2", "", "C 0 0 0\nC 1.5 0 0\nH 0.96 1 120 1 0.0 2",
       3, 1, 0, {0.96, r120, 0}, {1, 1, 0}, {1, 2, 0}, ""},
      {"shorthand after read connectivity", "", "C 0 0 0\nC 1.5 0 0\nH 0.96 1 120 1 2 1 2 1 0",
       3, 1, 0, {0.96, r120, 0}, {1, 1, 0}, {2, 1, 0}, ""},
      {"KEVRO atom 2", "KEVRO", "C 0 0 0\nH 0.96 1 90.0 1 45.0 1",
       2, 1, 0, {0.96, 90, 45}, {1, 1, 1}, {1, 0, 0}, ""},
      {"KEVRO atom 3 without connectivity", "KEVRO", "C 0 0 0\nH 0.96 1 90 1\nH 0.96 1 120 1 30 1",
       3, 1, 0, {0.96, r120, 0}, {1, 1, 0}, {2, 1, 0}, ""},
      {"KEVRO atom 3 with connectivity", "KEVRO", "C 0 0 0\nC 1.5 0 0\nH 0.96 1 120 1 0 0 1 2",
       3, 1, 0, {0.96, r120, 0}, {1, 1, 0}, {1, 2, 0}, ""},
      {"letter flags", "IRC", frame + "C 1.5 T 109.5 F 120 T 3 2 1",
       4, 6, 0, {1.5, r1095, r120}, {1, 0, 1}, {3, 2, 1}, ""},
      {"letter flags off with FORCETS", "IRC FORCETS", "C 1.0 T 2.0 F 3.0 0",
       1, 6, 0, {1, 2, 3}, {2, 3, 0}, {0, 0, 0}, ""},
  };
  // clang-format on
  for (const AtomCase& c : cases) {
    // The row's name is added to any failure message inside the loop body, since the checks
    // themselves are the same for all rows.
    SCOPED_TRACE(c.what);
    Reading r(c.block, c.keywords);
    r.read();
    const Geometry& g = r.geometry;
    // The count is asserted, not just expected, because the lines below index the arrays with it.
    // A failure here leaves the whole test, so the rows after it are not run.
    ASSERT_EQ(g.atom_count(), c.atom);
    const int i = c.atom;
    EXPECT_EQ(g.atomic_numbers[i], c.atomic_number);
    // Masses are stored per real atom, with dummy atoms (99) skipped, so the mass index can differ
    // from the atom number. This counts the real atoms before the one under test.
    int real_before = 0;
    for (int k = 1; k < c.atom; ++k)
      real_before += g.atomic_numbers[k] != 99;
    if (c.mass < 0) {
      // A dummy atom must leave the real count as it was: after the three frame atoms, "X" makes
      // atom 4 but the count stays 3.
      EXPECT_EQ(g.real_atom_count(), real_before);
    } else {
      // The new atom's mass is the last entry. After the frame, C13 is real atom 4 and its 13.0 is
      // expected in atom_masses[4].
      ASSERT_EQ(g.real_atom_count(), real_before + 1);
      EXPECT_DOUBLE_EQ(g.atom_masses[g.real_atom_count()], c.mass);
    }
    for (std::size_t j = 0; j < 3; ++j) {
      // The tolerance covers rounding in the conversion to radians and in reading decimal numbers;
      // flags and connectivity are integers and must match exactly.
      EXPECT_NEAR(g.input_coords[i][j], c.values[j], 1e-12) << "value " << j + 1;
      EXPECT_EQ(g.opt_flags[i][j], c.flags[j]) << "flag " << j + 1;
    }
    EXPECT_EQ(g.NA[i], c.connectivity[0]);
    EXPECT_EQ(g.NB[i], c.connectivity[1]);
    EXPECT_EQ(g.NC[i], c.connectivity[2]);
    // Labels are stored at a fixed width of 27, so "CA 1" is expected with 23 blanks behind it and
    // a missing label as 27 blanks.
    EXPECT_EQ(g.atom_labels[i].view(), padded(c.label, 27));
  }
}

// The line that ends a block is consumed with it, so the data set must continue with the line
// after. Atomic numbers are rounded: 0.4 becomes 0 and ends the block, where 0.6 in the test above
// is hydrogen.
TEST(ReadBlock, EndsAtBlankLineEndOfFileAndAtomicNumberZero) {
  struct Case {
    const char* what;
    std::string block;
    int atom_count;
    std::string rest;  // what the data set still holds afterwards
  } cases[] = {
      {"blank line", frame + "\nC 5 5 5\n", 3, "C 5 5 5\n"},
      {"line of blanks", frame + "    \nC 5 5 5\n", 3, "C 5 5 5\n"},
      {"blank line ended by CR LF", "C 0 0 0\r\n\r\nC 5 5 5\n", 1, "C 5 5 5\n"},
      {"end of file", frame, 3, ""},
      {"last line without line feed", "C 0 0 0\nC 1 1 1", 2, ""},
      {"0", frame + "0\nC 5 5 5\n", 3, "C 5 5 5\n"},
      {"00", frame + "00\nC 5 5 5\n", 3, "C 5 5 5\n"},
      {"0.4", frame + "0.4 1.0 1 2.0 1 3.0 1\nC 5 5 5\n", 3, "C 5 5 5\n"},
      {"0 with a label", frame + "0(end)\nC 5 5 5\n", 3, "C 5 5 5\n"},
      // The E makes this the symbol-x-y-z form, and 1.0E-3 is atomic number 0.
      {"1.0E-3 0.0 0.0 H", frame + "1.0E-3 0.0 0.0 H\nC 5 5 5\n", 3, "C 5 5 5\n"},
      {"empty block", "\nC 5 5 5\n", 0, "C 5 5 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r(c.block);
    r.read();
    EXPECT_EQ(r.geometry.atom_count(), c.atom_count);
    // rest() uses up the stream, so it is called once, after the reading.
    EXPECT_EQ(r.rest(), c.rest);
    // These are all regular ends of a block, even the empty one, so nothing may be reported.
    EXPECT_EQ(r.listing.str(), "");
  }
}

// Two workspaces share one geometry, so whatever the first block leaves behind would show in the
// second. The first has three atoms, one of them a dummy, and a label of three characters.
TEST(ReadBlock, StartsFromEmptyCountsOnEveryCall) {
  Geometry geometry;
  std::istringstream first("C(abc) 0 0 0\nD 1 1 1 \nX 2 2 2\n");
  std::istringstream second("H 0 0 0\n");
  std::ostringstream listing, errors;
  Workspace ws1{geometry, first, listing, errors, " ", ""};
  READMO(ws1);
  EXPECT_EQ(geometry.atom_count(), 3);
  EXPECT_EQ(geometry.real_atom_count(), 2);
  EXPECT_EQ(geometry.label_length, 3);
  Workspace ws2{geometry, second, listing, errors, " ", ""};
  READMO(ws2);
  EXPECT_EQ(geometry.atom_count(), 1);
  EXPECT_EQ(geometry.real_atom_count(), 1);
  EXPECT_EQ(geometry.label_length, 0);
  // The first block labelled atom 1 "abc". The second has no label there, so the old text must
  // have been overwritten with blanks and not just hidden by a label length of 0.
  EXPECT_EQ(geometry.atom_labels[1].view(), std::string(27, ' '));
}

// The two halves mark the boundary: a store filled exactly to its default capacity is no fault,
// one atom more is.
TEST(ReadBlock, ReadsAThousandAtomsAndRefusesTheNext) {
  std::string block;
  for (int k = 1; k <= 1000; ++k)
    block += "C " + std::to_string(1.5 * k) + " 0.0 0.0\n";
  {
    // The added line feed makes a blank line, so the block ends regularly right after the last
    // atom that fits.
    Reading r(block + "\n");
    r.read();
    EXPECT_EQ(r.geometry.atom_count(), 1000);
    EXPECT_EQ(r.geometry.real_atom_count(), 1000);
    // Atom k lies at x = 1.5 k, so 1500 in the last entry shows that the thousandth line went to
    // the thousandth place.
    EXPECT_DOUBLE_EQ(r.geometry.input_coords[1000][0], 1500.0);
    EXPECT_EQ(r.listing.str(), "");
  }
  // The 1001st line is read before it is refused: it is gone from the data set and not stored,
  // while the thousand atoms before it are kept and the line after it is still unread.
  Reading r(block + "H 0 0 0\nH 1 1 1\n");
  r.read();
  EXPECT_EQ(r.geometry.atom_count(), 1000);
  // The raw string begins directly behind its opening parenthesis, so the line feed there and the
  // empty line after it are two expected empty lines.
  EXPECT_EQ(lines_of(r.listing.str()), lines_of(R"(

           Maximum number of atoms exceeded
           Maximum allowed:  1000
)"));
  EXPECT_EQ(r.rest(), "H 1 1 1\n");
}

TEST(ReadBlock, WritesTheTurningPointNoteOnceUnderLetterFlags) {
  const std::string block = "C 1.0 T 2.0 T 3.0 T\nC 1.5 T 2.0 F 3.0 T\nC 4.0 F 2 T 3 T\n";
  Reading r(block, "DRC");
  r.read();
  EXPECT_EQ(r.geometry.atom_count(), 3);
  // All three lines carry a T, yet the exact comparison allows the note just once.
  EXPECT_EQ(r.listing.str(), " IN DRC MONITOR POTENTIAL ENERGY TURNING POINTS\n");
  // The flags of "C 4.0 F 2 T 3 T": F is stored as 0 and T as 1.
  EXPECT_EQ(r.geometry.opt_flags[3], (std::array<int, 3>{0, 1, 1}));

  // With MINI the letters are no flags: a letter in a flag field of atom 2 on makes the block
  // faulty, as its values are not whole numbers.
  Reading mini(block, "DRC MINI");
  mini.read();
  // The reading stops at the second line, and that atom is counted, so it also appears in the
  // listing.
  EXPECT_EQ(mini.geometry.atom_count(), 2);
  EXPECT_EQ(lines_of(mini.listing.str()), lines_of(geometry_faulty + mini.geometry_listing()));
}

// A letter in a flag field is acted on from atom 2 on, which is why the rejected blocks lose two
// lines and keep the third. The decision goes in order: a record word such as ATOM or HETATM gives
// record_file, whole-number values give not_a_geometry, anything else is a faulty geometry.
TEST(ReadBlock, FlagLettersEndTheReadingAsRecordFileNoGeometryOrFault) {
  const std::string pdb =
      "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N\n"
      "ATOM      2  CA  ALA A   1      11.639   6.071  -5.147  1.00  0.00           C\n"
      "ATOM      3  C   ALA A   1      13.140   6.175  -5.200  1.00  0.00           C\n";
  struct Case {
    const char* what;
    std::string block;
    ReadOutcome outcome;
    int atom_count;
    std::string rest;
  } cases[] = {
      {"record file", pdb, ReadOutcome::record_file, 0,
       "ATOM      3  C   ALA A   1      13.140   6.175  -5.200  1.00  0.00           C\n"},
      {"record word beats values", "HETATM 1.5 a 2 b 3\nHETATM 1.5 a 2 b 3\n", ReadOutcome::record_file, 0,
       ""},
      {"whole numbers", "C 1 A 2 B 3 C\nC 1 A 2 B 3 C\nC 9 9 9\n", ReadOutcome::not_a_geometry, 0,
       "C 9 9 9\n"},
      {"letters on atom 1 only", "C 1 A 2 B 3 C\nC 1.5 1 2 0 3 0\n", ReadOutcome::geometry, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r(c.block);
    EXPECT_EQ(r.read(), c.outcome);
    EXPECT_EQ(r.geometry.atom_count(), c.atom_count);
    // Both rejecting outcomes must clear the real atom count as well as the atom count, so that no
    // half-read atoms remain.
    if (c.outcome != ReadOutcome::geometry) {
      EXPECT_EQ(r.geometry.real_atom_count(), 0);
    }
    EXPECT_EQ(r.rest(), c.rest);
    EXPECT_EQ(r.listing.str(), "");
  }

  // A geometry whose flag fields begin with letters but whose values are not whole numbers is
  // faulty; the listing shows every atom read, the current line's included.
  Reading r("C 1 A 2 B 3 C\nC 1.5 A 2 B 3 C\nC 9 9 9\n");
  // The outcome alone does not tell this block from a good one. The fault shows in the first mass,
  // set to -1.0, and in the report.
  EXPECT_EQ(r.read(), ReadOutcome::geometry);
  EXPECT_EQ(r.geometry.atom_count(), 2);
  EXPECT_EQ(r.geometry.atom_masses[1], -1.0);
  EXPECT_EQ(lines_of(r.listing.str()), lines_of(geometry_faulty + r.geometry_listing()));
  EXPECT_EQ(r.rest(), "C 9 9 9\n");
}

TEST(ReadBlock, RecordLinesKeepThePreviousElement) {
  // The first line of a block has no previous element: 0 (seen where a store of room for one
  // atom stops the reading at the second line, with the first atom kept).
  Reading first("KEYWDS 1.0 1 2.0 1 3.0 1\nC 1.5 1 2 1 3 1\n", "", 1);
  EXPECT_EQ(first.read(), ReadOutcome::geometry);
  // Asserted because the next line reads the entry of atom 1.
  ASSERT_EQ(first.geometry.atom_count(), 1);
  EXPECT_EQ(first.geometry.atomic_numbers[1], 0);

  // A long label on a record line is no fault, and later record lines go on in the same way.
  std::string long_label = "ATOM(" + repeated("abc", 13) + ") 1.0 1 2.0 1 3.0 1\n";
  Reading r(frame + long_label + long_label);
  r.read();
  EXPECT_EQ(r.listing.str(), "");
  EXPECT_EQ(r.geometry.atom_count(), 5);
  // The recorded length is that of the label as written, 39, although the stored text is cut to 27
  // characters.
  EXPECT_EQ(r.geometry.label_length, 39);
  // The element passes along the chain: atom 3 is carbon, the record line of atom 4 takes 6 from
  // it, and atom 5 takes it from atom 4.
  EXPECT_EQ(r.geometry.atomic_numbers[5], 6);
}

TEST(ReadFaults, UnclosedParenthesis) {
  struct Case {
    const char* what;
    std::string block;
    int atom_count;
    std::string report;
  } cases[] = {
      {"first atom", "C(abc 1.0\nC 1 1 1\n", 0,
       R"( Atom    1 has an opening parenthesis but no closing parenthesis
 Line :'C(abc 1.0'

 GEOMETRY IS FAULTY.  GEOMETRY READ IN IS
)"},
      {"label opened at the end of a long line", "C 1.0 1 2.0 1 3.0 1 (abc\nC 1 1 1\n", 0,
       R"( Atom    1 has an opening parenthesis but no closing parenthesis
 Line :'C 1.0 1 2.0 1 3.0 1 (abc'

 GEOMETRY IS FAULTY.  GEOMETRY READ IN IS
)"},
      {"a ) before the ( closes nothing", frame + "c 1.0 ) (x 2.0,,\nC 1 1 1\n", 3,
       R"( Atom    4 has an opening parenthesis but no closing parenthesis
 Line :'c 1.0 ) (x 2.0'

 GEOMETRY IS FAULTY.  GEOMETRY READ IN IS
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r(c.block);
    r.read();
    EXPECT_EQ(r.geometry.atom_count(), c.atom_count);
    // The first mass carries the fault mark, which is checked here only if a real atom was stored;
    // two of the rows fail on their first line.
    if (r.geometry.real_atom_count() >= 1) {
      EXPECT_EQ(r.geometry.atom_masses[1], -1.0);
    }
    EXPECT_EQ(lines_of(r.listing.str()), lines_of(c.report + r.geometry_listing()));
    EXPECT_EQ(r.rest(), "C 1 1 1\n");
  }
}

TEST(ReadFaults, LabelAboveThirtyEightCharacters) {
  // In the reports below, the raw strings around the label look odd: )" closes the first one, so
  // the text before the label ends in "C(", and the next raw string opens with the closing
  // parenthesis of the label. The ruler starts above the label's first character. For the first
  // row, Line :" and C( take 9 columns, so 9 blanks come before the digits; for the second, "C 1.0
  // 1 (" makes it 16.
  const std::string label = repeated("abc", 13);  // 39 characters
  struct Case {
    const char* what;
    std::string line;
    std::string report;
  } cases[] = {
      {"label at the front", "C(" + label + ") 1.0 1", R"( Atom labels must not exceed 38 characters
                  1         2         3         4
         1234567890123456789012345678901234567890
Line :"C()" + label + R"() 1.0 1"

 GEOMETRY IS FAULTY.  GEOMETRY READ IN IS
)"},
      {"label further right", "C 1.0 1 (" + label + "x) 2.0", R"( Atom labels must not exceed 38 characters
                         1         2         3         4
                1234567890123456789012345678901234567890
Line :"C 1.0 1 ()" + label + R"(x) 2.0"

 GEOMETRY IS FAULTY.  GEOMETRY READ IN IS
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r(frame + c.line + "\nC 1 1 1\n");
    r.read();
    EXPECT_EQ(r.geometry.atom_count(), 3);
    // The atoms read before the fault are kept, and the first mass is set to -1.0 to mark the
    // geometry as faulty.
    EXPECT_EQ(r.geometry.atom_masses[1], -1.0);
    EXPECT_EQ(lines_of(r.listing.str()), lines_of(c.report + r.geometry_listing()));
    EXPECT_EQ(r.rest(), "C 1 1 1\n");
  }
}

TEST(ReadFaults, LabelLengthInconsistentWithTwentySevenEndsTheRun) {
  const std::string l26 = repeated("ab", 13);
  const std::string l27 = l26 + "c";
  const std::string l28 = l27 + "d";
  const std::string frame27 = "C(" + l27 + ") 0 0 0\nC(" + l27 + ") 1.5 0 0\nC(" + l27 + ") 2.0 1.4 0\n";
  {
    Reading r(frame27 + "C(" + l26 + ") 1.0 2.0 3.0\nC 1 1 1\n");
    EXPECT_TRUE(r.read_all().ends_run);
    EXPECT_EQ(lines_of(r.listing.str()), lines_of(R"(

          Atom label length of 27 detected, but atom  4 has a label of 26 characters.

Faulty line = 'C()" + l26 + R"() 1.0 2.0 3.0'

          If this is intended, add keyword "GEO-OK"
)"));
    EXPECT_EQ(r.errors.str(), "");
  }
  struct Case {
    const char* what;
    std::string keywords;
    std::string block;
    bool ends_run;
  } cases[] = {
      {"all 27", "", frame27 + "C(" + l27 + ") 1 2 3\n", false},
      {"28 after 27 is this fault", "", "C(" + l27 + ") 0 0 0\nC(" + l28 + ") 1 2 3\n", true},
      {"GEO-OK", "GEO-OK", frame27 + "C(" + l26 + ") 1 2 3\n", false},
      {"lines without label are exempt", "", frame27 + "C 1 2 3\n", false},
      {"after a longer label first", "", "C(" + l28 + ") 0 0 0\nC(" + l27 + ") 1 2 3\nC(" + l26 + ") 2 2 3\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r(c.block, c.keywords);
    EXPECT_EQ(r.read_all().ends_run, c.ends_run);
    if (!c.ends_run) {
      EXPECT_EQ(r.listing.str(), "");
    }
  }
}

// The data listing shows bonded angles in degrees again: stored in radians, 109.5 must come out as
// 109.50000. A number too wide for its 10 columns is printed as stars, since 123456.00000 needs
// 12, and -0.000001 rounds to zero but keeps its sign.
TEST(ReadFaults, IllegalAtomicNumberListsTheDataRead) {
  const std::string atoms = frame + "C 1.5 1 109.5 0 120 1 3 2 1\nC 123456.0 0 -0.000001 0 0 0\n";
  const std::string data = frame_data + R"(   C      1.50000   1   109.50000   0   120.00000   1   3  2  1 
   C   **********   0    -0.00000   0     0.00000   0   0  0  0 
)";
  // 108 is just above the translation vector's 107, the highest number expected in the atom table.
  // 1e12 does not fit a 32-bit integer and must give the same report.
  for (const char* element : {"108", "1e12"}) {
    SCOPED_TRACE(element);
    Reading r(atoms + element + " 1.0 0 0\nC 1 1 1\n");
    r.read();
    // The atoms are listed and then dropped, so the count is 0 afterwards. That is why the
    // expected data is literal text here: a listing made from the geometry now would not show
    // them.
    EXPECT_EQ(r.geometry.atom_count(), 0);
    EXPECT_EQ(lines_of(r.listing.str()),
              lines_of("  ILLEGAL ATOMIC NUMBER\n DATA CURRENTLY READ IN ARE: \n\n" + data));
    EXPECT_EQ(r.rest(), "C 1 1 1\n");
  }
}

// The code in the report is two characters wide, so Q appears as "Q ". The faulty line is shown as
// the reader has changed it: upper-cased, with the label removed and commas turned into blanks. A
// line of separators alone is not blank and ends up here with an empty code.
TEST(ReadFaults, UnrecognizedElement) {
  struct Case {
    const char* what;
    std::string block;
    std::string code;
    std::string line;
    std::string data;
  } cases[] = {
      {"symbol first", frame + "Q 1.0 0 0", "Q ", "Q 1.0 0 0", frame_data},
      {"upper-cased, label removed", frame + "q(lab) 1.0,0,0", "Q ", "Q 1.0 0 0", frame_data},
      {"symbol last", frame + "0.0 0.0 1.0 Q", "Q ", "0.0 0.0 1.0 Q", frame_data},
      {"commas only", ",,,,", "  ", "", ""},
      {"tabs only", "\t\t", "  ", "", ""},
      {"a * line is an atom line here", frame + "* comment", "* ", "* COMMENT", frame_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The line feed is added here because the blocks end with the faulty line itself; the carbon
    // line behind it must remain unread.
    Reading r(c.block + "\nC 1 1 1\n");
    r.read();
    EXPECT_EQ(r.geometry.atom_count(), 0);
    EXPECT_EQ(lines_of(r.listing.str()),
              lines_of("  UNRECOGNIZED ELEMENT NAME: (" + c.code + ")\n\n  Faulty line: \"" + c.line +
                       "\"\n\n DATA CURRENTLY READ IN ARE: \n\n" + c.data));
    EXPECT_EQ(r.rest(), "C 1 1 1\n");
  }

  // A line of " *", 20 blanks and "*" ends the reading silently and keeps the atoms.
  Reading r(frame + " *                    *   \nC 1 1 1\n");
  r.read();
  EXPECT_EQ(r.geometry.atom_count(), 3);
  EXPECT_EQ(r.listing.str(), "");
  EXPECT_EQ(r.rest(), "C 1 1 1\n");
}

// A data set whose device fails once its text has been read.
class FailingBuffer : public std::streambuf {
 public:
  // The get area points into text_, a member, so the characters live as long as the buffer does.
  // setg takes the start, the next character to read and the end, and must run after text_ has
  // been built.
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // The stream asks for more once the get area is used up. std::istream catches the exception and,
  // with its default exception mask, only sets badbit, so the reader sees a bad stream and not an
  // exception.
  int_type underflow() override { throw std::runtime_error("device error"); }

 private:
  std::string text_;
};

TEST(ReadFaults, ReadFaultListsTheDataRead) {
  // The last line has no line feed, so the device fails in the middle of it. The partial "C 1.0"
  // must not become an atom: the listing shows the three frame atoms alone.
  FailingBuffer buffer(frame + "C 1.0");
  std::istream dataset(&buffer);
  Geometry geometry;
  std::ostringstream listing, errors;
  Workspace ws{geometry, dataset, listing, errors, " ", ""};
  READMO(ws);
  EXPECT_EQ(geometry.atom_count(), 0);
  EXPECT_EQ(lines_of(listing.str()), lines_of(" DATA CURRENTLY READ IN ARE: \n\n" + frame_data));
  // Comparing the whole sequence also rules out a second fault recorded beside the read fault.
  EXPECT_EQ(std::vector<GeometryFault>(ws.faults.faults().begin(), ws.faults.faults().end()),
            std::vector<GeometryFault>{GeometryFault::read_fault});
}

// No line, however long or malformed, may crash the reader, reach outside the store or hang it.
TEST(ReadBlock, SurvivesArbitraryLines) {
  const std::string pieces[] = {"(",  ")",   "\"",          "-",  "--",  "+3",    ",",     "\t",     " ",
                                "  ", "0",   "1",           "2",  "7.5", "1e999", "0e999", "D-",     "E-",
                                ".",  "X",   "T",           "H",  "C",   "ATOM",  "USER ", "SOURCE", "*",
                                "\r", "108", "99999999999", "-1", "abc", "Tv",    "CL37"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int block = 0; block < 3000; ++block) {
    std::string text;
    int lines = 1 + static_cast<int>(random() % 12);
    for (int l = 0; l < lines; ++l) {
      int length = static_cast<int>(random() % (block % 50 == 0 ? 3000 : 40));
      for (int k = 0; k < length; ++k) {
        if (random() % 20 == 0)
          text.push_back(static_cast<char>(byte(random)));
        else
          text += pieces[random() % std::size(pieces)];
      }
      text.push_back('\n');
    }
    const char* keywords[] = {"", "KEVRO", "IRC", "GEO-OK"};
    Reading r(text, keywords[block % 4], 1 + block % 7);
    r.read();
    const Geometry& g = r.geometry;
    ASSERT_GE(g.atom_count(), 0);
    ASSERT_LE(g.atom_count(), g.atom_capacity());
  }
}

}  // namespace
}  // namespace molsite
