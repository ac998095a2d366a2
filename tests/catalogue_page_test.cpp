// Tests of the catalogue page: one row per molecule in list order with its cells, escaped names
// and links, and nothing that needs the network.
#include "site/catalogue_page.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace molsite {
namespace {

Molecule molecule(std::string species, std::string formula, std::string dataset_name,
                  std::array<std::string, 4> references = {}) {
  return Molecule{.formula = std::move(formula),
                  .dataset_name = dataset_name,
                  .species = std::move(species),
                  .reference_lines = std::move(references),
                  .page_stem = make_page_stem(dataset_name)};
}

std::vector<std::string> rows_of(const std::string& page) {
  std::vector<std::string> rows;
  static const std::regex row("<div class=\"r\" data-set=[^\\n]*</div>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back(it->str());
  return rows;
}

TEST(CataloguePage, OneRowPerMoleculeInListOrderWithItsCells) {
  SiteList site;
  site.list_name = "small & co";
  site.table.molecules = {
      molecule("H<sub>2</sub>O", "H2O", "Water", {"O-H 0.96 &Aring;", "", "bent", ""}),
      molecule("Dimer", "H2O", "Water dimer, 2"),
      molecule("Lost", "CH4", "A<b>\"c\""),
  };
  const GeometryFault coincident[] = {GeometryFault::coincident_atoms};
  const std::vector<MoleculeSummary> summaries{
      summarize(true, ReadOutcome::geometry, {}, std::vector<int>{8, 1, 1}, true),
      summarize(true, ReadOutcome::geometry, coincident, std::vector<int>{8, 1, 1, 8, 1, 1}, true),
      summarize(false, ReadOutcome::geometry, {}, {}, false),
  };
  std::ostringstream out;
  write_catalogue_page(out, site, summaries);
  const std::string page = out.str();

  const std::vector<std::string> rows = rows_of(page);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(
      rows[0],
      "<div class=\"r\" data-set=\"Water\"><div class=\"n\">1</div><div class=\"p\"><img "
      "src=\"data_molecules/Water.svg\" "
      "width=\"80\" height=\"80\" loading=\"lazy\" alt=\"\"></div><div><a "
      "href=\"data_molecules/Water_jmol.html\">H<sub>2</sub>O</a></div><div>H2O</div><div></div><div "
      "class=\"n\">3</div><div>H O</div><div>O-H 0.96 &Aring;<br>bent</div><div class=\"s\"></div><div><a "
      "href=\"data_molecules/Water.xyz\">Water.xyz</a></div></div>");
  // The geometry's formula where the list's differs; a fault in words with its code.
  EXPECT_NE(rows[1].find("<div>H2O</div><div>H4O2</div><div class=\"n\">6</div>"), std::string::npos);
  EXPECT_NE(rows[1].find("<span title=\"coincident_atoms\">two reference atoms at the same place"),
            std::string::npos);
  EXPECT_NE(rows[1].find("href=\"data_molecules/Water%20dimer,%202_jmol.html\""), std::string::npos);
  EXPECT_NE(rows[1].find("href=\"data_molecules/Water_dimer__2.xyz\""), std::string::npos);
  // No geometry: no picture, no atoms, no coordinate link; a name that would break the markup.
  EXPECT_EQ(
      rows[2],
      "<div class=\"r\" data-set=\"A&lt;b&gt;&quot;c&quot;\"><div class=\"n\">3</div><div "
      "class=\"p\"></div><div><a "
      "href=\"data_molecules/A_b__c__jmol.html\">Lost</a></div><div>CH4</div><div></div><div "
      "class=\"n\"></div><div></div><div></div><div class=\"s\">data set missing</div><div></div></div>");

  EXPECT_NE(page.find("<title>small &amp; co: catalogue</title>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"small%20%26%20co.html\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"small%20%26%20co.json\">"), std::string::npos);
  EXPECT_NE(page.find("<span id=\"count\">3 of 3</span>"), std::string::npos);
  // Works without a network: no address of another site, no script or style from elsewhere.
  EXPECT_EQ(page.find("http"), std::string::npos);
  EXPECT_EQ(page.find("<script src"), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
}

}  // namespace
}  // namespace molsite
