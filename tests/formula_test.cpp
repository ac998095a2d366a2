#include "geometry/formula.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace molsite {
namespace {

// Each reading of a formula text in Hill order; no reading for a text that is not a formula.
std::vector<std::string> hill_readings(std::string_view text) {
  // The order of the readings is kept, so the tables also pin which one comes first.
  std::vector<std::string> out;
  for (const ElementCounts& counts : formula_readings(text))
    out.push_back(hill_formula(counts));
  return out;
}

// An empty list marks a text that must be refused. Digits right before a sign give two readings:
// "Fe3+" is three atoms first and a charge of 3 second, while after a closing bracket, as in
// "[Cu(NH3)4]2+", the charge comes first. A blank, caret or parenthesis that sets the charge apart
// leaves one reading.
TEST(Formula, ReadsPlainFormulasAndLeavesFreeTextAlone) {
  struct Case {
    const char* text;
    std::vector<std::string> readings;
  } cases[] = {
      {"H2O", {"H2O"}},
      {"  C2H6O  ", {"C2H6O"}},
      {"CH3OH", {"CH4O"}},
      {"HCl", {"ClH"}},
      {"C6H5Cl", {"C6H5Cl"}},
      {"CHCl3", {"CHCl3"}},
      {"CO", {"CO"}},  // carbon and oxygen
      {"Co", {"Co"}},  // cobalt
      {"D2O", {"H2O"}},
      {"CH3T", {"CH4"}},
      {"(H2O)2", {"H4O2"}},
      {"Fe(CO)5", {"C5FeO5"}},
      {"Ca(OH)2", {"CaH2O2"}},
      {"[NH4]+", {"H4N"}},
      {"[Cu(NH3)4]2+", {"CuH12N4", "Cu2H24N8"}},
      {"NH4+", {"H4N", "HN"}},
      {"Fe3+", {"Fe3", "Fe"}},
      {"H3O+", {"H3O"}},
      {"SO4--", {"O4S"}},
      {"SO4 2-", {"O4S"}},
      {"SO4^2-", {"O4S"}},
      {"SO4(2-)", {"O4S"}},
      {"NH4^+", {"H4N"}},
      {"Fe+3", {"Fe"}},
      {"CuSO4.5H2O", {"CuH10O9S"}},
      {"CuSO4\xC2\xB7"
       "5H2O",
       {"CuH10O9S"}},
      {"C6H6*C6H6", {"C12H12"}},
      // not plain formulas
      {"", {}},
      {"-", {}},
      {"?", {}},
      {"+", {}},
      {"Water", {}},
      {"Benzene", {}},
      {"ethane TS", {}},
      {"H<sub>2</sub>O", {}},
      {"H2 O", {}},
      {"2H2O", {}},
      {"13CH4", {}},
      {"C0", {}},
      {"Xx", {}},
      {"Cf", {}},  // element 98 and above are not in the table
      {"Tv", {}},
      {"(H2O", {}},
      {"H2O)", {}},
      {"()", {}},
      {"H2O.", {}},
      {"(H2O.H2O)", {}},
      {"NaCl 2", {}},
      {"C1234567890", {}},
      {"C999999999(C999999999)999999999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hill_readings(c.text), c.readings);
    // parse_formula is held only to the same yes or no as formula_readings; which reading it picks
    // is not checked here.
    EXPECT_EQ(parse_formula(c.text).has_value(), !c.readings.empty());
  }
}

// Reading that went one call deeper for each of 100000 parentheses could run out of stack, so such
// a text has to be refused.
TEST(Formula, DeepGroupsAreNoFormulaButDoNotExhaustTheStack) {
  std::string deep = std::string(100000, '(') + "H" + std::string(100000, ')');
  EXPECT_FALSE(parse_formula(deep));
  // Twenty levels must still be read, and the closing 2 has to reach the innermost H.
  EXPECT_EQ(hill_readings(std::string(20, '(') + "H" + std::string(20, ')') + "2"),
            std::vector<std::string>{"H2"});
}

TEST(Formula, HillOrderPutsCarbonAndHydrogenFirstOnlyWithCarbon) {
  EXPECT_EQ(hill_order({{1, 5}, {6, 2}, {8, 1}, {17, 1}, {5, 1}}), (std::vector<int>{6, 1, 5, 17, 8}));
  EXPECT_EQ(hill_order({{1, 1}, {17, 1}, {11, 1}}), (std::vector<int>{17, 1, 11}));
  // By symbol, not by element number: Cl before Co before Cu, and C before Cl.
  EXPECT_EQ(hill_order({{29, 1}, {27, 1}, {17, 1}}), (std::vector<int>{17, 27, 29}));
  EXPECT_EQ(hill_order({{17, 1}, {6, 1}, {2, 1}}), (std::vector<int>{6, 17, 2}));
  EXPECT_EQ(describe_difference({{17, 1}, {1, 1}}, {{1, 2}, {6, 1}}),
            "the geometry has 1 C more, 1 H more and 1 Cl fewer");
}

TEST(Formula, GeometryCountsLeaveOutEverythingButRealElements) {
  // One 6, four 1s and one 97 are counted; 0, -1 and 98 to 108 are left out.
  std::vector<int> atoms = {6, 99, 1, 1, 1, 1, 98, 100, 101, 102, 103, 104, 105, 106, 107, 97, 0, -1, 108};
  EXPECT_EQ(hill_formula(geometry_element_counts(atoms)), "CH4Bk");
  EXPECT_EQ(hill_formula(geometry_element_counts({})), "");
}

// The difference is told from the geometry's side and against the first reading: "NH4+" with three
// hydrogens lacks 1 H as H4N, though as HN it would have 2 too many.
TEST(Formula, MismatchWarningNamesBothFormulasAndTheDifference) {
  struct Case {
    const char* formula;
    std::vector<int> atoms;
    const char* warning;  // nullptr: no warning
  } cases[] = {
      {"H2O", {8, 1, 1}, nullptr},
      {"H2O", {1, 8, 1}, nullptr},
      {" HCN   ", {1, 6, 7}, nullptr},
      {"H2O2", {8, 1, 1}, R"(formula "H2O2" does not match the geometry's H2O (the geometry has 1 O fewer))"},
      {"C2H6O",
       {6, 6, 8, 1, 1, 1, 1, 1},
       R"(formula "C2H6O" does not match the geometry's C2H5O (the geometry has 1 H fewer))"},
      {"CH3Cl",
       {6, 1, 1, 1, 35},
       R"(formula "CH3Cl" does not match the geometry's CH3Br (the geometry has 1 Br more and 1 Cl fewer))"},
      {"CO",
       {27},
       R"(formula "CO" does not match the geometry's Co (the geometry has 1 C fewer, 1 Co more and 1 O fewer))"},
      {"(H2O)2", {8, 1, 1, 8, 1, 1}, nullptr},
      {"(H2O)2",
       {8, 1, 1},
       R"(formula "(H2O)2" does not match the geometry's H2O (the geometry has 2 H fewer and 1 O fewer))"},
      {"NH4+", {7, 1, 1, 1, 1}, nullptr},
      {"NH4+",
       {7, 1, 1, 1},
       R"(formula "NH4+" does not match the geometry's H3N (the geometry has 1 H fewer))"},
      {"Fe3+", {26}, nullptr},
      {"[Cu(NH3)4]2+", {29, 7, 1, 1, 1, 7, 1, 1, 1, 7, 1, 1, 1, 7, 1, 1, 1}, nullptr},
      {"SO4 2-", {16, 8, 8, 8, 8}, nullptr},
      {"SO4 2-",
       {16, 8, 8, 8},
       R"(formula "SO4 2-" does not match the geometry's O3S (the geometry has 1 O fewer))"},
      {"D2O", {1, 1, 8}, nullptr},
      {"CH4", {6, 99, 1, 1, 1, 1, 100, 107}, nullptr},
      {"Water", {6}, nullptr},
      {"-", {6}, nullptr},
      {"H2O", {}, nullptr},
      {"H2O", {99, 107}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    std::optional<std::string> warning = formula_mismatch(c.formula, c.atoms);
    // The text is streamed only when the expectation fails, that is when there is a warning to
    // dereference; value_or does the same duty for a warning that is missing.
    if (c.warning == nullptr)
      EXPECT_FALSE(warning) << *warning;
    else
      EXPECT_EQ(warning.value_or("(none)"), c.warning);
  }
}

}  // namespace
}  // namespace molsite
