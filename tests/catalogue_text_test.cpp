// Tests of the author's HTML read as plain text, and of the escaping of names for XML and HTML.
#include "site/catalogue_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/test_support.hpp"

namespace molsite {
namespace {

TEST(PlainText, IsWhatABrowserShowsOfTheAuthorsHtml) {
  const struct {
    std::string html;
    std::string text;
  } cases[] = {
      // Tags go, their text stays; line-breaking tags keep words apart.
      {"<i>(3E)-Penta-1,3-diene</i> (alkenes)", "(3E)-Penta-1,3-diene (alkenes)"},
      {"H<sub>2</sub>O", "H2O"},
      {"C<SUB>6</SUB>H<sub>6</sub>", "C6H6"},
      {"<font face=\"Courier New\">Water</font>", "Water"},
      {"<a title=\"a > b\" href='x>y'>link</a> after", "link after"},
      {"<a title=x\"y>z", "z"},
      {"Water<br>dimer<BR/>trimer<p>tetramer</P>", "Water dimer trimer tetramer"},
      {"a<b>b</b>c", "abc"},
      {"<img src=x onerror=alert(1)>", ""},
      {"<svg onload=alert(1)>Svg</svg>", "Svg"},
      // Script and style elements go with their content, to their end tag only.
      {"A<script>alert('</b>')</script>B", "AB"},
      {"A<SCRIPT type=x>window.x = 1 < 2;</ScRiPt >B", "AB"},
      {"A<script>a</scripts>b</script>C", "AC"},
      {"A<style>b { color: red }</style>C", "AC"},
      {"A<script>never closed", "A"},
      // Comments and declarations go; one not closed takes the rest of the line.
      {"A<!-- a <b> comment -->B", "AB"},
      {"A<!-->B<!--->C<!--x--!>D", "ABCD"},
      {"A<!-- never closed", "A"},
      {"A<!DOCTYPE html>B<?xml x?>C<![CDATA[x]]>D", "ABCD"},
      {"A</ x>B</>C", "ABC"},
      // A "<" that starts no tag is text; a tag not closed takes the rest of the line.
      {"a < b", "a < b"},
      {"a <5 and 3> 2", "a <5 and 3> 2"},
      {"a <", "a <"},
      {"a </", "a </"},
      {"x <b never closed", "x"},
      // Character references.
      {"&alpha;-D-glucose &rarr; &beta;", "\xCE\xB1-D-glucose \xE2\x86\x92 \xCE\xB2"},
      {"CuSO<sub>4</sub>&middot;5H<sub>2</sub>O",
       "CuSO4\xC2\xB7"
       "5H2O"},
      {"&Omega;&omega;&Aring;&deg;&plusmn;&times;&apos;",
       "\xCE\xA9\xCF\x89\xC3\x85\xC2\xB0\xC2\xB1\xC3\x97'"},
      {"&lt;script&gt;alert(1)&lt;/script&gt; &amp;", "<script>alert(1)</script> &"},
      {"&#945;&#x3B1;&#X3b1;&#945 &#0;&#xD800;&#x110000;&#99999999999;",
       "\xCE\xB1\xCE\xB1\xCE\xB1\xCE\xB1 "
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#150;&#128;&#x81;", "\xE2\x80\x93\xE2\x82\xAC\xC2\x81"},
      {"&#60;i&#62;", "<i>"},
      // An "&" that starts no known reference is text.
      {"AT&T & co; &amp &unknown; &#; &#x; &;", "AT&T & co; &amp &unknown; &#; &#x; &;"},
      // White space, "&nbsp;" included, is one blank between words and none at the ends.
      {"  a \t b\r\n c  ", "a b c"},
      {"&nbsp;a&nbsp;&nbsp;b&#160;c&#32;&#9;d&nbsp;", "a b c d"},
      {"<i> a </i> <b> b </b>", "a b"},
      {"", ""},
      {"   ", ""},
      // Bytes that are not UTF-8 pass through for the writers to repair.
      {"\xFFlatin\xE9", "\xFFlatin\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(plain_text(c.html), c.text);
  }
}

// Every named reference of HTML 4, as Python's html.entities lists them, gives its character.
TEST(PlainText, DecodesEveryNamedReferenceOfHtml4) {
  testing::TempSite temp;
  temp.write("names.py",
             "import html.entities\n"
             "for name, code in sorted(html.entities.name2codepoint.items()):\n"
             "    print(name, chr(code).encode('utf-8').hex())\n");
  const testing::RunResult listed =
      testing::run_program("/usr/bin/env", temp.work(), {"python3", "names.py"});
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  const std::vector<std::string> lines = testing::split_lines(listed.out);
  ASSERT_EQ(lines.size(), 252u);
  for (const std::string& line : lines) {
    const std::string name = line.substr(0, line.find(' '));
    const std::string hex = line.substr(line.find(' ') + 1);
    std::string expected;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
      expected += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    // "&nbsp;" is a blank, and a blank alone is no text.
    if (name == "nbsp") expected = "x x";
    EXPECT_EQ(plain_text(name == "nbsp" ? "x&nbsp;x" : "&" + name + ";"), expected) << name;
  }
}

TEST(CatalogueText, MarkupEscapesWhatWouldBreakIt) {
  const std::string name = std::string("a\"b'c<d>&e\\f\x01g\th\n\x7F") + "\xE2\x80\xA8\xFF";
  std::ostringstream markup;
  write_markup_text(markup, name);
  EXPECT_EQ(markup.str(),
            "a&quot;b&#39;c&lt;d&gt;&amp;e\\f\xEF\xBF\xBDg\th\n\xEF\xBF\xBD\xE2\x80\xA8\xEF\xBF\xBD");
}

}  // namespace
}  // namespace molsite
