// Tests of the escaping of names for XML and HTML.
#include "site/catalogue_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace molsite {
namespace {

TEST(CatalogueText, MarkupEscapesWhatWouldBreakIt) {
  const std::string name = std::string("a\"b'c<d>&e\\f\x01g\th\n\x7F") + "\xE2\x80\xA8\xFF";
  std::ostringstream markup;
  write_markup_text(markup, name);
  EXPECT_EQ(markup.str(),
            "a&quot;b&#39;c&lt;d&gt;&amp;e\\f\xEF\xBF\xBDg\th\n\xEF\xBF\xBD\xE2\x80\xA8\xEF\xBF\xBD");
}

}  // namespace
}  // namespace molsite
