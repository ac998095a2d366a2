// The index page's date line and its five-line molecule entries.
#include "site/index_page.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace molsite {
namespace {

// Pins the exact text of the index page's date and of a molecule's entry, so that even one blank
// more or less fails. The tm fields count years from 1900 and months from 0, which makes 11
// December.
TEST(IndexPage, DateTextHasTheFixedTwentyFourCharacterForm) {
  std::tm december{};
  december.tm_year = 2026 - 1900;
  december.tm_mon = 11;
  december.tm_mday = 15;
  december.tm_wday = 2;
  december.tm_hour = 21;
  december.tm_min = 10;
  december.tm_sec = 49;
  EXPECT_EQ(date_text(december), "Tue Dec 15 21:10:49 2026");

  // A one-digit day is padded with a blank, the time with zeros, so the length stays at 24.
  std::tm august{};
  august.tm_year = 2026 - 1900;
  august.tm_mon = 7;
  august.tm_mday = 1;
  august.tm_wday = 6;
  august.tm_hour = 5;
  august.tm_min = 3;
  august.tm_sec = 9;
  EXPECT_EQ(date_text(august), "Sat Aug  1 05:03:09 2026");
  EXPECT_EQ(current_date_text().size(), 24u);
}

// Blanks and parentheses of the stem reach the link and the anchor unescaped, and each entry
// brings its own closing empty line.
TEST(IndexPage, RowsOfLargeNumbersAndStemsWithBlanks) {
  Molecule molecule;
  molecule.page_stem = "Cu (a) 2plus";
  molecule.species = "Cu<sub>2</sub>";
  std::ostringstream index;
  write_index_row(index, molecule, 1000);
  write_index_row(index, molecule, 9989);
  EXPECT_EQ(index.str(), R"(&nbsp; &nbsp;&nbsp; 1000  &nbsp; &nbsp;
<a href="./data_molecules/Cu (a) 2plus_jmol.html"> (JSmol)</a> &nbsp; &nbsp;
Cu<sub>2</sub>
<a name="Cu (a) 2plus"></a><BR>

&nbsp; &nbsp;&nbsp; 9989  &nbsp; &nbsp;
<a href="./data_molecules/Cu (a) 2plus_jmol.html"> (JSmol)</a> &nbsp; &nbsp;
Cu<sub>2</sub>
<a name="Cu (a) 2plus"></a><BR>

)");
}

}  // namespace
}  // namespace molsite
