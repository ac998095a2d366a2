// Tests of the data-set listing at the end of a viewer page.
#include "site/dataset_listing.hpp"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/workspace.hpp"

namespace molsite {
namespace {

TEST(CleanKeywordLine, BlanksTheRunOnlyKeywordsAndSqueezesBlanks) {
  struct Case {
    const char* line;
    const char* cleaned;
  } cases[] = {
      {R"(pm7 xyz  1scf   debug external=c:\temp\x.dat charge=1)", "PM7 1SCF CHARGE=1"},
      {"PM6 OLDENS DENOUT 1SCF", "PM6 1SCF"},
      {"RESTART PM7", " PM7"},          // a leading run of blanks becomes one blank
      {"PM7 DEBUGPULAY", "PM7 PULAY"},  // five characters, whatever follows
      {"DEBUG DEBUG", " DEBUG"},        // only the first occurrence
      {"PM7 PL T=1", "PM7 T=1"},
      {"PM7 H= 12345678 1SCF", "PM7 1SCF"},  // twelve characters from "H"
      {"PM7 H=", "PM7"},                     // found at the end thanks to the blank after the line
      {"PM7 EXTERNAL=a.dat", "PM7"},         // blanked up to the blank after the line
      {"   pm7  charge=1   ", " PM7 CHARGE=1"},
      {"pm7 xyz", "PM7"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    clean_keyword_line(line);
    EXPECT_EQ(line, c.cleaned);
  }
}

// One molecule's data-set listing on string streams, the geometry store kept between calls.
struct Site {
  Geometry geometry{20};
  std::ostringstream errors;

  struct Output {
    std::string page;
    std::string coordinates;
    std::string keywords;
    std::vector<GeometryFault> faults;
    bool run_ended = false;
  };

  Output list(const std::string& dataset_text) {
    std::istringstream dataset(dataset_text);
    std::ostringstream page;
    std::ostringstream coordinates;
    Workspace ws{geometry, dataset, page, errors, " ", {}};
    const bool run_ended = write_dataset_listing(ws, coordinates).ends_run;
    std::span<const GeometryFault> faults = ws.faults.faults();
    return {page.str(), coordinates.str(), ws.keywords, {faults.begin(), faults.end()}, run_ended};
  }
};

const std::string ccdc_note =
    " For X-Ray structure, contact the CCDC: <a href=\"https://www.ccdc.cam.ac.uk/\">"
    "https://www.ccdc.cam.ac.uk/</a><BR>\n";

TEST(DatasetListing, ListsCleanedKeywordsAndTitlesSkippingComments) {
  Site site;
  Site::Output out = site.list(
      "* made by hand\n"
      "pm7 xyz  1scf\tcharge=1   \n"
      "* between the titles\n"
      "Title with <b>markup</b>   \n"
      "energy < 5 > 2   \n");
  EXPECT_EQ(out.page,
            "<PRE>  \n"
            "PM7 1SCF\tCHARGE=1\n"
            "Title with <b>markup</b>\n"
            "energy &lt 5 &gt 2\n"
            "</PRE>\n");
  // The keywords turn the tab into a blank and end in a blank, so " CHARGE=1 " is found.
  EXPECT_EQ(out.keywords, "PM7 1SCF CHARGE=1 ");
  EXPECT_EQ(out.coordinates, "");
}

TEST(DatasetListing, EscapedTitleIsCutAt240Characters) {
  Site site;
  std::string angles(100, '<');
  Site::Output out = site.list("PM7\nfirst\n" + angles + "\n");
  std::string expected;
  for (int k = 0; k < 80; ++k)
    expected += "&lt";
  EXPECT_EQ(out.page, "<PRE>  \nPM7\nfirst\n" + expected + "\n</PRE>\n");
}

TEST(DatasetListing, ThirdLineNamingTheDataCentreReplacesTheListingByTheNote) {
  struct Case {
    const char* dataset;
    bool noted;
  } cases[] = {
      {"pm7\ntitle\nccdc refcode ABC\n", true},
      {"pm7\ntitle\nfrom the Ccdc\n", true},
      // Comment lines count among the three lines of the test, though the listing skips them.
      {"*\n*\n* CCDC\npm7\ntitle\nsecond title\n", true},
      {"* CCDC below\npm7\ntitle\nCCDC\n", false},
      {"pm7\nCCDC in the first title\nsecond\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset);
    Site site;
    Site::Output out = site.list(c.dataset);
    if (c.noted) {
      EXPECT_EQ(out.page, ccdc_note);
    } else {
      EXPECT_EQ(out.page.substr(0, 8), "<PRE>  \n");
      EXPECT_EQ(out.page.substr(out.page.size() - 7), "</PRE>\n");
    }
    EXPECT_EQ(out.keywords, "PM7 ");
  }
}

TEST(DatasetListing, ShortDataSetsListWhatTheyHold) {
  struct Case {
    const char* dataset;
    const char* page;
  } cases[] = {
      {"", "<PRE>  \n</PRE>\n"},
      {"pm7\n", "<PRE>  \nPM7\n</PRE>\n"},
      {"pm7\r\ntitle\r\n", "<PRE>  \nPM7\ntitle\n</PRE>\n"},
      {"* only\n* comments\n", "<PRE>  \n</PRE>\n"},
      {"pm7\n* comment\n* comment\n", "<PRE>  \nPM7\n</PRE>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset);
    Site site;
    Site::Output out = site.list(c.dataset);
    EXPECT_EQ(out.page, c.page);
    EXPECT_EQ(out.coordinates, "");
  }
}

TEST(DatasetListing, NothingOfAnEarlierMoleculeReachesTheNextOne) {
  Site site;
  site.list("pm7 sym charge=1\ntitle\nccdc refcode\n");
  site.geometry.set_sym_count(7);  // as an earlier symmetry block would leave it
  // A missing data set reads as empty: no text of the earlier data set may show.
  Site::Output out = site.list("");
  EXPECT_EQ(out.page, "<PRE>  \n</PRE>\n");
  EXPECT_EQ(out.keywords, " ");
  EXPECT_EQ(site.geometry.sym_count(), 0);
}

TEST(DatasetListing, SmallCartesianMoleculeIsListedWithItsFlagsAndCoordinates) {
  Site site;
  Site::Output out = site.list(
      "* the geometry follows the third non-comment line\n"
      "PM7\n"
      "Water\n"
      "* comment\n"
      "two atoms\n"
      "O 0.0 1 0.5 1 -0.1 0\n"
      "H 0.96 1 0.0 1 0.0 1\n");
  EXPECT_EQ(out.page,
            "<PRE>  \n"
            "PM7\n"
            "Water\n"
            "two atoms\n"
            "  O     0.00000000 +1   0.50000000 +1  -0.10000000 +0\n"
            "  H     0.96000000 +1   0.00000000 +1   0.00000000 +1\n"
            "\n"
            "</PRE>\n");
  EXPECT_EQ(out.coordinates,
            "    2\n"
            " \n"
            " O     0.00000     0.50000    -0.10000\n"
            " H     0.96000     0.00000     0.00000\n");
  ASSERT_EQ(site.geometry.opt_coord_count(), 5);
  EXPECT_EQ(site.geometry.opt_coord_list[2].atom, 1);
  EXPECT_EQ(site.geometry.opt_coord_list[2].coordinate, 2);
  EXPECT_EQ(site.geometry.opt_coord_list[3].atom, 2);
  EXPECT_EQ(site.geometry.opt_coord_list[3].coordinate, 1);
}

TEST(DatasetListing, SymmetryBlockIsReadOnlyWithTheSymKeyword) {
  const std::string geometry =
      "Water\ntied bond lengths\n"
      "O\n"
      "H 0.96 1 0.0 0 0.0 0 1 0 0\n"
      "H 0.96 0 104.5 1 0.0 0 1 2 0\n"
      "\n"
      "2 1 3\n";
  const std::string rows =
      "  O     0.00000000 +0    0.0000000 +0    0.0000000 +0     0     0     0\n"
      "  H     0.96000000 +1    0.0000000 +0    0.0000000 +0     1     0     0\n"
      "  H     0.96000000 +0  104.5000000 +1    0.0000000 +0     1     2     0\n"
      "\n";
  const std::string head = "<PRE>  \nPM7 SYM\nWater\ntied bond lengths\n";
  Site site;
  // The symmetry reader ends its block with an empty line; the listing shows the relation.
  EXPECT_EQ(site.list("PM7 SYM\n" + geometry).page, head + "\n" + rows + "   2  1    3\n\n</PRE>\n");
  EXPECT_EQ(site.geometry.sym_count(), 1);
  EXPECT_EQ(site.list("PM7\n" + geometry).page,
            "<PRE>  \nPM7\nWater\ntied bond lengths\n" + rows + "</PRE>\n");
  EXPECT_EQ(site.geometry.sym_count(), 0);
}

TEST(DatasetListing, FaultThatEndsTheRunLeavesTheReportOnThePage) {
  Site site;
  std::istringstream dataset(
      "PM7\nWater\nno angle reference\n"
      "O\n"
      "H 0.96 1 0.0 0 0.0 0 1 0 0\n"
      "H 1.0 1 120 1 0.0 0 2\n");
  std::ostringstream page;
  std::ostringstream coordinates;
  Workspace ws{site.geometry, dataset, page, site.errors, " ", {}};
  const ListedGeometry listed = write_dataset_listing(ws, coordinates);
  EXPECT_TRUE(listed.ends_run);
  EXPECT_EQ(listed.atoms_read, 0);
  EXPECT_NE(page.str().find(" ATOM NUMBER  3 IS ILL-DEFINED"), std::string::npos) << page.str();
  EXPECT_EQ(page.str().find("</PRE>"), std::string::npos);
  EXPECT_EQ(coordinates.str(), "");
}

// Every fault a molecule's geometry can have is recorded once, in the order found, those that
// the page shows no report of and those that end the run included.
TEST(DatasetListing, RecordsTheFaultsOfTheGeometry) {
  using F = GeometryFault;
  std::string too_many;
  for (int k = 1; k <= 21; ++k)
    too_many += "C " + std::to_string(k) + " 0 0\n";
  const std::string label27 = "C(abcdefghijklmnopqrstuvwxyza) 0 0 0\n";
  const std::string water =
      "O\n"
      "H 0.96 1 0.0 0 0.0 0 1 0 0\n"
      "H 0.96 0 104.5 1 0.0 0 1 2 0\n";
  const std::string coincident = "C 0 0 0\nC 0 0 0\nH 1 1 0\nO 1.0 1 90 1 0 1 1 2 3\n";
  struct Case {
    const char* what;
    std::string keywords;
    std::string geometry;
    std::vector<GeometryFault> faults;
    bool run_ended;
  } cases[] = {
      {"a sound geometry", "PM7", water, {}, false},
      {"too many atoms", "PM7", too_many, {F::too_many_atoms}, false},
      {"unclosed parenthesis", "PM7", "C 0 0 0\nH( 1 0 0\n", {F::unclosed_parenthesis}, false},
      {"label too long", "PM7", "C(" + std::string(39, 'x') + ") 0 0 0\n", {F::label_too_long}, false},
      {"label length not 27", "PM7", label27 + "H(short) 1 0 0\n", {F::label_length_not_27}, true},
      {"illegal atomic number", "PM7", "C 0 0 0\n108 1 0 0\n", {F::illegal_atomic_number}, false},
      {"unrecognized element", "PM7", "C 0 0 0\nQ 1 0 0\n", {F::unrecognized_element}, false},
      {"flag letters", "PM7", "C 1 A 2 B 3 C\nC 1.5 A 2 B 3 C\n", {F::flag_letters}, false},
      // A record line first takes the element of the line before it: none.
      {"atomic number 0", "PM7", "SOURCE 1.0 1 2.0 1 3.0 1\n", {F::atomic_number_not_positive}, false},
      {"translation vector not last",
       "PM7",
       "C 0 0 0\nTv 1 0 0\nH 2 2 2\n",
       {F::translation_vector_not_last},
       false},
      {"ill-defined atom",
       "PM7",
       "O\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 2\n",
       {F::ill_defined_atom},
       true},
      {"no atoms", "PM7", "", {F::no_atoms}, false},
      // Reported by both conversions, recorded once.
      {"coincident atoms", "PM7", coincident, {F::coincident_atoms}, false},
      {"symmetry function not allowed",
       "PM7 SYM",
       water + "\n2 18 3\n",
       {F::symmetry_function_not_allowed},
       false},
      // The completion stops silently at the translation vector; the page's conversion then
      // finds the coincident atoms.
      {"two faults in the order found",
       "PM7",
       "C 0 0 0\nC 0 0 0\nTv 1 0 0\nH 1.0 1 90 1 0 1 1 2 3\n",
       {F::translation_vector_not_last, F::coincident_atoms},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    Site::Output out = site.list(c.keywords + "\ntitle\ntitle\n" + c.geometry);
    EXPECT_EQ(out.faults, c.faults);
    EXPECT_EQ(out.run_ended, c.run_ended);
  }
}

}  // namespace
}  // namespace molsite
