#include "import/messages.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace molsite {
namespace {

TEST(Messages, ControlCharactersAndStrayBytesAreEscapedAndTextIsKept) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"water.xyz", "water.xyz"},
      {"a b/c'd\\e.xyz", "a b/c'd\\e.xyz"},
      {"\x1b[2J\x1b]0;owned\x07.xyz", "\\x1b[2J\\x1b]0;owned\\x07.xyz"},
      {"line\nbreak\rand\ttab", "line\\x0abreak\\x0dand\\x09tab"},
      {std::string("nul\0.xyz", 8), "nul\\x00.xyz"},
      {"del\x7f", "del\\x7f"},
      {"\xc3\x84thanol \xce\xb1-D-glucose \xe2\x86\x92 \xf0\x9f\xa7\xaa",
       "\xc3\x84thanol \xce\xb1-D-glucose \xe2\x86\x92 \xf0\x9f\xa7\xaa"},
      // C1 controls written in UTF-8 (U+009B is a terminal's control sequence introducer)
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"\xc2\xa0", "\xc2\xa0"},
      // Latin-1, cut, overlong and surrogate bytes are no UTF-8 characters
      {"\xc4thanol", "\\xc4thanol"},
      {"cut \xe2\x86", "cut \\xe2\\x86"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\x9b", "\\x9b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printable(c.text), c.shown);
  }
}

TEST(Messages, EachMessageIsOneLineWithTheProgramsName) {
  std::ostringstream err;
  report(err, "cannot read '", std::string("a\nb.xyz"), "': ", std::string_view("it is a folder"));
  print_line(err, "wrote x\ty");
  EXPECT_EQ(err.str(), "molsite-import: cannot read 'a\\x0ab.xyz': it is a folder\nwrote x\\x09y\n");
}

}  // namespace
}  // namespace molsite
