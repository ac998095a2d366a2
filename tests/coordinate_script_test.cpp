// The coordinate script: the coordinate file's text as a JSON string literal inside one call.
#include "site/coordinate_script.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace molsite {
namespace {

TEST(CoordinateScript, TextsAreWrittenAsJsonStringLiterals) {
  struct Case {
    const char* name;
    std::string text;
    std::string json;
  } cases[] = {
      {"empty", "", R"("")"},
      {"quotes and backslashes", R"(a "b" \c\)", R"("a \"b\" \\c\\")"},
      {"line ends and tabs", "1\n\tH\r\n", R"("1\n\tH\r\n")"},
      {"other control characters", std::string("\x01\x1f\0z", 4), R"("\u0001\u001f\u0000z")"},
      // Read eight bytes at a time: escapes at every place in and after a block of eight.
      {"escapes between blocks of eight", "0123456\n89ab\"def\x7f\xff\\0123456789\x1f",
       "\"0123456\\n89ab\\\"def\x7f\xff\\\\0123456789\\u001f\""},
      {"every other byte as it is",
       "\x7f"
       "é</script>'/",
       "\"\x7f"
       "é</script>'/\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    write_json_string(out, c.text);
    EXPECT_EQ(out.str(), c.json);
  }
}

TEST(CoordinateScript, IsOneCallOnOneLine) {
  std::ostringstream out;
  write_coordinate_script(out, "C6H6plus.xyz", "    1\n \n H     0.00000     0.00000     0.00000\n");
  EXPECT_EQ(out.str(),
            "molsiteCoordinates(\"C6H6plus.xyz\", "
            "\"    1\\n \\n H     0.00000     0.00000     0.00000\\n\");\n");
}

}  // namespace
}  // namespace molsite
