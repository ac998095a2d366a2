#include "common/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace molsite {
namespace {

TEST(Fields, IntegersAreRightAlignedOrAsterisks) {
  struct Case {
    long long value;
    int width;
    const char* expected;
  } cases[] = {
      {1, 5, "    1"},      {12345, 5, "12345"}, {123456, 5, "*****"}, {-1234, 5, "-1234"},
      {-12345, 5, "*****"}, {0, 1, "0"},         {1000, 6, "  1000"},  {7, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(to_string(int_field(c.value, c.width)), c.expected);
  }
}

TEST(Fields, FixedPointRoundsLikePrintfAndGuardsItsWidth) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  } cases[] = {
      {0.0, 12, 5, "     0.00000"},
      {0.5, 13, 8, "   0.50000000"},
      {-0.1, 13, 8, "  -0.10000000"},
      {180.0, 13, 7, "  180.0000000"},
      {1.234565, 10, 5, "   1.23456"},     // printf rounds the binary value 1.2345649999...
      {1.234566, 10, 5, "   1.23457"},     // rounding at the last decimal
      {-0.000001, 12, 5, "    -0.00000"},  // printf keeps the sign of a tiny negative
      {99999.5, 12, 5, "99999.50000"},     // padded to the width below
      {123456.0, 12, 5, "123456.00000"},   // exactly fills the field
      {1234567.0, 12, 5, "************"},  // one too many
      {-123456.0, 12, 5, "************"},  // the sign needs its column too
      {1.5, 1, 0, "2"},
      {1e300, 12, 5, "************"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string expected = c.expected;
    if (expected.size() < static_cast<std::size_t>(c.width))
      expected.insert(0, static_cast<std::size_t>(c.width) - expected.size(), ' ');
    EXPECT_EQ(to_string(fixed_field(c.value, c.width, c.decimals)), expected);
  }
}

TEST(Fields, NonFiniteValuesAreAsterisks) {
  EXPECT_EQ(to_string(fixed_field(std::numeric_limits<double>::infinity(), 6, 2)), "******");
  EXPECT_EQ(to_string(fixed_field(std::nan(""), 6, 2)), "******");
}

TEST(Fields, NumberWidthGrowsWithTheDecimalLengthOfTheNumber) {
  struct Case {
    double x;
    int width;
  } cases[] = {
      {0, 1}, {2, 1}, {3, 2}, {30, 2}, {31, 3}, {315, 3}, {316, 4}, {3161, 4}, {3162, 5}, {31621, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(number_width(c.x), c.width);
  }
}

}  // namespace
}  // namespace molsite
