// Tests of the text a browser reads: bytes that are not UTF-8 repaired, JSON strings (the
// catalogue's and the coordinate scripts') and the escapes of addresses.
#include "common/web_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace molsite {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(WebText, BytesThatAreNotUtf8BecomeTheReplacementCharacter) {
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

TEST(WebText, JsonStringsAreValidUtf8AndJavaScriptLiterals) {
  const struct {
    const char* name;
    std::string text, json;
  } cases[] = {
      {"empty", "", R"("")"},
      {"quotes and backslashes", R"(a "b" \c\)", R"("a \"b\" \\c\\")"},
      {"line ends and tabs", "    1\n \n\tH\r\n", R"("    1\n \n\tH\r\n")"},
      {"other control characters and DEL", std::string("\x01\x1f\0z\x7F", 5),
       R"("\u0001\u001F\u0000z\u007F")"},
      {"markup as it is", "a'b<c>&d</script>/", R"("a'b<c>&d</script>/")"},
      {"characters of several bytes as they are", "Jure\xC4\x8Dka \xE2\x86\x92 \xF0\x9F\x98\x80",
       "\"Jure\xC4\x8Dka \xE2\x86\x92 \xF0\x9F\x98\x80\""},
      {"line and paragraph separators escaped", "a\xE2\x80\xA8Z\xE2\x80\xA9", R"("a\u2028Z\u2029")"},
      {"bytes that are not UTF-8", "\xFFlatin\xE9 cut \xE2\x80",
       "\"" + fffd + "latin" + fffd + " cut " + fffd + fffd + "\""},
      // Escapes at every place in and after a run of eight plain bytes.
      {"escapes between blocks of eight", "0123456\n89ab\"def\x7f\xC3\xA9\\0123456789\x1f",
       "\"0123456\\n89ab\\\"def\\u007F\xC3\xA9\\\\0123456789\\u001F\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    write_json_string(out, c.text);
    EXPECT_EQ(out.str(), c.json);
  }
}

TEST(WebText, AddressesEscapeEveryByteButTheirOwn) {
  const struct {
    std::string_view text, kept, url;
  } cases[] = {
      {"Water dimer, 2_jmol.html", kept_in_link_name, "Water%20dimer,%202_jmol.html"},
      {"(NH4)plus+!*~-._.svg", kept_in_link_name, "(NH4)plus+!*~-._.svg"},
      {"small & co/#1%?\"'<>=;", kept_in_link_name, "small%20%26%20co%2F%231%25%3F%22%27%3C%3E%3D%3B"},
      {"Jure\xC4\x8Dka \xE9", kept_in_link_name, "Jure%C4%8Dka%20%E9"},
      {"/opt/a b/ü%#?(x),+", kept_in_file_url, "/opt/a%20b/%C3%BC%25%23%3F%28x%29%2C%2B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(url_escaped(c.text, c.kept), c.url);
  }
}

}  // namespace
}  // namespace molsite
