#include "dataset/text_utils.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
    double got = read_number(c.text, c.start);
    EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-12);
  }
}

TEST(UpperCaseLine, ConvertsTheCountedPartAndRestoresTheExternalValue) {
  struct Case {
    const char* text;
    int count;
    const char* expected;
  } cases[] = {
      {"external=MyFile.dat other", 25, "EXTERNAL=MyFile.dat OTHER"},
      {"pm7 charge=1", 12, "PM7 CHARGE=1"},
      {"a\tb\tc", 3, "A B\tc"},                          // a tab after the count stays a tab
      {"abc def", 3, "ABC def"},                         // letters after the count stay lower case
      {"x external=MyFile", 17, "X EXTERNAL=MYFILE"},    // no blank after the value: not restored
      {"pm7 external=My\tx", 18, "PM7 EXTERNAL=My\tX"},  // the tab ends the value and is restored
      {"abc", 0, "abc"},
      {"abc", -3, "abc"},
      {"abc", 99, "ABC"},
      {"zé", 3, "Zé"},
      {"external=A b external=C d", 25, "EXTERNAL=A B EXTERNAL=C D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    upper_case_line(text, c.count);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(UpperCaseLine, ExternalBeyondTheCountIsStillFound) {
  // The search covers the whole text: a value after the count keeps its case anyway, and the
  // restored range ends at the first blank.
  std::string text = "pm7 EXTERNAL=Ab cd";
  upper_case_line(text, 3);
  EXPECT_EQ(text, "PM7 EXTERNAL=Ab cd");
}

}  // namespace
}  // namespace molsite
