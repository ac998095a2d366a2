// Tests of the text helpers: upper case with the EXTERNAL= value kept, and runs of blanks.
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace molsite {
namespace {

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

// Long lines are converted many characters at a time: every byte value, at every place of such
// a block and in the short rest after the last block, converts as a single character would.
TEST(UpperCaseLine, ConvertsEveryByteOfALongLineAsOneCharacter) {
  auto expected_of = [](char c) { return c == '\t' ? ' ' : upper_case(c); };
  for (int shift : {0, 1, 7, 15}) {
    std::string text;
    for (int k = 0; k < 256; ++k)
      text += static_cast<char>((k * 7 + shift) % 256);  // '=' is among them, "EXTERNAL=" is not
    for (int count : {241, 200, 17, 9}) {
      SCOPED_TRACE(std::to_string(shift) + " " + std::to_string(count));
      std::string line = text;
      upper_case_line(line, count);
      for (std::size_t k = 0; k < text.size(); ++k) {
        char want = k < static_cast<std::size_t>(count) ? expected_of(text[k]) : text[k];
        ASSERT_EQ(line[k], want) << "at " << k;
      }
    }
  }
}

TEST(UpperCaseLine, ExternalBeyondTheCountIsStillFound) {
  // The search covers the whole text: a value after the count keeps its case anyway, and the
  // restored range ends at the first blank.
  std::string text = "pm7 EXTERNAL=Ab cd";
  upper_case_line(text, 3);
  EXPECT_EQ(text, "PM7 EXTERNAL=Ab cd");
}

TEST(UpperCaseLetters, ChangesOnlyLettersWithinTheCount) {
  std::string text = "pm7\tccdc x";
  upper_case_letters(text, 8);
  EXPECT_EQ(text, "PM7\tCCDC x");
  upper_case_letters(text, 99);
  EXPECT_EQ(text, "PM7\tCCDC X");
}

TEST(Blanks, RunsOfAnyLength) {
  EXPECT_EQ(blanks(-2), "");
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(blanks(10), std::string(10, ' '));
  EXPECT_EQ(blanks(500), std::string(max_blanks, ' '));
  for (int count : {0, 3, 80, 81, 241}) {
    SCOPED_TRACE(count);
    std::ostringstream out;
    write_blanks(out, count);
    EXPECT_EQ(out.str(), std::string(static_cast<std::size_t>(count), ' '));
  }
}

}  // namespace
}  // namespace molsite
