#include "common/fields.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace molsite {
namespace {

TEST(Fields, IntegersAreRightAlignedOrAsterisks) {
  struct Case {
    long long value;
    int width;
    const char* expected;
  } cases[] = {
      {1, 5, "    1"},
      {12345, 5, "12345"},
      {123456, 5, "*****"},
      {-1234, 5, "-1234"},
      {-12345, 5, "*****"},
      {0, 1, "0"},
      {1000, 6, "  1000"},
      {7, 0, ""},
      {9, 1, "9"},  // digit counts at the powers of ten and of two
      {10, 1, "*"},
      {99999999, 9, " 99999999"},
      {100000000, 9, "100000000"},
      {4294967295, 10, "4294967295"},
      {4294967296, 11, " 4294967296"},
      {999999999999999999, 19, " 999999999999999999"},
      {1000000000000000000, 19, "1000000000000000000"},
      {std::numeric_limits<long long>::max(), 20, " 9223372036854775807"},
      {std::numeric_limits<long long>::min(), 20, "-9223372036854775808"},
      {std::numeric_limits<long long>::min(), 19, "*******************"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(to_string(int_field(c.value, c.width)), c.expected);
  }
  // A field wider than any page's keeps its width (it was once cut to 64 columns).
  EXPECT_EQ(to_string(int_field(-42, 70)), std::string(67, ' ') + "-42");
}

// Every integer field is printf's "%*lld", or asterisks when that is wider than the field.
TEST(Fields, IntegerFieldsAgreeWithPrintfEverywhere) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int> width_of(1, 22);
  std::uniform_int_distribution<int> digits_of(1, 19);
  for (int k = 0; k < 200000; ++k) {
    const int width = width_of(random);
    long long value = static_cast<long long>(random() % 1'000'000'000'000'000'000ULL);
    for (int d = digits_of(random); d < 19; ++d)
      value /= 10;
    if (k % 2 == 1) value = -value;
    char expected[64];
    const int length = std::snprintf(expected, sizeof expected, "%*lld", width, value);
    const std::string want = length > width ? std::string(static_cast<std::size_t>(width), '*') : expected;
    ASSERT_EQ(to_string(int_field(value, width)), want) << value << " in " << width;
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
      // 2^200 has 61 digits: a field of 64 holds it (it was once cut off at 1e60).
      {0x1p200, 64, 0, "1606938044258990275541962092341162602522202993782792835301376"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string expected = c.expected;
    if (expected.size() < static_cast<std::size_t>(c.width))
      expected.insert(0, static_cast<std::size_t>(c.width) - expected.size(), ' ');
    EXPECT_EQ(to_string(fixed_field(c.value, c.width, c.decimals)), expected);
  }
  EXPECT_EQ(to_string(fixed_field(0x1p200, 70, 2)),
            "      1606938044258990275541962092341162602522202993782792835301376.00");
  EXPECT_EQ(to_string(fixed_field(0x1p200, 63, 2)), std::string(63, '*'));
}

// The digits of every fixed-point field are those of std::to_chars (printf's digits), also for
// values at and next to the halfway points where rounding is decided.
TEST(Fields, FixedPointDigitsAgreeWithToCharsEverywhere) {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 16);
  std::uniform_int_distribution<int> decimals_of(0, 12);
  auto expected = [](double value, int decimals) {
    char digits[128];
    auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    std::string text(digits, end);
    return text.size() > 40 ? std::string(40, '*') : std::string(40 - text.size(), ' ') + text;
  };
  for (int k = 0; k < 300000; ++k) {
    int decimals = decimals_of(random);
    double value = unit(random) * std::pow(10.0, exponent(random));
    if (k % 3 == 1) {
      // A halfway point of the last decimal, or one of its neighbours.
      double step = std::pow(10.0, -decimals);
      value = (std::round(value / step) + 0.5) * step;
      for (int n = k % 7; n > 3; --n)
        value = std::nextafter(value, n % 2 == 0 ? 1e300 : -1e300);
    }
    if (k % 3 == 2) value = std::round(value * 1000.0) / 1000.0;  // short decimal values
    SCOPED_TRACE(testing::Message() << std::hexfloat << value << " with " << decimals << " decimals");
    ASSERT_EQ(to_string(fixed_field(value, 40, decimals)), expected(value, decimals));
  }
  EXPECT_EQ(to_string(fixed_field(-0.0, 8, 3)), "  -0.000");
  EXPECT_EQ(to_string(fixed_field(0.125, 6, 2)), "  0.12");  // a true tie goes to the even digit
  EXPECT_EQ(to_string(fixed_field(0.375, 6, 2)), "  0.38");
}

// A writer's buffered text reaches the stream in order, across the end of its buffer, and
// equals what streaming the same fields gives.
TEST(Fields, AFieldWriterWritesWhatStreamingWrites) {
  std::ostringstream buffered;
  std::ostringstream streamed;
  const std::string long_text(5000, 'x');  // longer than the writer's buffer
  {
    FieldWriter writer(buffered);
    for (int k = 0; k < 700; ++k) {
      writer << int_field(k, 6) << ' ' << fixed_field(k / 7.0, 13, 8) << "  *" << '\n';
      streamed << int_field(k, 6) << ' ' << fixed_field(k / 7.0, 13, 8) << "  *" << '\n';
      if (k == 350) {
        writer << long_text;
        streamed << long_text;
      }
      // Texts of every short length (copied otherwise than long ones).
      const std::string_view text = std::string_view("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG")
                                        .substr(0, static_cast<std::size_t>(k % 41));
      writer << text;
      streamed << text;
    }
    writer.flush();
    buffered << "after a flush\n";
    streamed << "after a flush\n";
    // Empty fields and texts write nothing (an empty view may point nowhere).
    writer << int_field(-5, 0) << fixed_field(1.0, -1, 2) << std::string_view{} << "end\n";
    streamed << "end\n";
  }  // the rest reaches the stream when the writer goes
  EXPECT_EQ(buffered.str(), streamed.str());
}

// Short numbers are the fixed-point field's digits without padding, trailing zeros or the sign of
// a zero, written alike by every writer.
TEST(Fields, ShortNumbersDropPaddingTrailingZerosAndTheSignOfZero) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {12.5, 1, "12.5"},
      {12.0, 1, "12"},
      {100.0, 2, "100"},
      {-3.04, 1, "-3"},
      {-0.04, 1, "0"},
      {-0.0, 0, "0"},
      {0.05, 1, "0.1"},  // the binary 0.05 lies above the tie
      {0.125, 2, "0.12"},
      {159.5, 0, "160"},
      {-7.25, 3, "-7.25"},
      {0.5, 0, "0"},
      {1e20, 0, "100000000000000000000"},
      {1e30, 0, "*"},
      {-1e300, 2, "*"},
      {std::nan(""), 1, "*"},
      {std::numeric_limits<double>::infinity(), 1, "*"},
      {1.0 / 3.0, 12, "0.33333333"},  // at most 8 decimals
  };
  std::string appended;
  std::ostringstream buffered;
  {
    FieldWriter writer(buffered);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      EXPECT_EQ(to_string(short_number(c.value, c.decimals)), c.expected);
      append(appended, short_number(c.value, c.decimals));
      writer << short_number(c.value, c.decimals) << ' ';
      appended += ' ';
    }
  }
  EXPECT_EQ(buffered.str(), appended);

  // Everywhere, also at the halfway points: the fixed-point field's digits, trimmed.
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-10, 16);
  std::uniform_int_distribution<int> decimals_of(0, 8);
  for (int k = 0; k < 200000; ++k) {
    const int decimals = decimals_of(random);
    double value = unit(random) * std::pow(10.0, exponent(random));
    if (k % 3 == 1) value = (std::round(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
    if (k % 3 == 2) value = std::round(value * 100.0) / 100.0;
    std::string expected = to_string(fixed_field(value, 40, decimals));
    expected.erase(0, expected.find_first_not_of(' '));
    if (decimals > 0) {
      expected.erase(expected.find_last_not_of('0') + 1);
      if (expected.back() == '.') expected.pop_back();
    }
    if (expected == "-0") expected = "0";
    SCOPED_TRACE(testing::Message() << std::hexfloat << value << " with " << decimals << " decimals");
    ASSERT_EQ(to_string(short_number(value, decimals)), expected);
  }
}

// What a reader of a fixed-point field gets back is the double nearest to the decimal written,
// as std::from_chars reads it, also for values next to the halfway points; a field of asterisks
// gives the value back.
TEST(Fields, PrintedValuesAreWhatAReaderOfTheFieldGetsBack) {
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 7);
  std::uniform_int_distribution<int> decimals_of(0, 10);
  for (int k = 0; k < 200000; ++k) {
    const int decimals = decimals_of(random);
    double value = unit(random) * std::pow(10.0, exponent(random));
    if (k % 2 == 1) {
      const double step = std::pow(10.0, -decimals);
      value = std::nextafter((std::round(value / step) + 0.5) * step, k % 4 == 1 ? 1e300 : -1e300);
    }
    const std::string text = to_string(fixed_field(value, 30, decimals));
    double expected = 0;
    const std::size_t first = text.find_first_not_of(' ');
    std::from_chars(text.data() + first, text.data() + text.size(), expected);
    SCOPED_TRACE(testing::Message() << std::hexfloat << value << " with " << decimals << " decimals");
    const double back = printed_value(fixed_field(value, 30, decimals));
    ASSERT_EQ(back, expected);
    ASSERT_EQ(std::signbit(back), std::signbit(expected));
  }
  EXPECT_EQ(printed_value(fixed_field(1.234565, 12, 5)), 1.23456);
  EXPECT_TRUE(std::signbit(printed_value(fixed_field(-0.000001, 12, 5))));
  EXPECT_EQ(printed_value(fixed_field(1234567.25, 12, 5)), 1234567.25);  // asterisks
  EXPECT_EQ(printed_value(fixed_field(0x1p200, 70, 2)), 0x1p200);        // wider than the common case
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
