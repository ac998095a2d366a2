// Tests of the quality report: a list with one molecule per finding, built by the program, gives
// each finding in its own table and in the JSON catalogue, with the summary at the top; the
// page holds no script and names its style in its policy; a list of complexes does not count
// fragments; and the rules' bounds.
#include "site/quality_report.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.hpp"
#include "common/sha256.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_molsite;
using testing::RunResult;
using testing::TempSite;

std::string dataset(const std::string& atoms) {
  return "PM7\nmolecule\n\n" + atoms + "\n";
}

// One molecule per finding, after one without: the formula, the data-set name and its
// Cartesian atoms ("" for none: the data set is missing).
struct Record {
  const char* formula;
  const char* name;
  std::string atoms;
};
const Record records[] = {
    {"H2O", "Water", "O 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\n"},
    // Letters where the optimisation flags belong.
    {"H2O", "Flags", "O 0.0 1 0.0 1 0.0 1\nH 0.96 T 0.0 T 0.0 T\n"},
    {"CH4", "Missing", ""},
    {"H2O2", "Peroxide", "O 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\n"},
    // The second hydrogen 0.313 Å from the first, both bonded to the carbon: one fragment.
    {"CH2", "Doubled", "C 0.0 0.0 0.0\nH 1.09 0.0 0.0\nH 1.0 0.3 0.0\n"},
    // 1.0 Å is 0.66 of the carbons' radii.
    {"C2", "Squeezed", "C 0.0 0.0 0.0\nC 1.0 0.0 0.0\n"},
    {"(H2O)2", "Two waters",
     "O 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\nO 0.0 0.0 3.5\nH 0.96 0.0 3.5\nH -0.24 0.93 3.5\n"},
};

// Writes the list into the site's working folder.
void write_list(const TempSite& site) {
  std::string control = "<H2>Report</H2>\n++++\n++++\n";
  for (const Record& r : records) {
    control += std::string(r.formula) + "\n" + r.name + "\n<i>" + r.name + "</i> &amp; co\n";
    if (!r.atoms.empty()) site.write(std::string("sets/") + r.name + ".kvi", dataset(r.atoms));
  }
  site.write("files.txt", control);
}

// The rows of each table of the report: the section's code, then the cells of each row as text.
std::map<std::string, std::vector<std::string>> report_tables(const std::string& page) {
  std::map<std::string, std::vector<std::string>> tables;
  const std::regex section("<section id=\"([a-z_]+)\">([\\s\\S]*?)</section>");
  for (auto s = std::sregex_iterator(page.begin(), page.end(), section); s != std::sregex_iterator(); ++s) {
    std::vector<std::string>& rows = tables[(*s)[1]];
    const std::string body = (*s)[2];
    const std::regex row("<tr><td[^>]*>([\\s\\S]*?)</tr>");
    for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r) {
      std::string cells = std::regex_replace((*r)[1].str(), std::regex("</td><td[^>]*>"), " | ");
      rows.push_back(std::regex_replace(cells, std::regex("<[^>]*>"), ""));
    }
  }
  return tables;
}

TEST(QualityReport, AListWithOneMoleculePerFindingShowsEachInItsTableAndInTheJson) {
  TempSite site;
  write_list(site);
  RunResult run = run_molsite(site.work(), {"gas", "sets"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string page = read_file(site.html() / "gas_report.html");
  ASSERT_FALSE(page.empty());

  EXPECT_NE(page.find("<p id=\"summary\">7 molecules: 1 without finding, "
                      "<a href=\"#geometry_fault\">1 with a geometry fault</a>, "
                      "<a href=\"#dataset_missing\">1 whose data set is missing</a>, "
                      "<a href=\"#formula_mismatch\">1 whose formula does not match its geometry</a>, "
                      "<a href=\"#close_atoms\">1 with atoms closer than 0.5 \u00C5</a>, "
                      "<a href=\"#short_bond\">1 with a bond far shorter than usual</a>, "
                      "<a href=\"#fragments\">1 in more than one fragment</a>.</p>"),
            std::string::npos)
      << page;
  using Rows = std::vector<std::string>;
  const std::map<std::string, Rows> expected{
      {"geometry_fault", {"2 | Flags &amp; co | Flags | " + std::string(fault_words("flag_letters"))}},
      {"dataset_missing", {"3 | Missing &amp; co | sets/Missing.kvi"}},
      {"formula_mismatch", {"4 | Peroxide &amp; co | H2O2 | H2O | the geometry has 1 O fewer"}},
      {"close_atoms", {"5 | Doubled &amp; co | H2 and H3 | 0.313"}},
      {"short_bond", {"6 | Squeezed &amp; co | C1\u2013C2 | 1.000 | 1.52 | 0.66"}},
      {"fragments", {"7 | Two waters &amp; co | 2"}},
  };
  EXPECT_EQ(report_tables(page), expected);
  // Each row links its molecule's page, which is there.
  const std::regex link("<a href=\"data_molecules/([^\"]+)\">");
  int links = 0;
  for (auto l = std::sregex_iterator(page.begin(), page.end(), link); l != std::sregex_iterator();
       ++l, ++links) {
    const std::string name = std::regex_replace((*l)[1].str(), std::regex("%20"), " ");
    EXPECT_TRUE(fs::is_regular_file(site.pages() / name)) << name;
  }
  EXPECT_EQ(links, 6);

  // The same findings in the JSON catalogue, and the properties each row reads.
  const nlohmann::json json = nlohmann::json::parse(read_file(site.html() / "gas.json"));
  std::map<std::string, std::vector<int>> found;
  for (const nlohmann::json& finding : json["findings"])
    found[finding["code"]] = finding["molecules"].get<std::vector<int>>();
  EXPECT_EQ(found, (std::map<std::string, std::vector<int>>{{"geometry_fault", {2}},
                                                            {"dataset_missing", {3}},
                                                            {"formula_mismatch", {4}},
                                                            {"close_atoms", {5}},
                                                            {"short_bond", {6}},
                                                            {"fragments", {7}}}));
  EXPECT_EQ(json["molecules_without_finding"], 1);
  EXPECT_EQ(json["molecules"][4]["properties"]["closest_pair"]["atoms"], nlohmann::json::parse("[2, 3]"));
  EXPECT_EQ(json["molecules"][5]["properties"]["tightest_bond"]["share_of_covalent_radii"], 0.658);
  EXPECT_TRUE(json["molecules"][1]["properties"].is_null());

  // Nothing in the page runs: no script, no handler, and a policy that names its one style.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_FALSE(std::regex_search(page, std::regex("\\son[a-z]+\\s*=", std::regex::icase)));
  const std::size_t style = page.find("<style>") + 7;
  const std::string sheet = page.substr(style, page.find("</style>") - style);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
                      "'sha256-" +
                      base64(digest_bytes(sha256(sheet))) + "'; base-uri 'none'; form-action 'none'\">"),
            std::string::npos);
  EXPECT_LT(page.find("Content-Security-Policy"), page.find("<style>"));
  // The catalogue links the report.
  EXPECT_NE(
      read_file(site.html() / "gas_catalogue.html").find("<a href=\"gas_report.html\">Quality report</a>"),
      std::string::npos);
}

TEST(QualityReport, AListOfComplexesDoesNotCountFragments) {
  TempSite site;
  write_list(site);
  ASSERT_EQ(run_molsite(site.work(), {"Interm", "sets"}).exit_status, 0);
  const std::string page = read_file(site.html() / "Interm_report.html");
  EXPECT_NE(page.find("7 molecules: 2 without finding, "), std::string::npos);
  EXPECT_EQ(page.find("in more than one fragment</a>"), std::string::npos);
  EXPECT_NE(page.find("Not looked for: the list is one of molecular complexes"), std::string::npos);
  EXPECT_TRUE(report_tables(page)["fragments"].empty());
  const nlohmann::json json = nlohmann::json::parse(read_file(site.html() / "Interm.json"));
  EXPECT_EQ(json["findings"][5]["looked_for"], false);
  EXPECT_TRUE(json["findings"][5]["molecules"].empty());
}

// The bounds of the rules: a pair just under 0.5 Å is too close and one at it is not; a bond
// just under 0.75 of its radii is far too short and one at it is not.
TEST(QualityReport, TheRulesBoundsAreStrict) {
  auto with_bonding = [](Contact pair, Contact bond) {
    MoleculeSummary summary;
    summary.elements = {{6, 2}};
    MolecularProperties p;
    p.point_group = "C1";
    p.bonding = {1, std::nullopt, pair, bond};
    summary.properties = p;
    return summary;
  };
  const double at = 0.75 * 1.52;  // C-C
  SiteList site;
  site.table.molecules.resize(4);
  for (Molecule& m : site.table.molecules)
    m.formula = "C2";
  const std::vector<MoleculeSummary> summaries{
      with_bonding({0.4999, 1, 2, 6, 6}, {1.5, 1, 2, 6, 6}),
      with_bonding({0.5, 1, 2, 6, 6}, {1.5, 1, 2, 6, 6}),
      with_bonding({1.0, 1, 2, 6, 6}, {at - 1e-9, 1, 2, 6, 6}),
      with_bonding({1.2, 1, 2, 6, 6}, {at, 1, 2, 6, 6}),
  };
  const QualityFindings findings = find_quality(site, summaries);
  EXPECT_EQ(findings.of(Finding::close_atoms), std::vector<int>{1});
  EXPECT_EQ(findings.of(Finding::short_bond), std::vector<int>{3});
  EXPECT_EQ(findings.without_finding, 2);
}

}  // namespace
}  // namespace molsite
