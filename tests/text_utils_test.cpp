// Tests of reading numbers from data-set text and of their nearest integers.
#include "dataset/text_utils.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace molsite {
namespace {

TEST(ReadNumber, FindsAndReadsTheFirstNumber) {
  struct Case {
    const char* text;
    int start;
    double expected;
  } cases[] = {
      {"  -1.5d-1,", 1, -0.15},
      {"abc", 1, 0.0},
      {"E5", 1, 5.0},
      {"x.5", 1, 0.5},
      {"+.5", 1, 0.5},
      {"5.e2", 1, 500.0},
      {"3-4", 1, 3.0},
      {"3-4", 2, -4.0},
      {"1.2.3", 1, 1.2},
      {"1..5", 1, 1.0},
      {"1e5-3", 1, 1.0e-53},
      {"12e", 1, 12.0},
      {"12e ", 1, 12.0},
      {"1.5E+2", 1, 150.0},
      {"2.5d0", 1, 2.5},
      {"1e2e3", 1, 100.0},  // a second exponent letter ends the number
      {"C13", 1, 13.0},
      {"Cl37", 1, 37.0},
      {"H 0.96 1", 3, 0.96},
      {"-", 1, 0.0},
      {"-.", 1, 0.0},
      {"abc", 4, 0.0},  // one beyond the text
      {"abc", 40, 0.0},
      {"12", 0, 12.0},
      {"", 1, 0.0},
      {"  7", 2, 7.0},
      {"x-.5", 1, -0.5},
      {"1.-2", 1, 1.0},  // a point before a sign does not fit, the sign ends the number
      {"-12.", 1, -12.0},
      {"5. 3", 1, 5.0},
      {"1.2.E3", 1, 1200.0},  // a second point does not end a number that an exponent follows
      {"1.5D-3x", 1, 0.0015},
      {"+1 ", 1, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
    double got = read_number(c.text, c.start);
    EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-12);
  }
}

TEST(NearestInt, RoundsHalvesAwayFromZeroAndStaysInsideTheIntegerRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    int expected;
  } cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {2.4999, 2},
      {-0.4, 0},
      {0.0, 0},
      {1e300, INT_MAX},
      {-1e300, INT_MIN},
      {inf, INT_MAX},
      {-inf, INT_MIN},
      {nan, 0},
      {2147483647.4, INT_MAX},
      {2147483646.5, INT_MAX},
      {-2147483647.5, INT_MIN},
      {-2147483648.4, INT_MIN},
      {4294967296.0, INT_MAX},
      {0.49999999999999994, 0},  // the largest double below a half: adding a half would round up
      {-0.49999999999999994, 0},
      {-0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(nearest_int(c.x), c.expected);
  }
}

// Flags and connectivity are read as integers directly when they are plain integers; every
// text gives the nearest integer of the number read_number finds, plain or not.
TEST(NearestIntAt, IsTheNearestIntegerOfTheNumberRead) {
  struct Case {
    const char* text;
    int start;
    int expected;
  } cases[] = {
      {"+1 ", 1, 1},
      {"-0", 1, 0},
      {"12 3", 1, 12},
      {"12 3", 3, 3},
      {"7x", 1, 7},
      {"123456789", 1, 123456789},
      {"-1234567890", 1, -1234567890},  // ten digits: read as a number
      {"99999999999", 1, INT_MAX},
      {"1.6", 1, 2},
      {"-2.5", 1, -3},
      {"5.", 1, 5},
      {"2e1", 1, 20},
      {"3D", 1, 3},
      {"+-3", 1, -3},  // the number starts at the "-"
      {"  7", 1, 7},
      {"T", 1, 0},
      {"", 1, 0},
      {"12", 0, 12},
      {"12", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
    EXPECT_EQ(nearest_int_at(c.text, c.start), c.expected);
    EXPECT_EQ(nearest_int_at(c.text, c.start), nearest_int(read_number(c.text, c.start)));
  }
}

// Fractions are summed digit by digit, each digit weighing a tenth of the one before: the value
// of a long fraction is exactly that sum, bit for bit, however the weights are obtained.
TEST(ReadNumber, FractionsAreTheDigitByDigitSum) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 45);
  for (int k = 0; k < 2000; ++k) {
    std::string text = std::to_string(k) + ".";
    double whole = static_cast<double>(k);
    double fraction = 0.0;
    double weight = 1.0;
    for (int n = length(random); n > 0; --n) {
      int d = digit(random);
      text += static_cast<char>('0' + d);
      weight /= 10.0;
      fraction += d * weight;
    }
    SCOPED_TRACE(text);
    EXPECT_EQ(read_number(text, 1), whole + fraction);
    EXPECT_EQ(read_number("-" + text, 1), -(whole + fraction));
  }
}

// Integer parts are summed digit by digit too, each step rounded to a double once the value
// passes 2^53: however long the integer part, and with or without a fraction, the value is that
// sum bit for bit.
TEST(ReadNumber, WholeNumbersAreTheDigitByDigitSum) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int length = 1; length <= 24; ++length) {
    for (int k = 0; k < 50; ++k) {
      std::string text;
      double whole = 0.0;
      for (int n = 0; n < length; ++n) {
        int d = digit(random);
        text += static_cast<char>('0' + d);
        whole = 10.0 * whole + d;
      }
      SCOPED_TRACE(text);
      EXPECT_EQ(read_number(text, 1), whole);
      EXPECT_EQ(read_number(" -" + text + ".5 ", 1), -(whole + 0.5));
    }
  }
}

}  // namespace
}  // namespace molsite
