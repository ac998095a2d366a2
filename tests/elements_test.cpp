// Tests of the element table's facts and of the bond rule that goes by its radii. The symbols and
// their reading codes are tested with the geometry store (geometry_store_test.cpp).
#include "geometry/elements.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace molsite {
namespace {

TEST(ElementFacts, MassesAreThoseOfThePublishedTables) {
  // Standard atomic weights (IUPAC 2021, abridged or conventional) and the masses of the most
  // abundant isotopes, typed here from the tables themselves rather than from element_facts.
  const struct {
    int z;
    const char* symbol;
    double weight;
    double monoisotopic;
  } elements[] = {
      {1, "H", 1.008, 1.00782503223},
      {6, "C", 12.011, 12.0},
      {7, "N", 14.007, 14.00307400443},
      {8, "O", 15.999, 15.99491461957},
      {9, "F", 18.998, 18.99840316273},
      {11, "Na", 22.990, 22.9897692820},
      {15, "P", 30.974, 30.97376199842},
      {16, "S", 32.06, 31.9720711744},
      {17, "Cl", 35.45, 34.968852682},
      {26, "Fe", 55.845, 55.93493633},
      {29, "Cu", 63.546, 62.92959772},
      {35, "Br", 79.904, 78.9183376},
      {53, "I", 126.90, 126.9044719},
      {78, "Pt", 195.08, 194.9647917},
      {80, "Hg", 200.59, 201.97064340},
      {92, "U", 238.03, 238.0507884},
      // No standard atomic weight: the longest-lived isotope in both columns.
      {43, "Tc", 97.9072124, 97.9072124},
      {86, "Rn", 222.0175782, 222.0175782},
      {97, "Bk", 247.0703073, 247.0703073},
  };
  for (const auto& e : elements) {
    SCOPED_TRACE(e.symbol);
    EXPECT_EQ(element_symbol(e.z), e.symbol);
    EXPECT_EQ(standard_atomic_weight(e.z), e.weight);
    EXPECT_EQ(monoisotopic_mass(e.z), e.monoisotopic);
  }
}

TEST(ElementFacts, RadiiAndColoursOfTheUsualElements) {
  const struct {
    int z;
    double radius;
    std::uint32_t colour;
  } elements[] = {
      {1, 0.31, 0xFFFFFF}, {6, 0.76, 0x909090},  {7, 0.71, 0x3050F8},  {8, 0.66, 0xFF0D0D},
      {9, 0.57, 0x90E050}, {17, 1.02, 0x1FF01F}, {26, 1.32, 0xE06633}, {97, 1.68, 0x8A4FE3},
  };
  for (const auto& e : elements) {
    SCOPED_TRACE(e.z);
    EXPECT_EQ(covalent_radius(e.z), e.radius);
    EXPECT_EQ(element_colour(e.z), e.colour);
  }
  EXPECT_TRUE(is_real_element(1) && is_real_element(last_real_element));
  EXPECT_FALSE(is_real_element(0) || is_real_element(98) || is_real_element(dummy_atom));
  EXPECT_EQ(element_symbol(translation_vector), "Tv");
  EXPECT_EQ(element_symbol(104), "+");
}

TEST(ElementFacts, VanDerWaalsRadiiOfThePublishedTables) {
  // Alvarez (2013), and Mantina et al. (2009) where Alvarez gives none; typed from the papers.
  const struct {
    int z;
    double radius;
  } elements[] = {
      {1, 1.20},  {6, 1.77},  {7, 1.66},  {8, 1.50},  {9, 1.46},  {15, 1.90}, {16, 1.89},
      {17, 1.82}, {26, 2.44}, {53, 2.04}, {79, 2.32}, {86, 2.20}, {88, 2.83}, {97, 3.40},
  };
  for (const auto& e : elements) {
    SCOPED_TRACE(e.z);
    EXPECT_EQ(van_der_waals_radius(e.z), e.radius);
  }
}

TEST(BondRule, BondedFromJustAboveTheShortestBondUpToTheRadiiAndTheTolerance) {
  const double above = std::numeric_limits<double>::infinity();
  const double longest_cc = 0.76 + 0.76 + 0.45;
  ASSERT_EQ(longest_bond(6, 6), longest_cc);
  const struct {
    const char* pair;
    int z1, z2;
    double d;
    bool bonded;
  } cases[] = {
      {"C-C at the longest bond", 6, 6, longest_cc, true},
      {"C-C just beyond it", 6, 6, std::nextafter(longest_cc, above), false},
      {"H-H at the shortest bond: one place", 1, 1, 0.4, false},
      {"H-H just beyond the shortest bond", 1, 1, std::nextafter(0.4, above), true},
      {"atoms at one place", 6, 6, 0.0, false},
      {"C-H in methane", 6, 1, 1.09, true},
      {"H...H in methane", 1, 1, 1.78, false},
      {"O-H...O of a hydrogen bond", 8, 1, 1.9, false},
      {"Fe-Cl", 26, 17, 2.2, true},
      {"Bk-Bk, the last element", 97, 97, 3.5, true},
      {"a distance that is no number", 6, 6, std::nan(""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pair);
    EXPECT_EQ(bonded(c.z1, c.z2, c.d), c.bonded);
    EXPECT_EQ(bonded(c.z2, c.z1, c.d), c.bonded);
  }
}

}  // namespace
}  // namespace molsite
