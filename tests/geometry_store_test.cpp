// Tests of the geometry store (its columns, counts and ranges) and of the element table in its
// printing and reading forms.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/elements.hpp"
#include "geometry/geometry.hpp"

namespace molsite {
namespace {

TEST(GeometryStore, HoldsAThousandAtomsAndThreeThousandCoordinates) {
  Geometry g;
  EXPECT_EQ(g.atom_capacity(), 1000);
  EXPECT_EQ(g.coordinate_capacity(), 3000);
  // A fresh store holds no atoms, coordinates to optimise or symmetry relations.
  EXPECT_EQ(g.atom_count(), 0);
  EXPECT_EQ(g.real_atom_count(), 0);
  EXPECT_EQ(g.opt_coord_count(), 0);
  EXPECT_EQ(g.sym_count(), 0);
  for (int size : {g.atomic_numbers.size(), g.input_coords.size(), g.cartesian_coords.size(), g.NA.size(),
                   g.NB.size(), g.NC.size(), g.atom_labels.size(), g.atom_masses.size(), g.opt_flags.size()})
    EXPECT_EQ(size, 1000);
  for (int size : {g.opt_coord_list.size(), g.sym_reference_atoms.size(), g.sym_functions.size(),
                   g.sym_dependent_atoms.size(), g.sym_multipliers.size()})
    EXPECT_EQ(size, 3000);
  for (const AtomLabel& label : g.atom_labels)
    EXPECT_EQ(label.view(), std::string(27, ' '));
}

TEST(GeometryStore, CapacityBelowOneGivesNoAtomEntries) {
  for (int capacity : {0, -5}) {
    SCOPED_TRACE(capacity);
    Geometry g(capacity);
    EXPECT_EQ(g.atom_capacity(), 0);
    EXPECT_EQ(g.atom_count(), 0);
    EXPECT_EQ(g.atomic_numbers.size(), 0);
    EXPECT_EQ(g.sym_functions.size(), 0);
    EXPECT_TRUE(g.atoms().empty());
  }
}

// The store keeps every count within its column, so that a range it hands out never leads
// outside the store.
TEST(GeometryStore, CountsStayWithinTheirColumnsAndGiveTheirRanges) {
  Geometry g(4);
  struct Case {
    int requested;
    int atoms;        // atom_count and real_atom_count: 0..4
    int coordinates;  // opt_coord_count and sym_count: 0..12
  } cases[] = {{-3, 0, 0}, {0, 0, 0}, {3, 3, 3}, {4, 4, 4}, {5, 4, 5}, {12, 4, 12}, {9999, 4, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    g.set_atom_count(c.requested);
    g.set_real_atom_count(c.requested);
    g.set_opt_coord_count(c.requested);
    g.set_sym_count(c.requested);
    EXPECT_EQ(g.atom_count(), c.atoms);
    EXPECT_EQ(g.real_atom_count(), c.atoms);
    EXPECT_EQ(g.opt_coord_count(), c.coordinates);
    EXPECT_EQ(g.sym_count(), c.coordinates);
    auto positions = [](Positions range) { return std::vector<int>(range.begin(), range.end()); };
    std::vector<int> atoms, coordinates;
    for (int k = 1; k <= c.atoms; ++k)
      atoms.push_back(k);
    for (int k = 1; k <= c.coordinates; ++k)
      coordinates.push_back(k);
    EXPECT_EQ(positions(g.atoms()), atoms);
    EXPECT_EQ(positions(g.real_atoms()), atoms);
    EXPECT_EQ(positions(g.opt_coords()), coordinates);
    EXPECT_EQ(positions(g.sym_relations()), coordinates);
  }
}

TEST(Column, EntryIBelongsToAtomI) {
  Column<int> column(3, 7);
  EXPECT_EQ(column.size(), 3);
  column[1] = 1;
  column[3] = 3;
  EXPECT_EQ(std::vector<int>(column.begin(), column.end()), (std::vector<int>{1, 7, 3}));
  EXPECT_EQ(Column<int>(-1, 0).size(), 0);
}

#ifndef NDEBUG
// Debug builds (the sanitizer build among them) stop on an index outside 1..size.
TEST(ColumnDeathTest, IndexOutsideTheColumnStopsADebugBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Column<int> column(3, 0);
  EXPECT_DEATH(column[0] = 1, "");
  EXPECT_DEATH(column[4] = 1, "");
  const Column<int>& read_only = column;
  EXPECT_DEATH(static_cast<void>(read_only[-1]), "");
}

// The store's columns are bound to its counts: an entry beyond its count stops a Debug build
// even where the column has room for it.
TEST(ColumnDeathTest, EntryBeyondItsCountStopsADebugBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Geometry g(10);
  g.set_atom_count(3);
  g.set_real_atom_count(2);
  g.set_opt_coord_count(4);
  g.set_sym_count(5);
  g.NA[3] = 1;  // the last entry of each count is in use
  g.atom_masses[2] = 1.0;
  g.opt_coord_list[4] = {1, 1};
  g.sym_multipliers[5] = 1.0;
  EXPECT_DEATH(g.NA[4] = 1, "");
  EXPECT_DEATH(g.atom_masses[3] = 1.0, "");
  EXPECT_DEATH((g.opt_coord_list[5] = {1, 1}), "");
  const Geometry& read_only = g;
  EXPECT_DEATH(static_cast<void>(read_only.sym_multipliers[6]), "");
}
#endif

TEST(ElementTable, PseudoElementsInBothForms) {
  struct Row {
    int z;
    const char* printing;
    const char* reading;
  } rows[] = {
      {98, "Mi", "MI"},  {99, "XX", "XX"},  {100, "+3", "+T"}, {101, "-3", "-T"}, {102, "Cb", "CB"},
      {103, "++", "++"}, {104, " +", "+ "}, {105, "--", "--"}, {106, " -", "- "}, {107, "Tv", "TV"},
      {1, " H", "H "},   {74, " W", "W "},  {92, " U", "U "},  {97, "Bk", "BK"},  {17, "Cl", "CL"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.z);
    EXPECT_EQ(element_symbols[static_cast<std::size_t>(r.z)], r.printing);
    EXPECT_EQ(element_input_symbols[static_cast<std::size_t>(r.z)], r.reading);
    EXPECT_EQ(find_element(r.reading), r.z);
  }
  EXPECT_EQ(dummy_atom, 99);
  EXPECT_EQ(translation_vector, 107);
}

TEST(ElementTable, ChemicalSymbolsOneToNinetySeven) {
  // Written out independently of the table, in periodic order.
  std::istringstream symbols(
      "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se Br Kr "
      "Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb "
      "Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk");
  std::string symbol;
  std::size_t z = 0;
  while (symbols >> symbol) {
    ++z;
    SCOPED_TRACE(symbol);
    ASSERT_LE(z, 97u);
    // Printing form right-justified in mixed case, reading form left-justified in upper case.
    std::string printing = symbol.size() == 1 ? " " + symbol : symbol;
    std::string reading = symbol.size() == 1 ? symbol + " " : symbol;
    for (char& c : reading)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(element_symbols[z], printing);
    EXPECT_EQ(element_input_symbols[z], reading);
  }
  EXPECT_EQ(z, 97u);
}

TEST(ElementTable, EveryReadingFormFindsItsOwnRow) {
  // A repeated code would make its later row unreachable, since the first match wins.
  std::set<std::string_view> seen;
  for (int z = 1; z <= element_count; ++z) {
    std::string_view code = element_input_symbols[static_cast<std::size_t>(z)];
    EXPECT_EQ(code.size(), 2u) << z;
    EXPECT_EQ(element_symbols[static_cast<std::size_t>(z)].size(), 2u) << z;
    EXPECT_TRUE(seen.insert(code).second) << code;
    EXPECT_EQ(find_element(code), z) << code;
  }
  // Codes the reader must resolve itself: the printing forms of sparkles, isotopes, dummy atoms
  // written as "X", a right-justified symbol; codes of another length, in lower case or of
  // characters beyond 7 bits match no row either.
  for (const char* code :
       {"+3", "-3", "D ", "T ", "X ", " H", "  ", "", "C", "C  ", "c ", "\xc3\x89", "C\xff"})
    EXPECT_EQ(find_element(code), 0) << code;
}

}  // namespace
}  // namespace molsite
