// Tests of the catalogue page: its head carries a Content-Security-Policy that names exactly the
// page's own script and style, nothing in it runs or loads besides them, and its data (read back
// by Python's JSON parser) holds one row per molecule in list order, every text of the list as
// plain text, hostile ones included.
#include "site/catalogue_page.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.hpp"
#include "common/sha256.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

Molecule molecule(std::string species, std::string formula, std::string dataset_name,
                  std::array<std::string, 4> references = {}) {
  return Molecule{.formula = std::move(formula),
                  .dataset_name = dataset_name,
                  .species = species,
                  .species_line = species,
                  .reference_lines = std::move(references),
                  .page_stem = make_page_stem(dataset_name)};
}

std::string page_of(const SiteList& site, const std::vector<MoleculeSummary>& summaries) {
  std::ostringstream out;
  write_catalogue_page(out, site, summaries);
  return out.str();
}

// The text between the first `open` after `from` and the next `close`.
std::string between(const std::string& page, const std::string& open, const std::string& close,
                    std::size_t from = 0) {
  const std::size_t start = page.find(open, from);
  if (start == std::string::npos) return {};
  const std::size_t end = page.find(close, start + open.size());
  return page.substr(start + open.size(), end - start - open.size());
}

std::string hash_source(const std::string& text) {
  return "'sha256-" + base64(digest_bytes(sha256(text))) + "'";
}

SiteList hostile_site() {
  SiteList site;
  site.list_name = "small & co";
  site.table.molecules = {
      molecule("<i>(3E)-Penta-1,3-diene</i> (alkenes)", "C5H8", "Pentadiene",
               {"O-H 0.96 &Aring;", "", "<script>alert(1)</script>bent", ""}),
      molecule("<img src=x onerror=alert(1)>", "<svg onload=alert(2)>", "Water dimer, 2",
               {"a &lt;/script&gt;&lt;!-- b"}),
      molecule("Lost \"one\"", "CH4", "A<b>\"c\"\xFF"),
      molecule("Free text", "water", "Free text"),
  };
  return site;
}

// Properties of water: its point group, mass and rotational constants are in the page's data.
MolecularProperties water_properties() {
  MolecularProperties p;
  p.point_group = "C2v";
  p.symmetry_tolerance = 0.01;
  p.molecular_mass = 18.01528;
  p.principal_moments = {0.6144555, 1.1549147, 1.7693702};
  p.rotational_constants = rotational_constants(p.principal_moments, 3);
  p.bonding.fragments = 1;
  return p;
}

std::vector<MoleculeSummary> hostile_summaries() {
  const GeometryFault coincident[] = {GeometryFault::coincident_atoms};
  return {
      summarize(true, ReadOutcome::geometry, {}, std::vector<int>{6, 6, 6, 6, 6, 1, 1, 1, 1, 1, 1, 1, 1},
                true),
      summarize(true, ReadOutcome::geometry, coincident, std::vector<int>{8, 1, 1, 8, 1, 1}, true),
      summarize(false, ReadOutcome::geometry, {}, {}, false),
      summarize(true, ReadOutcome::geometry, {}, std::vector<int>{8, 1, 1}, true, water_properties()),
  };
}

TEST(CataloguePage, ItsPolicyNamesItsOwnScriptAndStyleAndNothingElseRuns) {
  const std::string page = page_of(hostile_site(), hostile_summaries());

  // The policy comes before any style or script, so that it holds for them.
  const std::string policy = between(page, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\">");
  ASSERT_FALSE(policy.empty());
  EXPECT_LT(page.find("Content-Security-Policy"), page.find("<style"));
  // The hashes of the texts as written between the tags, recomputed here.
  const std::string style = between(page, "<style>", "</style>");
  const std::size_t data_end = page.find("</script>");
  const std::string script = between(page, "<script>", "</script>", data_end);
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(policy, "default-src 'none'; script-src " + hash_source(script) + "; style-src " +
                        hash_source(style) + "; img-src 'self'; base-uri 'none'; form-action 'none'");

  // Two script elements: the data, which no browser runs, and the page's own script.
  const std::regex script_tag("<script[^>]*>", std::regex::icase);
  std::vector<std::string> tags;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), script_tag); it != std::sregex_iterator();
       ++it)
    tags.push_back(it->str());
  EXPECT_EQ(tags, (std::vector<std::string>{"<script type=\"application/json\" id=\"catalogue-data\">",
                                            "<script>"}));
  // Outside the script, no handler in markup, no javascript: address, no style attribute, and
  // nothing from another site.
  std::string markup = page;
  markup.erase(markup.find(script), script.size());
  EXPECT_FALSE(std::regex_search(markup, std::regex("\\son[a-z]+\\s*=", std::regex::icase)));
  EXPECT_EQ(markup.find("javascript:"), std::string::npos);
  EXPECT_EQ(markup.find("style="), std::string::npos);
  EXPECT_FALSE(std::regex_search(markup, std::regex("https?:|//")));
  EXPECT_EQ(markup.find("<img"), std::string::npos);
  EXPECT_EQ(markup.find("<svg"), std::string::npos);
  // The data holds no "<" at all, so that no text ends its element or opens a comment in it.
  const std::string data = between(page, "id=\"catalogue-data\">", "</script>");
  EXPECT_EQ(data.find('<'), std::string::npos);

  EXPECT_NE(page.find("<title>small &amp; co: catalogue</title>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"small%20%26%20co.html\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"small%20%26%20co.json\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"small%20%26%20co_report.html\">Quality report</a>"), std::string::npos);
  EXPECT_NE(page.find("<span id=\"count\" role=\"status\">4 of 4</span>"), std::string::npos);
  EXPECT_NE(page.find("role=\"table\" aria-label=\"Molecules\" aria-rowcount=\"5\""), std::string::npos);
}

// Prints the page's data as Python's parser reads it: the fields, then one line per row with
// each value as JSON (ASCII), then the words of the faults.
constexpr const char* data_reader = R"(
import json, sys
page = open(sys.argv[1], encoding="utf-8").read()
start = page.index('id="catalogue-data">') + len('id="catalogue-data">')
d = json.loads(page[start:page.index("</script>", start)])
print(" ".join(d["fields"]))
for row in d["rows"]:
    print(" ".join(json.dumps(value) for value in row))
print(json.dumps(d["faults"], sort_keys=True))
)";

TEST(CataloguePage, ItsDataHoldsEveryMoleculeAsPlainText) {
  testing::TempSite temp;
  temp.write("page.html", page_of(hostile_site(), hostile_summaries()));
  temp.write("read.py", data_reader);
  const testing::RunResult read =
      testing::run_program("/usr/bin/env", temp.work(), {"python3", "read.py", "page.html"});
  ASSERT_EQ(read.exit_status, 0) << read.err;
  EXPECT_EQ(
      testing::split_lines(read.out),
      (std::vector<std::string>{
          "species formula hill formula_hill references faults dataset page file thumbnail group mass "
          "rotation",
          // A formula whose reading gives the geometry's atoms: no Hill formula of its own.
          R"j("(3E)-Penta-1,3-diene (alkenes)" "C5H8" "C5H8" null ["O-H 0.96 \u00c5", "bent"] [] )j"
          R"j("Pentadiene" "Pentadiene" null 1 null null null)j",
          // Markup that would run is no text at all; one that does not match its geometry
          // is sorted as free text (""); a page and a coordinate file of other names.
          R"j("" "" "H4O2" "" ["a </script><!-- b"] ["coincident_atoms"] "Water dimer, 2" "Water%20dimer,%202" )j"
          R"j("Water_dimer__2" 1 null null null)j",
          R"j("Lost \"one\"" "CH4" "" "CH4" [] ["dataset_missing"] "A<b>\"c\"\ufffd" "A_b__c_%FF" )j"
          R"j(null 0 null null null)j",
          // A geometry without fault: its point group, mass (u) and rotational constants (MHz).
          R"j("Free text" "water" "H2O" "" [] [] null "Free%20text" "Free_text" 1 "C2v" 18.015 )j"
          R"j([822483, 437590, 285626])j",
          R"j({"coincident_atoms": "two reference atoms at the same place; the atoms after them are not placed", )j"
          R"j("dataset_missing": "data set missing"})j",
      }));
}

}  // namespace
}  // namespace molsite
