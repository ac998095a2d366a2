// Tests of the JSON catalogue: read back by a real JSON parser (Python's, strict about control
// characters in strings), it says what the list and the summaries say, hostile names included,
// and the author's HTML as its plain text.
#include "site/catalogue_json.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/web_text.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::TempSite;

// Reads the JSON file with Python's parser and prints one line per molecule, every string as the
// hexadecimal of its UTF-8 bytes, so that the comparison sees exactly what the parser read.
constexpr const char* reader = R"(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
h = lambda s: "null" if s is None else s.encode("utf-8").hex()
print(h(d["list"]), h(d["molsite_version"]), len(d["molecules"]))
for m in d["molecules"]:
    print(m["number"], h(m["species"]), h(m["formula"]), h(m["dataset"]),
          ",".join(h(r) for r in m["references"]), h(m["page"]), h(m["coordinates"]), h(m["thumbnail"]),
          m["atoms"], ",".join("%s:%d" % e for e in m["elements"].items()), h(m["hill_formula"]),
          ",".join(f["code"] + "=" + h(f["words"]) for f in m["faults"]), m["dataset_missing"])
)";

std::string hex(const std::string& text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : valid_utf8(text)) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

Molecule molecule(std::string species, std::string formula, std::string dataset_name,
                  std::array<std::string, 4> references = {}) {
  Molecule m{.formula = std::move(formula),
             .dataset_name = dataset_name,
             .species = species,
             .species_line = species,
             .reference_lines = std::move(references),
             .page_stem = make_page_stem(dataset_name)};
  return m;
}

TEST(CatalogueJson, AParserReadsBackWhatTheListAndTheSummariesSay) {
  SiteList site;
  site.list_name = "list \"q\" \\ \x01";
  site.table.molecules = {
      molecule("<i>Water</i><img src=x onerror=alert(1)>", "H<sub>2</sub>O", "Water",
               {"  O-H 0.96 &Aring;", "", "second \"quoted\"", "<br>"}),
      molecule(std::string("tab\there nul\0 \x1F del\x7F", 20), "C2\\H6", "back\\slash \"and\" quote",
               {"line\nbreak", "\xFFlatin\xE9", "\xE2\x80\xA8separator", "Jure\xC4\x8Dka"}),
      molecule("Missing", "CH4", "Missing one"),
  };
  MoleculeSummary water = summarize(true, ReadOutcome::geometry, {}, std::vector<int>{8, 1, 1}, true);
  const GeometryFault faults[] = {GeometryFault::label_too_long};
  MoleculeSummary odd = summarize(true, ReadOutcome::not_a_geometry, faults, {}, false);
  MoleculeSummary missing = summarize(false, ReadOutcome::geometry, {}, {}, false);
  const std::vector<MoleculeSummary> summaries{water, odd, missing};

  TempSite temp;
  std::ostringstream json;
  write_catalogue_json(json, site, summaries, "1.0.0");
  temp.write("catalogue.json", json.str());
  temp.write("read.py", reader);
  const testing::RunResult read =
      testing::run_program("/usr/bin/env", temp.work(), {"python3", "read.py", "catalogue.json"});
  ASSERT_EQ(read.exit_status, 0) << read.err;

  const std::vector<std::string> expected{
      hex(site.list_name) + " " + hex("1.0.0") + " 3",
      "1 " + hex("Water") + " " + hex("H2O") + " " + hex("Water") + " " + hex("O-H 0.96 \xC3\x85") + "," +
          hex("second \"quoted\"") + " " + hex("data_molecules/Water_jmol.html") + " " +
          hex("data_molecules/Water.xyz") + " " + hex("data_molecules/Water.svg") + " 3 H:2,O:1 " +
          hex("H2O") + "  False",
      "2 " + hex(std::string("tab here nul\0 \x1F del\x7F", 20)) + " " + hex("C2\\H6") + " " +
          hex("back\\slash \"and\" quote") + " " + hex("line break") + "," + hex("\xFFlatin\xE9") + "," +
          hex("\xE2\x80\xA8separator") + "," + hex("Jure\xC4\x8Dka") + " " +
          hex("data_molecules/back_slash _and_ quote_jmol.html") + " " +
          hex("data_molecules/back_slash__and__quote.xyz") + " null 0  " + hex("") +
          " not_a_geometry=" + hex(std::string(fault_words("not_a_geometry"))) +
          ",label_too_long=" + hex(std::string(fault_words("label_too_long"))) + " False",
      "3 " + hex("Missing") + " " + hex("CH4") + " " + hex("Missing one") + "  " +
          hex("data_molecules/Missing one_jmol.html") + " " + hex("data_molecules/Missing_one.xyz") +
          " null 0  " + hex("") + "  True",
  };
  EXPECT_EQ(testing::split_lines(read.out), expected);
}

}  // namespace
}  // namespace molsite
