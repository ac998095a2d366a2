// Tests of the viewer page writer: a whole page of a small list line by line, the links around
// the list's ends, the neighbour table's numbering and width, the source notes, the notes file
// and the references.
#include "site/viewer_page.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/settings.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::split_lines;

Molecule make_molecule(std::string formula, std::string name, std::string species,
                       std::array<std::string, 4> references = {}) {
  Molecule molecule;
  molecule.formula = std::move(formula);
  molecule.page_stem = name;  // these names need no change to become page stems
  molecule.dataset_name = std::move(name);
  molecule.species = std::move(species);
  molecule.reference_lines = std::move(references);
  return molecule;
}

// A list of `count` molecules named M1, M2, ... with species "Species k" and formula "Fk".
SiteList numbered_site(int count) {
  SiteList site;
  site.list_name = "gas";
  for (int k = 1; k <= count; ++k) {
    std::string n = std::to_string(k);
    site.table.molecules.push_back(make_molecule("F" + n, "M" + n, "Species " + n));
  }
  return site;
}

std::string whole_page(const SiteList& site, int i, std::istream* notes = nullptr) {
  std::ostringstream page;
  write_viewer_opening(page, site, i, notes);
  write_viewer_neighbours(page, site, i);
  write_viewer_closing(page);
  return page.str();
}

// Expected texts are written with "<TAB>" for a tab character and a "$" closing each line that
// ends in blanks, so that the blanks stay visible.
std::vector<std::string> expected_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& written : split_lines(text)) {
    std::string line;
    for (std::size_t at = 0; at < written.size(); ++at) {
      if (written.compare(at, 5, "<TAB>") == 0) {
        line.push_back('\t');
        at += 4;
      } else if (!(written[at] == '$' && at + 1 == written.size())) {
        line.push_back(written[at]);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

void expect_same_lines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  for (std::size_t k = 0; k < std::min(actual.size(), expected.size()); ++k) {
    EXPECT_EQ(actual[k], expected[k]) << "line " << k + 1;
  }
  EXPECT_EQ(actual.size(), expected.size());
}

// The lines after the first line equal to `after` up to (not including) the first line that
// begins with `before`, or up to the end when `before` is empty.
std::vector<std::string> lines_between(const std::vector<std::string>& lines, const std::string& after,
                                       const std::string& before) {
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& line : lines) {
    if (inside && !before.empty() && line.rfind(before, 0) == 0) return out;
    if (inside) out.push_back(line);
    if (!inside && line == after) inside = true;
  }
  if (inside && before.empty()) return out;
  ADD_FAILURE() << "no lines between \"" << after << "\" and \"" << before << "\"";
  return out;
}

// What the source note and the notes file wrote: the lines between the navigation's empty line
// and the neighbour table's opening.
std::vector<std::string> notes_section(const std::string& page) {
  std::vector<std::string> section =
      lines_between(split_lines(page), " (Next)</a> &nbsp; &nbsp; &nbsp; &nbsp; ", "<table border=");
  if (section.empty() || !section.front().empty()) {
    ADD_FAILURE() << "no empty line after the navigation";
    return section;
  }
  section.erase(section.begin());
  return section;
}

// The lines that begin with `prefix`.
std::vector<std::string> lines_starting(const std::string& page, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : split_lines(page)) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

TEST(ViewerPage, WholePageOfAShortList) {
  SiteList site;
  site.list_name = "gas";
  site.page_head_lines = {"<!-- molecules of the gas list -->",
                          "<link rel=\"stylesheet\" href=\"../site.css\">"};
  site.table.molecules = {
      make_molecule("H2O", "Water", "Water", {"J. Chem. Phys. 1, 2 (1990)", "", "", ""}),
      make_molecule("C6H6", "Benzene (Kekule)", "Benzene", {"Ref A", "Ref B", "", ""}),
      make_molecule("C2H5OH in the gas phase", "Ethanol", "Ethanol"),
  };
  std::istringstream notes("Planar ring.   \n");

  const std::string expected = R"page(<!DOCTYPE html>
 <HTML>
<!-- molecules of the gas list -->
<link rel="stylesheet" href="../site.css">
<H3>
 <html><title>Benzene (Kekule)</title> <head>
<meta charset="utf-8"> <script type="text/javascript" src="../../jsmol/JSmol.min.js"></script>
<script type="text/javascript"> $
$(document).ready(function() {Info = {
width: 500, $
height: 500, $
color: "0x000000", $
disableInitialConsole: true, $
addSelectionOptions: false, $
j2sPath: "../../jsmol/j2s",
jarPath: "../../jsmol/java",
use: "HTML5", script: $
"load <TAB>\
Benzene__Kekule_.xyz; \
<TAB>set measurementUnits ANGSTROMS; \
<TAB>hBonds calculate; \
<TAB>connect 0.8  1.5 (hydrogen) (phosphorus) create; \
<TAB>set zoomLarge false;"
} $
$("#mydiv").html(Jmol.getAppletHtml("jmolApplet0",Info))}); $
</script>
</head>
<body>
&nbsp;&nbsp;&nbsp;&nbsp;    2 Benzene
  </H3>
  <a href="Water_jmol.html"> $
 (Previous)</a> &nbsp;&nbsp;&nbsp;
 <a href="../gas.html#
Benzene (Kekule)">
 (Back)</a>  &nbsp;&nbsp;&nbsp;
  <a href="Ethanol_jmol.html"> $
 (Next)</a> &nbsp; &nbsp; &nbsp; &nbsp; $

<B>Geometry predicted using PM7</B><BR>
Planar ring.<BR>
<table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" width=800><tr>
 <TD><h3 align="left">
 <span id=mydiv></span><a href="javascript:Jmol.script(jmolApplet0)"></a></h3>

</td><td>  &nbsp;  &nbsp; </td><td width=450>
<font face="Courier New"><P ALIGN="LEFT"><LEFT><TABLE CELLSPACING=0 BORDER=0 CELLPADDING=0 WIDTH=0370>  <TR>  <TD>  &nbsp; &nbsp; #&nbsp; </TD><TD> Species </TD><TD>  Formula  </TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    1 </TD><TD><a href="Water_jmol.html">Water</a></TD><TD>H2O                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    2 </TD><TD><a href="Benzene (Kekule)_jmol.html">Benzene</a></TD><TD>C6H6                </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    3 </TD><TD><a href="Ethanol_jmol.html">Ethanol</a></TD><TD>C2H5OH in the gas ph</TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    1 </TD><TD><a href="Water_jmol.html">Water</a></TD><TD>H2O                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    2 </TD><TD><a href="Benzene (Kekule)_jmol.html">Benzene</a></TD><TD>C6H6                </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    3 </TD><TD><a href="Ethanol_jmol.html">Ethanol</a></TD><TD>C2H5OH in the gas ph</TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    1 </TD><TD><a href="Water_jmol.html">Water</a></TD><TD>H2O                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    2 </TD><TD><a href="Benzene (Kekule)_jmol.html">Benzene</a></TD><TD>C6H6                </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    3 </TD><TD><a href="Ethanol_jmol.html">Ethanol</a></TD><TD>C2H5OH in the gas ph</TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    1 </TD><TD><a href="Water_jmol.html">Water</a></TD><TD>H2O                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    2 </TD><TD> Benzene</TD><TD> C6H6                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    3 </TD><TD><a href="Ethanol_jmol.html">Ethanol</a></TD><TD>C2H5OH in the gas ph</TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    1 </TD><TD><a href="Water_jmol.html">Water</a></TD><TD>H2O                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    2 </TD><TD><a href="Benzene (Kekule)_jmol.html">Benzene</a></TD><TD>C6H6                </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    3 </TD><TD><a href="Ethanol_jmol.html">Ethanol</a></TD><TD>C2H5OH in the gas ph</TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    1 </TD><TD><a href="Water_jmol.html">Water</a></TD><TD>H2O                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    2 </TD><TD><a href="Benzene (Kekule)_jmol.html">Benzene</a></TD><TD>C6H6                </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    3 </TD><TD><a href="Ethanol_jmol.html">Ethanol</a></TD><TD>C2H5OH in the gas ph</TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    1 </TD><TD><a href="Water_jmol.html">Water</a></TD><TD>H2O                 </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    2 </TD><TD><a href="Benzene (Kekule)_jmol.html">Benzene</a></TD><TD>C6H6                </TD><TD></TR>
<TR>  <TD>&nbsp;&nbsp;&nbsp;&nbsp;    3 </TD><TD><a href="Ethanol_jmol.html">Ethanol</a></TD><TD>C2H5OH in the gas ph</TD><TD></TR>
</TABLE></LEFT><p></td></tr></table><BR></EMBED>
Ref A<BR>
Ref B<BR>
<BR></HTML>
)page";
  expect_same_lines(split_lines(whole_page(site, 2, &notes)), expected_lines(expected));
}

TEST(ViewerPage, PreviousAndNextWrapAroundTheList) {
  struct Case {
    int count;
    int i;
    const char* previous;
    const char* next;
  } cases[] = {
      {5, 1, "M5", "M2"},  // the first molecule's previous is the last
      {5, 5, "M4", "M1"},  // the last molecule's next is the first
      {5, 3, "M2", "M4"},
      {1, 1, "M1", "M1"},  // a single molecule links to itself both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " molecules, molecule " << c.i);
    std::vector<std::string> links = lines_starting(whole_page(numbered_site(c.count), c.i), "  <a href=");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], std::string("  <a href=\"") + c.previous + "_jmol.html\"> ");
    EXPECT_EQ(links[1], std::string("  <a href=\"") + c.next + "_jmol.html\"> ");
  }
}

TEST(ViewerPage, HeadingPadsTheNumberToLineUp) {
  SiteList site = numbered_site(1234);
  struct Case {
    int i;
    const char* heading;
  } cases[] = {
      {7, "&nbsp;&nbsp;&nbsp;&nbsp;    7 Species 7"},
      {9, "&nbsp;&nbsp;&nbsp;&nbsp;    9 Species 9"},
      {10, "&nbsp;&nbsp;&nbsp;   10 Species 10"},
      {99, "&nbsp;&nbsp;&nbsp;   99 Species 99"},
      {100, "&nbsp;&nbsp;  100 Species 100"},
      {999, "&nbsp;&nbsp;  999 Species 999"},
      {1000, "&nbsp; 1000 Species 1000"},
      {1234, "&nbsp; 1234 Species 1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    std::vector<std::string> lines = split_lines(whole_page(site, c.i));
    std::vector<std::string> heading = lines_between(lines, "<body>", "  </H3>");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_EQ(heading[0], c.heading);
  }
}

// The neighbour rows of molecule i: each row's number, and whether it links to that molecule's
// page (every row but the molecule's own does).
struct NeighbourRow {
  int number;
  bool linked;
};

std::vector<NeighbourRow> neighbour_rows(const SiteList& site, int i) {
  std::vector<NeighbourRow> rows;
  for (const std::string& line : lines_starting(whole_page(site, i), "<TR>  <TD>&nbsp;")) {
    std::size_t digits = line.find_first_not_of(' ', line.rfind("&nbsp;") + 6);
    int number = std::stoi(line.substr(digits));
    std::string link =
        "<a href=\"M" + std::to_string(number) + "_jmol.html\">Species " + std::to_string(number) + "</a>";
    bool linked = line.find(link) != std::string::npos;
    if (!linked) {
      EXPECT_NE(line.find("<TD> Species " + std::to_string(number) + "</TD>"), std::string::npos) << line;
    }
    rows.push_back({number, linked});
  }
  return rows;
}

TEST(ViewerPage, NeighbourTableShowsTenMoleculesEitherWayAroundTheList) {
  struct Case {
    int count;
    int i;
    std::vector<int> numbers;
  } cases[] = {
      {12, 1, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {15, 1, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {30, 1, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {30, 30, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {30, 15, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
      // A list shorter than ten molecules goes round more than once: every row is one of its molecules.
      {3, 1, {3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2}},
      {1, 1, std::vector<int>(21, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " molecules, molecule " << c.i);
    std::vector<NeighbourRow> rows = neighbour_rows(numbered_site(c.count), c.i);
    ASSERT_EQ(rows.size(), 21u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "row " << k + 1);
      EXPECT_EQ(rows[k].number, c.numbers[k]);
      EXPECT_EQ(rows[k].linked, k != 10);  // only the molecule's own row, in the middle, is unlinked
    }
  }
}

TEST(ViewerPage, NeighbourTableWidthFollowsTheLongestSpeciesShown) {
  struct Case {
    int long_one;  // molecule given the long species
    std::size_t length;
    int i;
    const char* width;
  } cases[] = {
      {5, 30, 1, "WIDTH=0600>"},  // 300 + 10 x 30
      {15, 30, 1,
       "WIDTH=0400>"},  // molecule 15 lies outside rows 21..30, 1..11: "Species 30" (10) is longest
      {25, 30, 1, "WIDTH=0600>"},  // reached through the wrap-around
      {5, 340, 5, "WIDTH=3700>"},  // the longest species a control file can hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    SiteList site = numbered_site(30);
    site.table.molecules[static_cast<std::size_t>(c.long_one - 1)].species = std::string(c.length, 'x');
    std::vector<std::string> lines = lines_starting(whole_page(site, c.i), "<font face=");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.width), std::string::npos) << lines[0];
  }

  SiteList blank = numbered_site(2);
  for (Molecule& molecule : blank.table.molecules)
    molecule.species.clear();
  EXPECT_NE(whole_page(blank, 1).find("WIDTH=0300>"), std::string::npos);
}

TEST(ViewerPage, NotesLinesBreakOutsidePreformattedBlocks) {
  SiteList site = numbered_site(2);
  site.table.molecules[0].species = "Benzene (Geo)";  // no source note: the section holds the notes alone
  std::istringstream notes("first\n<PRE>\nx y  \n</PRE>\r\nlast");
  EXPECT_EQ(notes_section(whole_page(site, 1, &notes)),
            (std::vector<std::string>{"first<BR>", "<PRE>", "x y", "</PRE><BR>", "last<BR>"}));

  // Lines are cut at 120 characters and then trimmed; an empty notes file writes nothing.
  std::istringstream long_line(std::string(119, 'a') + "  tail\n");
  EXPECT_EQ(notes_section(whole_page(site, 1, &long_line)),
            (std::vector<std::string>{std::string(119, 'a') + "<BR>"}));
  std::istringstream empty;
  EXPECT_TRUE(notes_section(whole_page(site, 1, &empty)).empty());
}

TEST(ViewerPage, SourceNoteSaysWhereTheGeometryComesFrom) {
  const std::string citation = "<B>Geometry from " + std::string(water_dimer_citation) + "</B><BR>";
  const std::string database =
      "<B>Geometry from the BEGDB - the Benchmark Energy and Geometry Database</B><BR>";
  const std::string predicted = "<B>Geometry predicted using PM7</B><BR>";
  struct Case {
    bool interaction_list;
    const char* dataset_name;
    const char* species;
    std::string note;  // empty: no line
  } cases[] = {
      {true, "water dimer 1", "Water dimer", citation},
      {true, "Water dimer", "Water dimer", database},  // the test is case-sensitive
      {true, "Benzene dimer", "Benzene dimer (Geo)", database},
      {false, "Benzene", "Benzene (Geo)", ""},
      {false, "Benzene", "Benzene (geo)", predicted},
      {false, "water dimer", "Water dimer", predicted},  // the citation belongs to interaction lists only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.interaction_list << " " << c.dataset_name << " / " << c.species);
    SiteList site;
    site.list_name = "S22 Interm";
    site.interaction_list = c.interaction_list;
    site.table.molecules = {make_molecule("H4O2", c.dataset_name, c.species)};
    std::vector<std::string> section = notes_section(whole_page(site, 1));
    EXPECT_EQ(section, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
  }
}

TEST(ViewerPage, ReferencesStopAtTheFirstEmptyOne) {
  struct Case {
    std::array<std::string, 4> references;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {}},
      {{"Ref A", "Ref B", "", ""}, {"Ref A<BR>", "Ref B<BR>"}},
      {{"Ref A", "", "Ref C", "Ref D"}, {"Ref A<BR>"}},
      {{"Ref A  ", "Ref B", "Ref C", "Ref D"}, {"Ref A<BR>", "Ref B<BR>", "Ref C<BR>", "Ref D<BR>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    SiteList site = numbered_site(2);
    site.table.molecules[1].reference_lines = c.references;
    std::ostringstream page;
    write_viewer_neighbours(page, site, 2);
    EXPECT_EQ(lines_between(split_lines(page.str()), "</TABLE></LEFT><p></td></tr></table><BR></EMBED>", ""),
              c.lines);
  }
}

}  // namespace
}  // namespace molsite
