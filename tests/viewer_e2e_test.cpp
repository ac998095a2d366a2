// End-to-end runs of molsite on a small site: the viewer pages it writes, their names, the
// links between them and the notes files it picks up from the working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/settings.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::read_lines;
using testing::run_molsite;
using testing::TempSite;

// Three molecules; the names need the page-stem and notes-stem rules ("+", blank).
constexpr const char* three_molecules =
    "<TABLE>\n"
    "++++\n"
    "<meta name=\"site\" content=\"test\">\n"
    "++++\n"
    "H2O\n"
    "Water\n"
    "REF: J. Chem. Phys. 1, 2 (1990)\n"
    "Water\n"
    "C6H6\n"
    "benzene ring\n"
    "Benzene\n"
    "C6H6+\n"
    "C6H6+\n"
    "Benzene cation (Geo)\n";

// A data set without atoms: a folder that holds none of the list's data sets is refused.
constexpr const char* empty_dataset = "PM7\nno atoms\n\n";

// The lines of a page from the first line equal to `from` up to and including the first line
// equal to `to` after it.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& from,
                                 const std::string& to) {
  // If `from` is missing, `first` is already the end and is passed on as `last`, so the one check
  // below covers either marker missing. The search for `to` begins at the `from` line itself:
  // equal markers would give a section of one line.
  auto first = std::find(lines.begin(), lines.end(), from);
  auto last = first == lines.end() ? lines.end() : std::find(first, lines.end(), to);
  if (last == lines.end()) {
    // ADD_FAILURE records the failure without leaving the function, so an empty section is still
    // returned and the caller's comparison goes on.
    ADD_FAILURE() << "no section from \"" << from << "\" to \"" << to << "\"";
    return {};
  }
  // `last` points at a real line here, so one past it is a valid end and keeps the `to` line in
  // the result.
  return {first, last + 1};
}

TEST(ViewerPages, EachMoleculeGetsAPageLinkedToItsNeighboursAroundTheList) {
  TempSite site;
  site.write("files.txt", three_molecules);
  // One data set is enough for the folder "." to be accepted; the other two molecules have none
  // and still must get their pages.
  site.write("Water.kvi", empty_dataset);
  ASSERT_EQ(run_molsite(site.work(), {"gas.txt", "."}).exit_status, 0);

  // The links form a ring: the first page's previous is the last page, and the last page's next is
  // the first. In page names "C6H6+" becomes "C6H6plus", while the blank of "benzene ring" stays.
  struct Case {
    const char* page;
    const char* previous;
    const char* back;
    const char* next;
  } cases[] = {
      {"Water_jmol.html", "C6H6plus_jmol.html", "Water", "benzene ring_jmol.html"},
      {"benzene ring_jmol.html", "Water_jmol.html", "benzene ring", "C6H6plus_jmol.html"},
      {"C6H6plus_jmol.html", "benzene ring_jmol.html", "C6H6plus", "Water_jmol.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::vector<std::string> lines = read_lines(site.pages() / c.page);
    // Stops the test here, because back() on an empty vector further down would be undefined.
    ASSERT_FALSE(lines.empty()) << "page missing";
    // The section runs to the first empty line, which is part of it, hence the closing "". Lines
    // are compared whole, so trailing blanks count.
    EXPECT_EQ(section(lines, "  </H3>", ""), (std::vector<std::string>{
                                                 "  </H3>",
                                                 std::string("  <a href=\"") + c.previous + "\"> ",
                                                 " (Previous)</a> &nbsp;&nbsp;&nbsp;",
                                                 " <a href=\"../gas.html#",
                                                 std::string(c.back) + "\">",
                                                 " (Back)</a>  &nbsp;&nbsp;&nbsp;",
                                                 std::string("  <a href=\"") + c.next + "\"> ",
                                                 " (Next)</a> &nbsp; &nbsp; &nbsp; &nbsp; ",
                                                 "",
                                             }));
    EXPECT_EQ(lines.back(), "<BR></HTML>");
  }
}

TEST(ViewerPages, NotesFileOfTheWorkingFolderIsShownOnItsMoleculesPage) {
  TempSite site;
  site.write("files.txt", three_molecules);
  site.write("Water.kvi", empty_dataset);
  // The notes file has an underscore where the page name has a blank. Its <PRE> block shows where
  // <BR> is added: after "first", "</PRE>" and "last", but not to "<PRE>" or the "x y" inside it.
  site.write("benzene_ring.txt", "first\n<PRE>\nx y\n</PRE>\nlast\n");
  ASSERT_EQ(run_molsite(site.work(), {"gas", "."}).exit_status, 0);

  EXPECT_EQ(section(read_lines(site.pages() / "benzene ring_jmol.html"),
                    "<B>Geometry predicted using PM7</B><BR>", "last<BR>"),
            (std::vector<std::string>{"<B>Geometry predicted using PM7</B><BR>", "first<BR>", "<PRE>", "x y",
                                      "</PRE><BR>", "last<BR>"}));
  for (const char* page : {"Water_jmol.html", "C6H6plus_jmol.html"}) {
    SCOPED_TRACE(page);
    std::vector<std::string> lines = read_lines(site.pages() / page);
    // Without this check a missing page would pass, since an empty list does not hold "first<BR>"
    // either.
    ASSERT_FALSE(lines.empty()) << "page missing";
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "first<BR>"), lines.end());
  }
}

TEST(ViewerPages, InteractionListNamesTheBenchmarkDatabase) {
  TempSite site;
  site.write("files.txt",
             "++ head\n++++\n++++\n"
             "H4O2\nwater dimer\nWater dimer\n"
             "C6H6-C6H6\nbenzene dimer\nBenzene dimer\n");
  site.write("water dimer.kvi", empty_dataset);
  ASSERT_EQ(run_molsite(site.work(), {"S22 Interm", "."}).exit_status, 0);
  std::vector<std::string> lines = read_lines(site.pages() / "benzene dimer_jmol.html");
  // A missing page needs no check of its own here: searching an empty list gives its end, which
  // fails the expectation.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "<B>Geometry from the BEGDB - the Benchmark Energy and Geometry Database</B><BR>"),
            lines.end());
  // The water dimer is the exception in this list: its page must give water_dimer_citation in
  // place of the database's name.
  lines = read_lines(site.pages() / "water dimer_jmol.html");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "<B>Geometry from " + std::string(water_dimer_citation) + "</B><BR>"),
            lines.end());
}

}  // namespace
}  // namespace molsite
