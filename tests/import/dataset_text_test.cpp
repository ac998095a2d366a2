#include "import/dataset_text.hpp"

#include "geometry/formula.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace molsite {
namespace {

// The first line starts with "*" and gets a blank in front, as does the title, whose tab also
// becomes a blank. Isotopes 2 and 3 of hydrogen turn into D and T, carbon-13 into C13 and element
// 0 into X. Numbers wider than their column push the rest of the line along instead of losing
// digits.
TEST(DatasetText, WritesTheGeometryInTheLayoutMolsiteReads) {
  ImportedStructure structure;
  structure.atoms = {
      {8, 0, 0.0, 0.0, 0.117},
      {1, 2, 0.0, 0.757, -0.467},
      {1, 3, -0.0, -0.757, -0.467},
      {6, 13, 1e-12, -0.0, 2.0},  // a third value "2" would make atom 3's connectivity shorthand
      {0, 0, 1.5, 2.25, -3.125},
      {17, 0, 12345.678901, -0.000001, 1e-10},
      {6, 0, 1.0 / 3.0, -2.0 / 3.0, 1234.5678901234567},  // wider than the columns
  };
  // The stream is compared as a whole, so column widths and the blank line after the last atom are
  // pinned too.
  std::ostringstream out;
  write_dataset(out, structure, "*PM7 CHARGE=0", "* starred\ttitle", "from x.xyz (xyz: XYZ format)");
  EXPECT_EQ(out.str(), R"( *PM7 CHARGE=0
 * starred title
from x.xyz (xyz: XYZ format)
O                0.0  1             0.0  1           0.117  1
D                0.0  1           0.757  1          -0.467  1
T                0.0  1          -0.757  1          -0.467  1
C13              0.0  1             0.0  1             2.0  1
X                1.5  1            2.25  1          -3.125  1
Cl      12345.678901  1       -0.000001  1    0.0000000001  1
C     0.3333333333333333  1  -0.6666666666666666  1  1234.5678901234567  1

)");
}

TEST(DatasetText, TheTitleLineIsHtmlThatShowsTheTitleAsWritten) {
  struct Case {
    std::string title;
    std::string line;
  } cases[] = {
      {"Water", "Water"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"AT&T \"quoted\"", "AT&amp;T &quot;quoted&quot;"},
      {"*<b>", " *&lt;b&gt;"},
      {std::string(117, 'a') + "<", std::string(117, 'a')},  // no reference cut in two
      {std::string(116, 'a') + "<", std::string(116, 'a') + "&lt;"},
      {std::string(1, '*').append(200, 'a'), std::string(" *").append(118, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ImportedStructure structure;
    std::ostringstream out;
    write_dataset(out, structure, "", c.title, "from x.xyz");
    EXPECT_EQ(out.str(), std::string("\n").append(c.line).append("\nfrom x.xyz\n\n"));
  }
}

// Equality is exact, with no tolerance: 1.0 / 3.0 must be written with enough digits to give the
// same double again.
TEST(DatasetText, CoordinatesReadBackAsTheSameNumbers) {
  for (double value : {0.1, -1.5, 1.23456789, 0.7572, -0.0000004, 99999.99999, 1.0 / 3.0}) {
    std::string text = coordinate_text(value);
    SCOPED_TRACE(text);
    EXPECT_EQ(std::stod(text), value);
    EXPECT_NE(text.find('.'), std::string::npos);
  }
  // A whole number keeps its point, since a bare 3 could be taken for something other than a
  // coordinate.
  EXPECT_EQ(coordinate_text(3.0), "3.0");
  // The sign of zero is checked on the text, because -0.0 == 0.0 would hide it in a comparison of
  // numbers.
  EXPECT_EQ(coordinate_text(-0.0), "0.0");
  // 1e-11 is flushed to zero, while 1e-10 in the layout test above is still written out.
  EXPECT_EQ(coordinate_text(1e-11), "0.0");
}

// The limit of 340 bytes applies to the escaped text, and neither an entity nor a UTF-8 character
// is split: after 339 letters "&amp;" would end at 344 and is dropped whole, while a two-byte
// letter after 338 ends at exactly 340 and stays. The blank before "REF:" keeps the species from
// being read as a reference line.
TEST(DatasetText, SpeciesShowsTheTitleAsWrittenOnOneRecordLine) {
  struct Case {
    std::string title;
    std::string species;
  } cases[] = {
      {"Water", "Water"},
      {"A -> B", "A -&gt; B"},
      {"x < y & \"z\"", "x &lt; y &amp; &quot;z&quot;"},
      {"REF: not a reference", " REF: not a reference"},
      {"two\nlines\r", "two lines"},
      {std::string(400, 'a'), std::string(340, 'a')},
      {std::string(339, 'a') + "&", std::string(339, 'a')},
      {std::string(339, 'a') + "\xC3\xA9", std::string(339, 'a')},
      {std::string(338, 'a') + "\xC3\xA9", std::string(338, 'a') + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(species_text(c.title), c.species);
  }
}

TEST(DatasetText, StructuresMolsiteCannotShowAreNamed) {
  auto with = [](std::vector<ImportedAtom> atoms, int dimension = 3) {
    ImportedStructure structure;
    structure.atoms = std::move(atoms);
    structure.dimension = dimension;
    return structure;
  };
  ImportedAtom carbon{6, 0, 0.0, 0.0, 0.0};
  EXPECT_FALSE(unusable_structure(with({carbon})));
  EXPECT_FALSE(unusable_structure(with({carbon, {0, 0, 1.0, 0.0, 0.0}})));
  EXPECT_FALSE(unusable_structure(with(std::vector<ImportedAtom>(max_geometry_atoms, carbon))));
  EXPECT_FALSE(unusable_structure(with({{97, 0, -99999.99999, 0.0, 0.0}})));
  EXPECT_EQ(unusable_structure(with({})), "has no atoms");
  EXPECT_EQ(unusable_structure(with({{0, 0, 1.0, 0.0, 0.0}})), "has no atoms");
  EXPECT_FALSE(unusable_structure(with({carbon}, 0)));  // one atom needs no position
  EXPECT_EQ(unusable_structure(with({carbon, carbon}, 0)),
            "has no coordinates (a line notation such as SMILES gives none)");
  EXPECT_EQ(unusable_structure(with({carbon, {98, 0, 0.0, 0.0, 1.0}})),
            "atom 2 is element 98; molsite knows the elements up to 97 (Bk)");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double bad;
    const char* problem;
  } coordinates[] = {
      {nan, "atom 2 has a coordinate that is not a number (NaN)"},
      {-nan, "atom 2 has a coordinate that is not a number (NaN)"},
      {infinity, "atom 2 has an infinite coordinate"},
      {-infinity, "atom 2 has an infinite coordinate"},
      {100000.0, "atom 2 lies beyond 99999.99999 Angstrom, more than molsite's coordinate file holds"},
      {-1e300, "atom 2 lies beyond 99999.99999 Angstrom, more than molsite's coordinate file holds"},
  };
  for (const Case& c : coordinates) {
    SCOPED_TRACE(c.bad);
    EXPECT_EQ(unusable_structure(with({carbon, {6, 0, 0.0, 1.0, c.bad}})), c.problem);
  }
}

TEST(DatasetText, AFormulaTooLongForTheRecordIsCutSoThatItIsNotChecked) {
  std::string fits(120, 'C');
  EXPECT_EQ(list_formula(fits), fits);
  std::string formula;
  // Sixty groups of five characters make 300, well over the 120 that fit.
  for (int z = 1; z <= 60; ++z)
    formula.append(z % 2 == 0 ? "Cl" : "Br").append(std::to_string(100 + z));
  std::string line = list_formula(formula);
  EXPECT_EQ(line.size(), 120u);
  // The first 117 characters end right after the "Cl" of group 24, which would still read as a
  // formula with wrong counts; the three dots prevent that.
  EXPECT_EQ(line, formula.substr(0, 117) + "...");
  EXPECT_FALSE(parse_formula(line));
}

// A record is a formula, a name, up to four REF: lines and a species line. The expected end is a
// byte offset, so with CRLF line ends the carriage returns count as well, and a last line without
// a line end still completes its record.
TEST(DatasetText, ListedRecordsAreReadAsMolsiteReadsTheList) {
  struct Case {
    std::string records;  // the list up to the end of its last complete record
    std::string rest;     // what follows it
    std::vector<std::string> names;
    bool ends_inside_record;
  } cases[] = {
      {"head\n++++\npage head\n++++\nH2O\n  Water\nWater\n", "", {"Water"}, false},
      {"head\r\n++++\r\n++++\r\nH2O\r\nWater\r\nREF: a\r\nWater\r\nCH4\r\nMethane   \r\nMethane",
       "",
       {"Water", "Methane"},
       false},
      // after four references the fourth is the species line
      {"h\n++++\n++++\nC\nA\nREF:1\nREF:2\nREF:3\nREF:4\nN\nB\nb\n", "", {"A", "B"}, false},
      {"h\n++++\n++++\n", "", {}, false},
      {"h\n++++\n++++\nH2O\nWater\nWater\n", "\n  \n", {"Water"}, false},
      // a record cut short by the end of the file does not count
      {"h\n++++\n++++\n", "H2O\nWater\nREF: a\n", {}, true},
      {"h\n++++\n++++\nH2O\nWater\nWater\n", "CH4\n", {"Water"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records + c.rest);
    std::optional<ListedRecords> records = read_listed_records(c.records + c.rest);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->names, c.names);
    EXPECT_EQ(records->end, c.records.size());
    EXPECT_EQ(records->ends_inside_record, c.ends_inside_record);
  }
  // Both separator lines are needed, and so is a head before the first one.
  for (std::string not_a_list : {"++++\n++++\n", "", "just a head\n", "h\n++++\nno second separator\n"}) {
    SCOPED_TRACE(not_a_list);
    EXPECT_FALSE(read_listed_records(not_a_list));
  }
}

}  // namespace
}  // namespace molsite
