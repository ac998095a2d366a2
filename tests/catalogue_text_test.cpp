// Tests of the escaping of names for XML, HTML, JSON and links, and of the repair of bytes that
// are not UTF-8.
#include "site/catalogue_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace molsite {
namespace {

// Each byte of a faulty sequence gets its own replacement character, so the three bytes of a
// surrogate become three of them and the cut two-byte start becomes two. Well-formed text of two,
// three and four bytes passes unchanged. The string with a zero byte is built with its length of
// 10, since a plain literal would end at that byte.
TEST(CatalogueText, BytesThatAreNotUtf8BecomeTheReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"Jure\xC4\x8Dka \xE2\x86\x92 \xF0\x9F\x98\x80", "Jure\xC4\x8Dka \xE2\x86\x92 \xF0\x9F\x98\x80"},
      {"Latin-1 \xE9t\xE9", "Latin-1 " + fffd + "t" + fffd},
      {"cut \xE2\x86", "cut " + fffd + fffd},
      {"stray \x80\xBF", "stray " + fffd + fffd},
      {"overlong \xC0\xAF \xE0\x80\xAF", "overlong " + fffd + fffd + " " + fffd + fffd + fffd},
      {"surrogate \xED\xA0\x80", "surrogate " + fffd + fffd + fffd},
      {"above U+10FFFF \xF4\x90\x80\x80", "above U+10FFFF " + fffd + fffd + fffd + fffd},
      {std::string("nul \0 kept", 10), std::string("nul \0 kept", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(valid_utf8(c.in), c.out);
  }
}

TEST(CatalogueText, MarkupJsonAndLinksEscapeWhatWouldBreakThem) {
  // One name holds every kind of character at once: quotes, markup signs, a backslash, control
  // characters, U+2028 and a byte that is not UTF-8.
  const std::string name = std::string("a\"b'c<d>&e\\f\x01g\th\n\x7F") + "\xE2\x80\xA8\xFF";
  std::ostringstream markup, json, link;
  write_markup_text(markup, name);
  write_json_text(json, name);
  write_link_name(link, "Water dimer & co/#1%");
  // Control characters other than tab and line feed become U+FFFD here, as XML 1.0 has no way to
  // write the byte 01, while U+2028 passes through.
  EXPECT_EQ(markup.str(),
            "a&quot;b&#39;c&lt;d&gt;&amp;e\\f\xEF\xBF\xBDg\th\n\xEF\xBF\xBD\xE2\x80\xA8\xEF\xBF\xBD");
  // JSON can escape what markup cannot, so 01, 7F and U+2028 stay readable as escapes and just the
  // invalid byte is replaced. The raw literal keeps each escape as six characters; the replacement
  // bytes need an ordinary literal after it.
  EXPECT_EQ(json.str(), R"("a\"b'c<d>&e\\f\u0001g\th\n\u007F\u2028)"
                        "\xEF\xBF\xBD\"");
  // The slash is escaped as well, so the name stays a single segment of the link, and a blank
  // becomes %20 rather than a plus sign.
  EXPECT_EQ(link.str(), "Water%20dimer%20%26%20co%2F%231%25");
}

}  // namespace
}  // namespace molsite
