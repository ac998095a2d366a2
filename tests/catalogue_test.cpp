// Tests of the molecule summaries: what a geometry gives, the text the build record keeps and
// its reading back, and when the geometry's formula is shown beside the list's.
#include "site/catalogue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace molsite {
namespace {

TEST(MoleculeSummary, GeometryGivesElementsAndFaultsAndTheTextReadsBackTheSame) {
  const std::vector<int> atoms{8, 1, 99, 1, 107, 6};  // a dummy atom and a translation vector
  const GeometryFault faults[] = {GeometryFault::too_many_atoms, GeometryFault::coincident_atoms};
  const MoleculeSummary faulty = summarize(true, ReadOutcome::geometry, faults, atoms, true);
  EXPECT_EQ(faulty.elements, (ElementCounts{{1, 2}, {6, 1}, {8, 1}}));
  EXPECT_EQ(faulty.atom_count(), 4);
  EXPECT_EQ(faulty.faults, (std::vector<std::string>{"too_many_atoms", "coincident_atoms"}));

  const MoleculeSummary missing = summarize(false, ReadOutcome::geometry, {}, atoms, false);
  EXPECT_TRUE(missing.dataset_missing);
  EXPECT_TRUE(missing.elements.empty());
  const MoleculeSummary no_geometry = summarize(true, ReadOutcome::record_file, {}, {}, false);
  EXPECT_EQ(no_geometry.faults, std::vector<std::string>{"record_file"});
  EXPECT_EQ(fault_words("record_file"), "no geometry: the data set reads as a protein data bank record file");
  EXPECT_EQ(fault_words("too_many_atoms"), "more atoms than a geometry may have; the first ones are kept");

  // A geometry without fault keeps its properties.
  MolecularProperties water;
  water.point_group = "C2v";
  water.symmetry_tolerance = 0.01;
  water.molecular_mass = 18.015;
  water.monoisotopic_mass = 18.0105646837;
  water.principal_moments = {0.6144555, 1.1549147, 1.7693702};
  water.rotational_constants = rotational_constants(water.principal_moments, 3);
  water.bonding = {1, Contact{1.5139, 2, 3, 1, 1}, Contact{0.9572, 1, 2, 8, 1}, Contact{0.9572, 1, 2, 8, 1}};
  const std::vector<int> water_atoms{8, 1, 1};
  const MoleculeSummary good = summarize(true, ReadOutcome::geometry, {}, water_atoms, true, water);
  EXPECT_EQ(good.properties, water);

  for (const MoleculeSummary& summary : {faulty, missing, no_geometry, good, MoleculeSummary{}}) {
    SCOPED_TRACE(summary.text());
    EXPECT_EQ(summary.text().find('\n'), std::string::npos);
    EXPECT_EQ(MoleculeSummary::from_text(summary.text()), summary);
  }
  MoleculeSummary differs = good;
  differs.formula_differs = true;
  EXPECT_EQ(MoleculeSummary::from_text(differs.text()), differs);
  EXPECT_EQ(faulty.text(), "0 1 0|1:2,6:1,8:1|too_many_atoms,coincident_atoms|");
  EXPECT_EQ(good.text(), "0 1 0|1:2,8:1||" + properties_record(water));
  EXPECT_TRUE(differs.text().starts_with("0 1 1|"));
}

TEST(MoleculeSummary, DamagedTextsAreRefused) {
  for (const char* text :
       {"", "0 1", "2 0|||", "0 1|1:2,||", "0 1|1:0||", "0 1|98:1||", "0 1|1:2|no_such_fault|", "0 1|1:2|x|y",
        "0 1|a:2||", "0 1|1:-2||", "0 1|1:2|", "0 1|1:2|no_atoms,|", "0 1|1:2||group=C2v"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(MoleculeSummary::from_text(text));
  }
}

TEST(MoleculeSummary, TheReportsFormulaCheckReadsThePlainTextAndLeavesFreeTextAlone) {
  const ElementCounts water{{1, 2}, {8, 1}};
  for (const auto& [formula, differs] :
       std::vector<std::pair<std::string, bool>>{{"H2O", false},
                                                 {"H<sub>2</sub>O", false},
                                                 {"H2O2", true},
                                                 {"H<sub>2</sub>O<sub>2</sub>", true},
                                                 {"Water", false},
                                                 {"", false}}) {
    SCOPED_TRACE(formula);
    EXPECT_EQ(formula_differs(formula, water), differs);
  }
  EXPECT_FALSE(formula_differs("H2O2", ElementCounts{}));
}

// The comparison is by element counts, not by spelling: OH2 equals H2O, and (H2O)2 multiplies out
// to four of element 1 and two of element 8. H3O+ has one hydrogen too many for water. A geometry
// without elements has nothing to show, so it does not count as different.
TEST(MoleculeSummary, GeometryFormulaIsShownWhereNoReadingOfTheListsFormulaGivesIt) {
  const ElementCounts water{{1, 2}, {8, 1}};
  const ElementCounts dimer{{1, 4}, {8, 2}};
  const struct {
    const char* formula;
    const ElementCounts& geometry;
    bool differs;
  } cases[] = {
      {"H2O", water, false},  {"OH2", water, false}, {"(H2O)2", dimer, false},        {"H2O", dimer, true},
      {"Water", water, true}, {"H3O+", water, true}, {"H2O", ElementCounts{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(geometry_formula_differs(c.formula, c.geometry), c.differs);
  }
}

}  // namespace
}  // namespace molsite
