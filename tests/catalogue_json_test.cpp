// Tests of the JSON catalogue: read back by a real JSON parser (Python's, strict about control
// characters in strings), it says what the list and the summaries say, hostile names included,
// and the author's HTML as its plain text.
#include "site/catalogue_json.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/web_text.hpp"
#include "support/test_support.hpp"
#include "support/textbook_molecules.hpp"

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

// The text goes through valid_utf8 first because the parser can only return valid UTF-8: a stray
// byte such as \xFF can match only in its repaired form. The loop takes unsigned characters so
// that bytes from 0x80 up give indices 0 to 15: 0xC4 gives 12 and 4, "c4".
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
  write_catalogue_json(json, site, summaries, find_quality(site, summaries), "1.0.0");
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

// Every property with its unit, as a JSON library reads it: a bent molecule, a linear one, a
// single atom, and a geometry with a fault (no properties); and the findings by molecule.
TEST(CatalogueJson, PropertiesAndFindingsReadBackWithTheirUnits) {
  auto properties_of = [](const std::vector<MolecularAtom>& atoms) {
    std::vector<MolecularAtom> numbered = atoms;
    for (std::size_t k = 0; k < numbered.size(); ++k)
      numbered[k].number = static_cast<int>(k) + 1;
    return molecular_properties(numbered, testing::test_bond_rule, {.symmetry_tolerance = 0.05});
  };
  using testing::make_atom;
  SiteList site;
  site.list_name = "gas";
  site.table.molecules = {molecule("Water", "H2O", "Water"), molecule("HCN", "HCN", "HCN"),
                          molecule("Xenon", "Xe", "Xenon"), molecule("Faulty", "CO", "Faulty"),
                          molecule("Squeezed", "H2O2", "Squeezed")};
  const std::vector<int> water_atoms{8, 1, 1}, hcn_atoms{1, 6, 7}, xenon_atoms{54}, co_atoms{6, 8};
  const GeometryFault faults[] = {GeometryFault::flag_letters};
  // Two atoms 0.3 Å apart and a bond of 0.6 Å: each finding, and the formula is not the atoms'.
  const std::vector<MolecularAtom> squeezed{make_atom(8, {0, 0, 0}), make_atom(1, {0.6, 0, 0}),
                                            make_atom(1, {0.9, 0, 0})};
  std::vector<MoleculeSummary> summaries{
      summarize(true, ReadOutcome::geometry, {}, water_atoms, true, properties_of(testing::water_atoms())),
      summarize(true, ReadOutcome::geometry, {}, hcn_atoms, true,
                properties_of(
                    {make_atom(1, {0, 0, -1.066}), make_atom(6, {0, 0, 0}), make_atom(7, {0, 0, 1.156})})),
      summarize(true, ReadOutcome::geometry, {}, xenon_atoms, true,
                properties_of({make_atom(54, {1, 2, 3})})),
      summarize(true, ReadOutcome::geometry, faults, co_atoms, true),
      summarize(true, ReadOutcome::geometry, {}, water_atoms, true, properties_of(squeezed)),
  };
  summaries[4].formula_differs = true;  // as the build finds for "H2O2"
  std::ostringstream out;
  write_catalogue_json(out, site, summaries, find_quality(site, summaries), "1.0.0");
  const nlohmann::json json = nlohmann::json::parse(out.str());

  const nlohmann::json& water = json["molecules"][0]["properties"];
  EXPECT_EQ(water["point_group"], "C2v");
  EXPECT_EQ(water["point_group_ascii"], "C2v");
  EXPECT_EQ(water["symmetry_tolerance_angstrom"], 0.05);
  EXPECT_EQ(water["molecular_mass_u"], 18.015);
  EXPECT_EQ(water["monoisotopic_mass_u"], 18.010565);
  EXPECT_EQ(water["isotopes_given"], false);
  EXPECT_EQ(water["principal_moments_u_angstrom2"], nlohmann::json::parse("[0.614456, 1.15491, 1.76937]"));
  EXPECT_EQ(water["rotational_constants_mhz"], nlohmann::json::parse("[822483, 437590, 285626]"));
  EXPECT_EQ(water["rotational_constants_per_cm"], nlohmann::json::parse("[27.4351, 14.5964, 9.52747]"));
  EXPECT_EQ(water["fragments"], 1);
  EXPECT_EQ(
      water["closest_pair"],
      nlohmann::json::parse(R"({"atoms": [1, 2], "elements": ["O", "H"], "distance_angstrom": 0.9572})"));
  EXPECT_EQ(water["closest_nonbonded"]["atoms"], nlohmann::json::parse("[2, 3]"));
  EXPECT_EQ(water["tightest_bond"]["covalent_radii_angstrom"], 0.97);
  EXPECT_EQ(water["tightest_bond"]["share_of_covalent_radii"], 0.987);

  const nlohmann::json& hcn = json["molecules"][1]["properties"];
  EXPECT_EQ(hcn["point_group"], "C\u221Ev");
  EXPECT_EQ(hcn["point_group_ascii"], "Cinfv");
  EXPECT_EQ(hcn["rotational_constants_mhz"], nlohmann::json::parse("[44324.2]"));
  const nlohmann::json& xenon = json["molecules"][2]["properties"];
  EXPECT_EQ(xenon["point_group"], "Kh");
  EXPECT_TRUE(xenon["rotational_constants_mhz"].empty());
  EXPECT_TRUE(xenon["closest_pair"].is_null());
  EXPECT_TRUE(json["molecules"][3]["properties"].is_null());

  std::map<std::string, std::vector<int>> found;
  for (const nlohmann::json& finding : json["findings"])
    found[finding["code"]] = finding["molecules"].get<std::vector<int>>();
  EXPECT_EQ(found, (std::map<std::string, std::vector<int>>{{"geometry_fault", {4}},
                                                            {"dataset_missing", {}},
                                                            {"formula_mismatch", {5}},
                                                            {"close_atoms", {5}},
                                                            {"short_bond", {5}},
                                                            {"fragments", {}}}));
  EXPECT_EQ(json["findings"][3]["below_angstrom"], 0.5);
  EXPECT_EQ(json["findings"][4]["below_share_of_covalent_radii"], 0.75);
  EXPECT_EQ(json["findings"][5]["looked_for"], true);
  EXPECT_EQ(json["molecules_without_finding"], 3);
  EXPECT_TRUE(json["masses"]["molecular_mass"].get<std::string>().starts_with("the standard atomic weights"));
}

}  // namespace
}  // namespace molsite
